<?php
// Start-time version check: "softpath" is the registered download address when a newer
// program version than the asking one has been registered, else empty.
require_once __DIR__ . '/conn1.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $asked = qk_get('softver');
    $path = '';
    if (qk_valid_version($asked)) {
        $row = $db->query('SELECT softver, dnpath FROM versions ORDER BY id DESC LIMIT 1')->fetch();
        if ($row && version_compare($row['softver'], $asked, '>')) {
            $path = $row['dnpath'];
        }
    }
    qk_answer(qk_param_text(['softpath' => $path]));
});
