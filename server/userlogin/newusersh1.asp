<?php
// Carries out one approval or refusal from newusersh.asp: owner only, form token checked.
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['web', 'soft']);
    qk_page_start('审核注册用户');
    $done = function (string $msg, bool $err = false): void {
        echo '<p', $err ? ' class="err"' : '', '>', qk_h($msg), '</p><p><a href="newusersh.asp">返回</a></p>';
        qk_page_end();
    };
    if ($user === null || $user['role'] !== 'owner') {
        $done('只有本书的作者可以审核注册用户', true);
        return;
    }
    if (($_SERVER['REQUEST_METHOD'] ?? 'GET') !== 'POST' || !qk_csrf_ok(QK_BOOK_COOKIE)) {
        $done('请从审核页面提交', true);
        return;
    }
    $id = qk_int_in(qk_post('id'), 1, PHP_INT_MAX >> 1);
    $act = qk_post('act');
    if ($id === null) {
        $done('没有该用户', true);
        return;
    }
    if ($act === 'refuse') {
        $st = $db->prepare("DELETE FROM users WHERE id = ? AND state = 'pending'");
        $st->execute([$id]);
        $done($st->rowCount() === 1 ? '已删除' : '没有该用户', $st->rowCount() !== 1);
        return;
    }
    $levels = [];
    foreach (['isread', 'isedit', 'copyjb', 'printjb'] as $k) {
        $levels[$k] = qk_int_in(qk_post($k), 0, QK_MAX_LEVEL);
    }
    $points = qk_int_in(qk_post('totaljf'), 0, 100000000);
    $mljbs = qk_post('mljbs');
    $until = qk_post('usedtime');
    if (in_array(null, $levels, true) || $points === null || !qk_valid_levels($mljbs) || !qk_valid_date($until)) {
        $done('级别(0-255)、积分、目录级别或到期日期(yyyy-mm-dd)不对', true);
        return;
    }
    $st = $db->prepare("UPDATE users SET state = 'active', isread = ?, isedit = ?, copyjb = ?, printjb = ?,
                        mljbs = ?, totaljf = ?, usedtime = ? WHERE id = ? AND state = 'pending'");
    $st->execute([$levels['isread'], $levels['isedit'], $levels['copyjb'], $levels['printjb'], $mljbs, $points, $until, $id]);
    $done($st->rowCount() === 1 ? '审核通过' : '没有该用户', $st->rowCount() !== 1);
});
