<?php
// Takes an account application. The new account waits for the owner's approval
// (newusersh.asp) unless the book allows automatic approval. The result page carries
// "用户名：(name)密码：(password)", which the login window reads back.
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') !== 'POST') {
        header('Location: usereg.asp');
        http_response_code(303);
        return;
    }
    $name = trim(qk_post('usrname'));
    $pass = qk_post('psdw');
    $display = trim(qk_post('display'));
    $email = trim(qk_post('email'));
    $error = '';
    if (!qk_valid_name($name)) {
        $error = '用户名不对，请重新输入';
    } elseif (!qk_valid_new_password($pass)) {
        $error = '密码不对，请重新输入';
    } elseif ($pass !== qk_post('psdw2')) {
        $error = '两次输入的密码不一致';
    } elseif (mb_strlen_safe($display) > 40 || !qk_marker_safe($display)) {
        $error = '名称不对';
    } elseif ($email !== '' && (mb_strlen_safe($email) > 80 || !filter_var($email, FILTER_VALIDATE_EMAIL)
               || !qk_marker_safe($email))) {
        $error = 'E-mail 不对';
    }
    $db = qk_book_db();
    $auto = qk_setting($db, 'auto_approve', '0') === '1';
    if ($error === '') {
        $st = $db->prepare('INSERT OR IGNORE INTO users(name, pass_hash, display, state, email, isread, mljbs, totaljf, usedtime)
                            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)');
        $st->execute([
            $name, password_hash($pass, PASSWORD_DEFAULT), $display, $auto ? 'active' : 'pending', $email,
            qk_int_in(qk_setting($db, 'default_isread', '0'), 0, QK_MAX_LEVEL) ?? 0,
            qk_setting($db, 'default_mljbs', ''),
            qk_int_in(qk_setting($db, 'default_totaljf', '0'), 0, 100000000) ?? 0,
            QK_NO_EXPIRY,
        ]);
        if ($st->rowCount() !== 1) {
            $error = '该用户名已经存在，请换一个';
        }
    }
    qk_page_start('帐号申请');
    if ($error !== '') {
        echo '<p class="err">', qk_h($error), '</p><p><a href="usereg.asp">返回</a></p>';
    } else {
        echo '<h3>申请成功</h3><p>用户名：(', qk_h($name), ')密码：(', qk_h($pass), ')</p>',
            $auto ? '<p>可以登录了。</p>' : '<p>请等待作者审核后再登录。</p>';
    }
    qk_page_end();
});
