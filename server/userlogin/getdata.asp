<?php
// An entry's data file for the reader of this session: GET or HEAD "f" = the path under
// "data/" as the program names it ([n/]id[suffix].zip), "sid" = the login reply's "qksid"
// (or the session cookie). Checks the session, the entry's reading level and entry level
// against the book's rights copy, and takes the entry's points before any byte goes out. A
// copy already paid for (same reader, entry and leading time stamp) is free; a changed copy
// costs again. Reading the first 15 bytes (the time stamp the program compares) is free. A
// search text ("~s") is never charged: for an entry with points it goes only to a reader who
// has paid for the entry once, else "nopoints".
// Refusals: HTTP 403 (404 for no such file) with "!=!getdata!=!" + nologin, norights,
// noentry, nofile, nopoints (+ "totaljf") or badname. With "probe=1" no data is sent: the
// answer is "ok" or the refusal a read would get now, with "totaljf".
require_once __DIR__ . '/useconn.inc';

const QK_STAMP_BYTES = 15;

function qk_getdata_refuse(int $code, string $why, array $more = []): void
{
    http_response_code($code);
    qk_answer(qk_param_text(['getdata' => $why] + $more));
}

// Charges the entry once per copy. Returns [ok, charged, points left].
function qk_charge(PDO $db, array $user, string $entryId, string $stamp, int $cost): array
{
    return qk_write($db, function (PDO $db) use ($user, $entryId, $stamp, $cost): array {
        $paid = qk_value($db, 'SELECT COUNT(*) FROM paid WHERE user_id = ? AND entryid = ? AND stamp = ?',
            [$user['id'], $entryId, $stamp]);
        $charged = 0;
        if ((int)$paid === 0) {
            $st = $db->prepare('UPDATE users SET totaljf = totaljf - ? WHERE id = ? AND totaljf >= ?');
            $st->execute([$cost, $user['id'], $cost]);
            if ($st->rowCount() !== 1) {
                return [false, 0, (int)qk_value($db, 'SELECT totaljf FROM users WHERE id = ?', [$user['id']])];
            }
            $db->prepare('INSERT INTO paid(user_id, entryid, stamp, points, time) VALUES (?, ?, ?, ?, ?)')
                ->execute([$user['id'], $entryId, $stamp, $cost, time()]);
            $charged = $cost;
        }
        return [true, $charged, (int)qk_value($db, 'SELECT totaljf FROM users WHERE id = ?', [$user['id']])];
    });
}

qk_run(function (): void {
    $method = strtoupper((string)($_SERVER['REQUEST_METHOD'] ?? 'GET'));
    if ($method !== 'GET' && $method !== 'HEAD') {
        header('Allow: GET, HEAD');
        qk_getdata_refuse(405, 'badname');
        return;
    }
    $f = $_GET['f'] ?? '';
    $f = is_string($f) ? $f : '';
    // [n/]{id}[~s | .ext].zip: the names the program uploads entry data under.
    if (!preg_match('#^(?:\d{1,9}/)?(\{[0-9A-Fa-f-]{1,40}\})(~s|\.[A-Za-z0-9]{1,8})?\.zip$#', $f, $m)) {
        qk_getdata_refuse(403, 'badname');
        return;
    }
    $entryId = strtoupper($m[1]);
    $db = qk_book_db();
    $user = qk_session_user($db, 'users', QK_BOOK_COOKIE, ['soft'], true);
    if ($user === null) {
        qk_getdata_refuse(403, 'nologin');
        return;
    }
    $rights = qk_rights(qk_book_dir());
    $entry = $rights['entries'][$entryId] ?? null;
    if ($entry === null) {
        qk_getdata_refuse(403, 'noentry');
        return;
    }
    if (!qk_may_read($user, $entry)) {
        qk_getdata_refuse(403, 'norights');
        return;
    }
    $file = qk_book_dir() . '/data/' . $f;
    $real = realpath($file);
    if ($real === false || !is_file($real) || !str_starts_with($real, qk_book_dir() . '/data/')) {
        qk_getdata_refuse(404, 'nofile');
        return;
    }
    if (($_GET['probe'] ?? '') === '1') {
        // No data: whether a read would be served now, and the reader's points.
        $head = (string)file_get_contents($real, false, null, 0, 9);
        $paid = qk_value($db, 'SELECT COUNT(*) FROM paid WHERE user_id = ? AND entryid = ? AND stamp = ?',
            [$user['id'], $entryId, bin2hex($head)]);
        $short = $entry['points'] > 0 && (int)$paid === 0 && (int)$user['totaljf'] < $entry['points'];
        http_response_code($short ? 403 : 200);
        qk_answer(qk_param_text(['getdata' => $short ? 'nopoints' : 'ok', 'totaljf' => (string)$user['totaljf']]));
        return;
    }
    if (($m[2] ?? '') === '~s' && $entry['points'] > 0) {
        // A search reads the search text and never pays: a paid entry's text goes only to a
        // reader who has paid for the entry.
        $paidOnce = qk_value($db, 'SELECT COUNT(*) FROM paid WHERE user_id = ? AND entryid = ?',
            [$user['id'], $entryId]);
        if ((int)$paidOnce === 0) {
            qk_getdata_refuse(403, 'nopoints', ['totaljf' => (string)$user['totaljf']]);
            return;
        }
        header('Cache-Control: private, no-store');
        header('X-Qk-Charged: 0');
        header('X-Qk-Totaljf: ' . (int)$user['totaljf']);
        qk_send_file($real, $method, qk_request_range($real));
        return;
    }
    $range = qk_request_range($real);
    $stampOnly = is_array($range) && $range[1] < QK_STAMP_BYTES;
    $charged = 0;
    $left = (int)$user['totaljf'];
    if ($method === 'GET' && !$stampOnly && $range !== false && $entry['points'] > 0) {
        // The copy is told by its leading format byte and time stamp.
        $head = (string)file_get_contents($real, false, null, 0, 9);
        [$ok, $charged, $left] = qk_charge($db, $user, $entryId, bin2hex($head), $entry['points']);
        if (!$ok) {
            qk_getdata_refuse(403, 'nopoints', ['totaljf' => (string)$left]);
            return;
        }
    }
    header('Cache-Control: private, no-store');
    header('X-Qk-Charged: ' . $charged);
    header('X-Qk-Totaljf: ' . $left);
    qk_send_file($real, $method, $range);
});
