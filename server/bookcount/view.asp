<?php
// Reading statistics page: the counters and the last 30 days.
require_once __DIR__ . '/countconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    $c = qk_counts($db);
    qk_page_start('阅读计数统计');
    echo '<h3>阅读计数统计</h3><table>',
        '<tr><th>总阅读次数</th><td>', $c['totalcount'], '</td></tr>',
        '<tr><th>今天</th><td>', $c['todaycount'], '</td></tr>',
        '<tr><th>平均每天</th><td>', $c['adaycount'], '</td></tr></table>',
        '<h4>最近 30 天</h4><table><tr><th>日期</th><th>次数</th></tr>';
    foreach ($db->query('SELECT day, n FROM counts ORDER BY day DESC LIMIT 30') as $r) {
        echo '<tr><td>', qk_h($r['day']), '</td><td>', (int)$r['n'], '</td></tr>';
    }
    echo '</table>';
    qk_page_end();
});
