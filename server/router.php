<?php
// Router for PHP's built-in web server (php -S HOST:PORT -t SITE router.php).
// Runs the ".asp" pages of the script folders as PHP, serves everything else that is not
// private as static files with HEAD and single byte ranges, and refuses databases, ".inc"
// files, names starting with "#" or ".", PHP sources and anything outside the site folder.

declare(strict_types=1);

const QK_SCRIPT_DIRS = ['userlogin', 'softupdate', 'bookcount', 'search', 'setini', 'account'];
// Uploaded by the program and read back as they stand.
const QK_STATIC_PAGES = ['qkwebpath.asp', 'qkwebpath.htm', 'version.txt'];
const QK_REFUSED = '/\.(inc|sqlite|sqlite3|db|mdb|mdb1|php\d?|phtml|phar)$|-(journal|wal|shm)$/i';
const QK_TYPES = [
    'asp' => 'text/html', 'htm' => 'text/html', 'html' => 'text/html', 'txt' => 'text/plain',
    'css' => 'text/css', 'js' => 'text/javascript', 'xml' => 'text/xml', 'zip' => 'application/zip',
    'jpg' => 'image/jpeg', 'jpeg' => 'image/jpeg', 'gif' => 'image/gif', 'png' => 'image/png',
    'bmp' => 'image/bmp', 'ico' => 'image/x-icon', 'svg' => 'image/svg+xml', 'pdf' => 'application/pdf',
    'mp3' => 'audio/mpeg', 'wav' => 'audio/wav', 'mp4' => 'video/mp4',
];

function qk_refuse(int $code, string $text): bool
{
    http_response_code($code);
    header('Content-Type: text/plain; charset=utf-8');
    header('X-Content-Type-Options: nosniff');
    echo $text, "\n";
    return true;
}

// Byte range of "Range: bytes=a-b" (one range only); null: serve the whole file;
// false: unsatisfiable.
function qk_range(string $header, int $size): array|false|null
{
    if (!preg_match('/^bytes=(\d*)-(\d*)$/', trim($header), $m) || ($m[1] === '' && $m[2] === '')) {
        return null;
    }
    if ($m[1] === '') {
        $n = (int)$m[2];
        return $n === 0 || $size === 0 ? false : [max(0, $size - $n), $size - 1];
    }
    $start = (int)$m[1];
    $end = $m[2] === '' ? $size - 1 : (int)$m[2];
    if ($m[2] !== '' && $end < $start) {
        return null;  // not a valid range: ignored
    }
    return $start >= $size ? false : [$start, min($end, $size - 1)];
}

function qk_static(string $file, string $method): bool
{
    if ($method !== 'GET' && $method !== 'HEAD') {
        header('Allow: GET, HEAD');
        return qk_refuse(405, 'method not allowed');
    }
    clearstatcache(true, $file);
    $size = (int)filesize($file);
    $ext = strtolower(pathinfo($file, PATHINFO_EXTENSION));
    header('Content-Type: ' . (QK_TYPES[$ext] ?? 'application/octet-stream'));
    header('Accept-Ranges: bytes');
    header('Last-Modified: ' . gmdate('D, d M Y H:i:s', (int)filemtime($file)) . ' GMT');
    header('X-Content-Type-Options: nosniff');
    $start = 0;
    $end = $size - 1;
    $range = isset($_SERVER['HTTP_RANGE']) ? qk_range((string)$_SERVER['HTTP_RANGE'], $size) : null;
    if ($range === false) {
        http_response_code(416);
        header("Content-Range: bytes */$size");
        header('Content-Length: 0');
        return true;
    }
    if ($range !== null) {
        [$start, $end] = $range;
        http_response_code(206);
        header("Content-Range: bytes $start-$end/$size");
    }
    $length = max(0, $end - $start + 1);
    header('Content-Length: ' . $length);
    if ($method === 'HEAD' || $length === 0) {
        return true;
    }
    $fh = fopen($file, 'rb');
    if ($fh === false) {
        return true;
    }
    fseek($fh, $start);
    while ($length > 0 && !feof($fh)) {
        $chunk = fread($fh, min(65536, $length));
        if ($chunk === false || $chunk === '') {
            break;
        }
        echo $chunk;
        $length -= strlen($chunk);
    }
    fclose($fh);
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
    $parent = count($segs) >= 2 ? $segs[count($segs) - 2] : '';
    $isPage = strtolower(pathinfo($name, PATHINFO_EXTENSION)) === 'asp'
        && in_array($parent, QK_SCRIPT_DIRS, true)
        && !in_array(strtolower($name), QK_STATIC_PAGES, true);
    if (!$isPage) {
        return qk_static($real, $method);
    }
    $_SERVER['SCRIPT_NAME'] = '/' . $rel;
    $_SERVER['PHP_SELF'] = '/' . $rel;
    $_SERVER['SCRIPT_FILENAME'] = $real;
    chdir(dirname($real));
    (static function (string $qkPage): void {
        require $qkPage;
    })($real);
    return true;
}

return qk_route();
