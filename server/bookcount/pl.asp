<?php
// The book's comments page ("评论"), opened by the program's "评论" button and "pkebook" links.
// Everyone reads the newest comments; a logged-in reader of the book may add one.
require_once __DIR__ . '/countconn.inc';

const QK_COMMENT_MAX = 500;  // characters
const QK_COMMENTS_SHOWN = 100;

qk_run(function (): void {
    $db = qk_book_db();
    $posting = ($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'POST';
    $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['web', 'soft']);
    if ($posting && $user === null) {
        $user = qk_web_login($db, 'users', QK_BOOK_COOKIE, qk_book_cookie_path(), '评论');
        if ($user === null) {
            return;
        }
    }
    $note = '';
    if ($posting && $user !== null && isset($_POST['body'])) {
        $body = trim(qk_post('body'));
        if (!qk_csrf_ok(QK_BOOK_COOKIE)) {
            $note = '请重新提交';
        } elseif ($body === '' || mb_strlen_safe($body) > QK_COMMENT_MAX) {
            $note = '评论不能为空，且不能超过 ' . QK_COMMENT_MAX . ' 个字';
        } else {
            qk_write($db, function (PDO $db) use ($user, $body): void {
                $st = $db->prepare('INSERT INTO comments(user_name, body) VALUES (?, ?)');
                $st->execute([$user['display'] !== '' ? $user['display'] : $user['name'], $body]);
            });
            $note = '评论已发表';
        }
    }
    qk_page_start('评论');
    echo '<h3>评论</h3>';
    if ($note !== '') {
        echo '<p class="err">', qk_h($note), '</p>';
    }
    $st = $db->prepare('SELECT user_name, body, time FROM comments ORDER BY id DESC LIMIT ?');
    $st->execute([QK_COMMENTS_SHOWN]);
    $rows = $st->fetchAll();
    if ($rows === []) {
        echo '<p>还没有评论</p>';
    }
    foreach ($rows as $r) {
        echo '<div class="comment"><p><b>', qk_h($r['user_name']), '</b> ', qk_h($r['time']), '</p><p>',
            nl2br(qk_h($r['body'])), '</p></div>';
    }
    if ($user === null) {
        // The login form comes with the first post.
        echo '<form method="post"><input type="hidden" name="signin" value="1">',
            '<button type="submit">登录后发表评论</button></form>';
    } else {
        echo '<form method="post"><input type="hidden" name="csrf" value="',
            qk_h(qk_csrf_token(qk_current_token(QK_BOOK_COOKIE))), '">',
            '<textarea name="body" rows="5" cols="60" maxlength="', QK_COMMENT_MAX, '"></textarea><br>',
            '<button type="submit">发表评论</button></form>';
    }
    qk_page_end();
});
