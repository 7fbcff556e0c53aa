<?php
// Deducts points spent on a paid entry, only from the reader whose program session this is.
// All or nothing: a balance never goes below 0.
require __DIR__ . '/useconn.inc';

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
    $st = $db->prepare('UPDATE users SET totaljf = totaljf - ? WHERE id = ? AND totaljf >= ?');
    $st->execute([$jf, $user['id'], $jf]);
    $ok = $st->rowCount() === 1;
    $left = $db->prepare('SELECT totaljf FROM users WHERE id = ?');
    $left->execute([$user['id']]);
    qk_answer(qk_param_text(['jfdel' => $ok ? 'ok' : 'nopoints', 'totaljf' => (string)$left->fetchColumn()]));
});
