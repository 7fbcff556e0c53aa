<?php
// Account application for readers of this book; the form posts to useregsh.asp.
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    qk_page_start('帐号申请');
    echo '<h3>帐号申请</h3><form method="post" action="useregsh.asp"><table>',
        '<tr><td>用户名</td><td><input name="usrname" maxlength="20"></td></tr>',
        '<tr><td>密码</td><td><input name="psdw" type="password" maxlength="20"></td></tr>',
        '<tr><td>确认密码</td><td><input name="psdw2" type="password" maxlength="20"></td></tr>',
        '<tr><td>名称</td><td><input name="display" maxlength="40"></td></tr>',
        '<tr><td>E-mail</td><td><input name="email" maxlength="80"></td></tr>',
        '</table><p>用户名和密码不能含有 ! = \' &amp; % 等字符，密码 8-20 位。</p>',
        '<button type="submit">申请</button></form>';
    qk_page_end();
});
