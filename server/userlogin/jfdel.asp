<?php
// Deducts points from the reader whose program session this is (kept for older programs;
// entries are paid for by getdata.asp before they are sent). All or nothing, never below 0.
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['soft'], true);
    if ($user === null) {
        qk_answer(qk_param_text(['jfdel' => 'nologin']));
        return;
    }
    if (qk_get('userbh') !== $user['name']) {
        qk_answer(qk_param_text(['jfdel' => 'nouser']));
        return;
    }
    $jf = qk_int_in(qk_get('jf'), 1, 100000000);
    if ($jf === null) {
        qk_answer(qk_param_text(['jfdel' => 'badjf']));
        return;
    }
    [$ok, $left] = qk_write($db, function (PDO $db) use ($jf, $user): array {
        $st = $db->prepare('UPDATE users SET totaljf = totaljf - ? WHERE id = ? AND totaljf >= ?');
        $st->execute([$jf, $user['id'], $jf]);
        return [$st->rowCount() === 1, (string)qk_value($db, 'SELECT totaljf FROM users WHERE id = ?', [$user['id']])];
    });
    qk_answer(qk_param_text(['jfdel' => $ok ? 'ok' : 'nopoints', 'totaljf' => $left]));
});
