<?php
// Counts one reading (a reader's program fetches this once per start) and answers the counters.
require_once __DIR__ . '/countconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'GET') {
        $st = $db->prepare('INSERT INTO counts(day, n) VALUES (?, 1) ON CONFLICT(day) DO UPDATE SET n = n + 1');
        $st->execute([date('Y-m-d')]);
    }
    $c = qk_counts($db);
    qk_answer(qk_param_text(array_map('strval', $c)));
});
