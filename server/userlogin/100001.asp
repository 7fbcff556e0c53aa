<?php
// Reader login of a book. Installed as the book owner's user id + ".asp"; every copy works
// the same, the file name only tells the program where to log in.
require_once __DIR__ . '/useconn.inc';

qk_run(function (): void {
    $db = qk_book_db();
    qk_answer(qk_program_login($db, 'users', QK_BOOK_COOKIE, qk_book_cookie_path(), 'qk_reader_reply'));
});
