<?php
// User information, shown in the program's browser window. Needs a login of its own
// (the browser does not share the program's session); shows only the logged-in account,
// or, for the book owner, the account named by "userbh".
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = qk_web_login($db, 'users', QK_BOOK_COOKIE, qk_book_cookie_path(), '用户信息');
    if ($user === null) {
        return;
    }
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') === 'POST' && isset($_POST['logout'])) {
        if (qk_csrf_ok(QK_BOOK_COOKIE)) {
            qk_close_session_token($db, qk_current_token(QK_BOOK_COOKIE));
        }
        qk_page_start('用户信息');
        echo '<p>已退出。</p>';
        qk_page_end();
        return;
    }
    $show = $user;
    $asked = qk_get('userbh', false);
    if ($user['role'] === 'owner' && $asked !== '' && $asked !== $user['name']) {
        $st = $db->prepare('SELECT * FROM users WHERE name = ?');
        $st->execute([$asked]);
        $show = $st->fetch() ?: null;
    }
    qk_page_start('用户信息');
    echo '<h3>用户信息</h3>';
    if ($show === null) {
        echo '<p class="err">没有该用户</p>';
    } else {
        $rows = [
            '帐号' => $show['name'],
            '名称' => $show['display'],
            '状态' => $show['state'] === 'active' ? '已审核' : '等待审核',
            '阅读级别' => (string)$show['isread'],
            '编辑级别' => (string)$show['isedit'],
            '复制级别' => (string)$show['copyjb'],
            '打印级别' => (string)$show['printjb'],
            '可阅读目录级别' => $show['mljbs'],
            '可用积分' => (string)$show['totaljf'],
            '到期' => $show['usedtime'] === QK_NO_EXPIRY ? '未设期限' : $show['usedtime'],
            'E-mail' => $show['email'],
        ];
        echo '<table>';
        foreach ($rows as $k => $v) {
            echo '<tr><th>', qk_h($k), '</th><td>', qk_h($v), '</td></tr>';
        }
        echo '</table>';
    }
    echo '<form method="post"><input type="hidden" name="csrf" value="',
        qk_h(qk_csrf_token(qk_current_token(QK_BOOK_COOKIE))), '"><button name="logout" value="1">退出</button></form>';
    qk_page_end();
});
