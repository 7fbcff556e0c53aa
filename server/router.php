<?php
// Router for PHP's built-in web server (php -S HOST:PORT -t SITE router.php), and the front
// controller of a real host (every request of the book folders sent to this file).
// Runs only the installed site kit's own pages: a request for a page of a script folder runs
// the kit's file of that name from this folder, never the file in the site, which authors
// write over FTP. Everything else that is not private is served as data; entry data files
// only through "userlogin/getdata.asp", which checks the reader's rights and points.

declare(strict_types=1);

require_once __DIR__ . '/userlogin/useconn.inc';

const QK_SCRIPT_DIRS = ['userlogin', 'softupdate', 'bookcount', 'search', 'setini', 'account'];
// Folders of uploaded data: never a page inside them.
const QK_DATA_DIRS = ['data', 'mldata', 'iniset'];
// Uploaded by the program and read back as they stand.
const QK_STATIC_PAGES = ['qkwebpath.asp', 'qkwebpath.htm', 'version.txt'];
const QK_REFUSED = '/\.(inc|sqlite|sqlite3|db|mdb|mdb1|php\d?|phtml|phar)$|-(journal|wal|shm)$/i';

function qk_refuse(int $code, string $text): bool
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=utf-8');
    header('X-Content-Type-Options: nosniff');
    echo $text, "\n";
    return true;
}

// The kit file that answers a request for these path segments, or null when the request is
// not for a page. The owner's login page (owner id + ".asp") is the kit's login template.
function qk_kit_page(array $segs): ?string
{
    $n = count($segs);
    if ($n < 2) {
        return null;
    }
    $name = $segs[$n - 1];
    $family = $segs[$n - 2];
    if (!in_array($family, QK_SCRIPT_DIRS, true) || strtolower(pathinfo($name, PATHINFO_EXTENSION)) !== 'asp'
        || in_array(strtolower($name), QK_STATIC_PAGES, true)) {
        return null;
    }
    foreach (array_slice($segs, 0, $n - 2) as $s) {
        if (in_array($s, QK_DATA_DIRS, true) || in_array($s, QK_SCRIPT_DIRS, true)) {
            return null;
        }
    }
    if ($family === 'account' && $n !== 2) {
        return null;  // the account service lives at the site root only
    }
    $kit = __DIR__ . '/' . $family . '/' . $name;
    if ($name !== '100001.asp' && preg_match('/^[A-Za-z0-9_]+\.asp$/', $name) && is_file($kit)) {
        return $kit;
    }
    return $family === 'userlogin' ? __DIR__ . '/userlogin/100001.asp' : null;
}

function qk_static(string $file, string $method, array $segs): bool
{
    if ($method !== 'GET' && $method !== 'HEAD') {
        header('Allow: GET, HEAD');
        return qk_refuse(405, 'method not allowed');
    }
    // Entry data is read through the checking page only; "data/qktest.asp" is the author's
    // test that the FTP and HTTP paths meet.
    $n = count($segs);
    $inData = in_array('data', array_slice($segs, 0, $n - 1), true);
    if ($inData && !($segs[$n - 2] === 'data' && strtolower($segs[$n - 1]) === 'qktest.asp')) {
        return qk_refuse(403, 'forbidden: read entries through userlogin/getdata.asp');
    }
    qk_send_file($file, $method, qk_request_range($file));
    return true;
}

function qk_route(): bool
{
    $root = realpath((string)$_SERVER['DOCUMENT_ROOT']);
    $uri = (string)($_SERVER['REQUEST_URI'] ?? '/');
    $method = strtoupper((string)($_SERVER['REQUEST_METHOD'] ?? 'GET'));
    $qpos = strpos($uri, '?');
    $path = rawurldecode($qpos === false ? $uri : substr($uri, 0, $qpos));
    if ($root === false || $path === '' || $path[0] !== '/' || preg_match('/[\x00-\x1f\\\\]/', $path)) {
        return qk_refuse(400, 'bad request');
    }
    $segs = array_values(array_filter(explode('/', $path), fn($s) => $s !== ''));
    foreach ($segs as $s) {
        if ($s === '.' || $s === '..' || $s[0] === '#' || $s[0] === '.') {
            return qk_refuse(403, 'forbidden');
        }
    }
    if (!$segs) {
        return qk_refuse(404, 'not found');
    }
    $name = $segs[count($segs) - 1];
    if (preg_match(QK_REFUSED, $name)) {
        return qk_refuse(403, 'forbidden');
    }
    $rel = implode('/', $segs);
    $real = realpath($root . '/' . $rel);
    if ($real === false) {
        return qk_refuse(404, 'not found');
    }
    if (!str_starts_with($real, $root . '/')) {
        return qk_refuse(403, 'forbidden');  // a link that leads out of the site
    }
    if (!is_file($real)) {
        return qk_refuse(404, 'not found');
    }
    $kit = qk_kit_page($segs);
    if ($kit === null) {
        return qk_static($real, $method, $segs);
    }
    $book = realpath(dirname($real, 2));
    if ($book === false || ($book !== $root && !str_starts_with($book, $root . '/'))) {
        return qk_refuse(403, 'forbidden');
    }
    define('QK_SITE_DIR', $root);
    define('QK_BOOK_DIR', $book);
    $_SERVER['SCRIPT_NAME'] = '/' . $rel;
    $_SERVER['PHP_SELF'] = '/' . $rel;
    $_SERVER['SCRIPT_FILENAME'] = $kit;
    header_remove('X-Powered-By');
    (static function (string $qkPage): void {
        require $qkPage;
    })($kit);
    return true;
}

return qk_route();
