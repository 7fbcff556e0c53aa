<?php
// Search page shown in the program's browser pane: "linkcs" is the query (terms joined by
// "+" or blanks), "bkid" limits it to one book. Hits link with the internal scheme
// "http://ml-" + entry id. In a book folder it searches that book; at the site level it
// searches every book folder up to two levels below. Only entries that the asking reader may
// read (by the book's rights copy; its page or program login in that book, else no login) are
// listed, and the text around a hit only for entries that cost no points.
require_once __DIR__ . '/../userlogin/useconn.inc';

function qk_search_books(string $base): array
{
    if (is_dir($base . '/userlogin')) {
        return [$base];
    }
    $dirs = [];
    foreach (array_merge(glob($base . '/*/userlogin', GLOB_ONLYDIR) ?: [], glob($base . '/*/*/userlogin', GLOB_ONLYDIR) ?: []) as $d) {
        if (is_file(qk_private_dir(dirname($d)) . '/book.sqlite')) {
            $dirs[] = dirname($d);
        }
    }
    return $dirs;
}

function qk_book_id(string $bookDir): string
{
    $page = @file_get_contents($bookDir . '/userlogin/qkwebpath.asp', false, null, 0, 65536);
    return $page === false ? '' : qk_from_gbk(qk_getparam($page, 'bookid'));
}

function qk_like(string $term): string
{
    return '%' . strtr($term, ['\\' => '\\\\', '%' => '\\%', '_' => '\\_']) . '%';
}

qk_run(function (): void {
    $raw = $_GET['linkcs'] ?? '';
    $raw = is_string($raw) ? $raw : '';
    $query = preg_match('//u', $raw) === 1 ? $raw : qk_from_gbk($raw);
    $rawId = $_GET['bkid'] ?? '';
    $rawId = is_string($rawId) ? $rawId : '';
    $bkid = preg_match('//u', $rawId) === 1 ? $rawId : qk_from_gbk($rawId);
    $terms = array_slice(array_values(array_filter(preg_split('/[+＋\s]+/u', $query) ?: [], 'strlen')), 0, 10);

    qk_page_start('搜索');
    echo '<form method="get"><input name="linkcs" value="', qk_h($query), '">',
        '<input type="hidden" name="bkid" value="', qk_h($bkid), '"><button type="submit">搜索</button></form>';
    if (!$terms) {
        qk_page_end();
        return;
    }
    $where = implode(' AND ', array_fill(0, count($terms), "(name LIKE ? ESCAPE '\\' OR body LIKE ? ESCAPE '\\')"));
    $args = [];
    foreach ($terms as $t) {
        $args[] = qk_like($t);
        $args[] = qk_like($t);
    }
    $hits = 0;
    echo '<ol>';
    foreach (qk_search_books(qk_book_dir()) as $dir) {
        if ($bkid !== '' && qk_book_id($dir) !== '' && qk_book_id($dir) !== $bkid) {
            continue;
        }
        $db = qk_book_db($dir);
        // Sessions are per book: only the book this page belongs to knows the asking reader.
        $reader = $dir === qk_book_dir() ? qk_session_user($db, 'users', QK_BOOK_COOKIE, ['web', 'soft']) : null;
        $entries = qk_rights($dir)['entries'] ?? [];
        $st = $db->prepare("SELECT entryid, name, substr(body, 1, 200) AS part FROM search_entries
                            WHERE $where ORDER BY name LIMIT 200");
        $st->execute($args);
        $rows = $st->fetchAll();
        foreach ($rows as $r) {
            $entry = $entries[strtoupper($r['entryid'])] ?? null;
            if ($entry === null || !qk_may_read($reader, $entry)) {
                continue;
            }
            $hits++;
            echo '<li><a href="', qk_h('http://ml-' . $r['entryid']), '">', qk_h($r['name']), '</a>';
            if ($entry['points'] === 0) {
                echo '<br><small>', qk_h($r['part']), '</small>';
            }
            echo '</li>';
        }
    }
    echo '</ol><p>找到 ', $hits, ' 条</p>';
    qk_page_end();
});
