<?php
// Registers a new program version and its download address. Only the book's author may:
// "userid" must name an owner account of this book, proven either by that account's session
// (cookie "qksid", or "sid" = the login reply's "qksid") or by its password in "psdw".
// Success contains "bookok".
require __DIR__ . '/conn1.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['soft', 'web'], true);
    if ($user === null && qk_get('psdw') !== '') {
        $st = $db->prepare("SELECT * FROM users WHERE name = ? AND state = 'active'");
        $st->execute([qk_get('userid')]);
        $row = $st->fetch() ?: null;
        $user = qk_check_password($row, qk_get('psdw')) ? $row : null;
    }
    if ($user === null || $user['role'] !== 'owner' || qk_get('userid') !== $user['name']) {
        qk_answer(qk_param_text(['softupdate' => 'norights']));
        return;
    }
    $ver = qk_get('softver');
    $path = qk_get('dnpath');
    $book = qk_get('bookid');
    $pathOk = strlen($path) <= 255 && preg_match('#^https?://[^\s"<>\\\\]+$#i', $path) === 1 && !str_contains($path, '!=!');
    if (!qk_valid_version($ver) || !$pathOk || strlen($book) > 41 || str_contains($book, '!=!')) {
        qk_answer(qk_param_text(['softupdate' => 'badvalue']));
        return;
    }
    $st = $db->prepare('INSERT INTO versions(softver, dnpath, bookid, userid) VALUES (?, ?, ?, ?)');
    $st->execute([$ver, $path, $book, $user['name']]);
    qk_answer(qk_param_text(['softupdate' => 'bookok']));
});
