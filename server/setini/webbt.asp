<?php
// Banner page of the login window: the book's title from its parameter page.
require_once __DIR__ . '/../userlogin/useconn.inc';

qk_run(function (): void {
    $page = @file_get_contents(qk_book_dir() . '/userlogin/qkwebpath.asp', false, null, 0, 65536);
    $page = $page === false ? '' : $page;
    $title = qk_from_gbk(qk_getparam($page, 'bttxt'));
    if ($title === '') {
        $title = qk_from_gbk(qk_getparam($page, 'bookname'));
    }
    $hint = qk_from_gbk(qk_getparam($page, 'tstxt'));
    qk_page_start($title !== '' ? $title : '在线电子书');
    echo '<h2>', qk_h($title !== '' ? $title : '在线电子书'), '</h2>';
    if ($hint !== '') {
        echo '<p>', qk_h($hint), '</p>';
    }
    qk_page_end();
});
