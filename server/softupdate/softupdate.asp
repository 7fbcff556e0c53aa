<?php
// Registers a new program version and its download address. Only the book's author may:
// "userid" must name an owner account of this book, proven by that account's program session
// in "sid" (the login reply's "qksid"), by its password in "psdw", or by a browser form posted
// with the page's form token. The session cookie alone proves nothing: a page of another site
// could make the owner's browser send it.
// Success contains "bookok".
require_once __DIR__ . '/conn1.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = null;
    $posted = ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'POST';
    if ($posted) {
        $user = qk_csrf_ok(QK_BOOK_COOKIE) ? qk_session_user($db, 'users', QK_BOOK_COOKIE, ['soft', 'web']) : null;
        foreach (['softver', 'dnpath', 'bookid', 'userid'] as $k) {
            $_GET[$k] = qk_post($k);
        }
    } elseif (qk_is_token($_GET['sid'] ?? '')) {
        $saved = $_COOKIE;
        $_COOKIE = [];  // the query's session, not the cookie's
        $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['soft'], true);
        $_COOKIE = $saved;
    } elseif (qk_get('psdw') !== '') {
        $row = qk_authenticate($db, 'users', qk_get('userid'), qk_get('psdw'));
        $user = $row !== null && $row['state'] === 'active' && !qk_expired($row['usedtime']) ? $row : null;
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
