<?php
// Author account information, shown in the program's browser window after a page login.
require_once __DIR__ . '/acconn.inc';

qk_run(function (): void {
    $db = qk_account_db();
    $a = qk_web_login($db, 'accounts', QK_ACCOUNT_COOKIE, qk_cookie_path(1), '用户信息');
    if ($a === null) {
        return;
    }
    qk_page_start('用户信息');
    $rows = [
        '帐号' => $a['name'],
        '名称' => $a['display'],
        'E-mail' => $a['email'],
        '到期' => $a['usedtime'] === QK_NO_EXPIRY ? '未设期限' : $a['usedtime'],
        '服务器' => $a['useset'] === '1' ? '自己的服务器' : '本服务提供',
        'http路径' => $a['datapath'],
        'ftp路径' => $a['ftppath'],
        'ftp用户名' => $a['ftpuser'],
    ];
    echo '<h3>用户信息</h3><table>';
    foreach ($rows as $k => $v) {
        echo '<tr><th>', qk_h($k), '</th><td>', qk_h((string)$v), '</td></tr>';
    }
    echo '</table>';
    qk_page_end();
});
