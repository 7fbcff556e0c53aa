<?php
// Author login of the account service (the program's default login address in author mode).
require_once __DIR__ . '/acconn.inc';

qk_run(function (): void {
    $db = qk_account_db();
    qk_answer(qk_program_login($db, 'accounts', QK_ACCOUNT_COOKIE, qk_cookie_path(1), 'qk_author_reply'));
});
