<?php
// Author accounts carry FTP access to this host, so they are not open to self-service:
// the administrator creates them with server/tools/account.php.
require_once __DIR__ . '/acconn.inc';

qk_run(function (): void {
    qk_page_start('帐号申请');
    echo '<h3>帐号申请</h3><p>作者帐号由本服务器的管理员建立，请与管理员联系。</p>';
    qk_page_end();
});
