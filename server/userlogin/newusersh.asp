<?php
// The book owner approves or refuses account applications (posted to newusersh1.asp).
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = qk_web_login($db, 'users', QK_BOOK_COOKIE, qk_book_cookie_path(), '审核注册用户', '请用本书作者的帐号登录');
    if ($user === null) {
        return;
    }
    qk_page_start('审核注册用户');
    echo '<h3>审核注册用户</h3>';
    if ($user['role'] !== 'owner') {
        echo '<p class="err">只有本书的作者可以审核注册用户</p>';
        qk_page_end();
        return;
    }
    $csrf = qk_h(qk_csrf_token(qk_current_token(QK_BOOK_COOKIE)));
    $rows = $db->query("SELECT * FROM users WHERE state = 'pending' ORDER BY id")->fetchAll();
    if (!$rows) {
        echo '<p>没有等待审核的用户</p>';
    }
    foreach ($rows as $r) {
        echo '<form method="post" action="newusersh1.asp"><table>',
            '<tr><th>帐号</th><td>', qk_h($r['name']), '</td><th>名称</th><td>', qk_h($r['display']),
            '</td><th>E-mail</th><td>', qk_h($r['email']), '</td><th>申请时间</th><td>', qk_h($r['created']), '</td></tr>',
            '<tr><td>阅读级别</td><td><input name="isread" size="3" value="', (int)$r['isread'], '"></td>',
            '<td>编辑级别</td><td><input name="isedit" size="3" value="', (int)$r['isedit'], '"></td>',
            '<td>复制级别</td><td><input name="copyjb" size="3" value="', (int)$r['copyjb'], '"></td>',
            '<td>打印级别</td><td><input name="printjb" size="3" value="', (int)$r['printjb'], '"></td></tr>',
            '<tr><td>目录级别</td><td><input name="mljbs" value="', qk_h($r['mljbs']), '"></td>',
            '<td>积分</td><td><input name="totaljf" size="6" value="', (int)$r['totaljf'], '"></td>',
            '<td>到期</td><td><input name="usedtime" size="10" value="', qk_h($r['usedtime']), '"></td><td></td><td></td></tr>',
            '</table><input type="hidden" name="id" value="', (int)$r['id'], '">',
            '<input type="hidden" name="csrf" value="', $csrf, '">',
            '<button name="act" value="approve">通过</button> <button name="act" value="refuse">删除</button></form><hr>';
    }
    qk_page_end();
});
