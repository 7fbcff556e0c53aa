<?php
// Version check for programs in author mode: the administrator's settings "softver" and
// "softpath" announce a newer program.
require_once __DIR__ . '/acconn.inc';

qk_run(function (): void {
    $db = qk_account_db();
    $asked = qk_get('softver');
    $ver = qk_setting($db, 'softver');
    $path = '';
    if (preg_match('/^\d{1,5}(\.\d{1,5}){0,4}$/', $asked) && $ver !== '' && version_compare($ver, $asked, '>')) {
        $path = qk_setting($db, 'softpath');
    }
    qk_answer(qk_param_text(['softpath' => $path]));
});
