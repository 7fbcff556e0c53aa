<?php
// Server-side account tool (PHP CLI): reader accounts of a book folder, author accounts of
// the account service, book and service settings, search entries. Passwords are read from
// standard input (--password-stdin) or generated and printed once; never taken from the
// command line, where other users could see them.

declare(strict_types=1);

if (PHP_SAPI !== 'cli') {
    exit(1);
}
require __DIR__ . '/../account/acconn.inc';

const USAGE = <<<'TXT'
usage:
  account.php reader add  --book DIR --user NAME [--password-stdin] [--display TEXT] [--owner] [--pending]
                          [--read N] [--edit N] [--copy N] [--print N] [--levels LIST] [--points N]
                          [--expires YYYY-MM-DD] [--email ADDR]
  account.php reader set  --book DIR --user NAME [same options; only those given change]
  account.php reader del  --book DIR --user NAME
  account.php reader list --book DIR
  account.php author add  (--site DIR | --db-dir DIR) --user NAME [--password-stdin] [--ftp-password-stdin]
                          [--display TEXT] [--email ADDR] [--expires DATE] [--useset 0|1] [--kjnum MB]
                          [--webname HOST] [--webport N] [--ftp-user NAME] [--datapath PATH] [--ftppath PATH]
                          [--form7show TEXT] [--softname TEXT] [--dajm N] [--unpack N]
  account.php author set  (--site DIR | --db-dir DIR) --user NAME [same options; only those given change]
  account.php author list (--site DIR | --db-dir DIR)
  account.php book set    --book DIR KEY VALUE     (session_timeout, auto_approve, default_isread,
                                                    default_mljbs, default_totaljf, shared_users,
                                                    login_fails_address)
  account.php service set (--site DIR | --db-dir DIR) KEY VALUE   (softver, softpath)
  account.php index add   --book DIR --entry ID --name NAME [--text TEXT]
Levels are 0..255, LIST is an entry-level list such as "1,3-5", --expires 2000-01-01 means no limit.
TXT;

const FLAGS = ['password-stdin', 'ftp-password-stdin', 'owner', 'pending'];

function fail(string $msg, int $code = 2): never
{
    fwrite(STDERR, "account.php: $msg\n");
    exit($code);
}

function parse(array $argv): array
{
    $opts = [];
    $pos = [];
    for ($i = 0; $i < count($argv); $i++) {
        $a = $argv[$i];
        if (str_starts_with($a, '--')) {
            $k = substr($a, 2);
            if (in_array($k, FLAGS, true)) {
                $opts[$k] = true;
            } elseif ($i + 1 < count($argv)) {
                $opts[$k] = $argv[++$i];
            } else {
                fail("missing value for $a");
            }
        } else {
            $pos[] = $a;
        }
    }
    return [$pos, $opts];
}

function stdin_line(): string
{
    $l = fgets(STDIN);
    if ($l === false) {
        fail('no password on standard input');
    }
    return rtrim($l, "\r\n");
}

function new_password(): string
{
    // No characters the program refuses in passwords, none that read alike.
    $abc = 'abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789';
    $p = '';
    for ($i = 0; $i < 16; $i++) {
        $p .= $abc[random_int(0, strlen($abc) - 1)];
    }
    return $p;
}

function level(array $o, string $key): ?int
{
    if (!isset($o[$key])) {
        return null;
    }
    $v = qk_int_in((string)$o[$key], 0, QK_MAX_LEVEL);
    return $v ?? fail("--$key must be 0..255");
}

function book_dir(array $o): string
{
    $d = $o['book'] ?? fail('--book DIR is needed');
    if (!is_dir($d)) {
        fail("no such book folder: $d");
    }
    return (string)realpath($d);
}

function service_db(array $o): PDO
{
    if (isset($o['db-dir'])) {
        return qk_account_db(rtrim($o['db-dir'], '/'));
    }
    $site = $o['site'] ?? fail('--site DIR or --db-dir DIR is needed');
    if (!is_dir($site)) {
        fail("no such site folder: $site");
    }
    return qk_account_db(qk_private_dir((string)realpath($site)));
}

function text_opt(array $o, string $key, int $max): ?string
{
    if (!isset($o[$key])) {
        return null;
    }
    $v = (string)$o[$key];
    if (preg_match('//u', $v) !== 1 || mb_strlen_safe($v) > $max || !qk_marker_safe($v)) {
        fail("--$key: at most $max characters of UTF-8, without \"!=\" or \"=!\", not starting with \"=\" nor ending with \"!\"");
    }
    return $v;
}

// Reader fields given on the command line, validated, as column => value.
function reader_fields(array $o): array
{
    $f = [];
    foreach (['read' => 'isread', 'edit' => 'isedit', 'copy' => 'copyjb', 'print' => 'printjb'] as $opt => $col) {
        $v = level($o, $opt);
        if ($v !== null) {
            $f[$col] = $v;
        }
    }
    if (isset($o['levels'])) {
        qk_valid_levels((string)$o['levels']) || fail('--levels must look like "1,3-5"');
        $f['mljbs'] = (string)$o['levels'];
    }
    if (isset($o['points'])) {
        $f['totaljf'] = qk_int_in((string)$o['points'], 0, 100000000) ?? fail('--points must be 0..100000000');
    }
    if (isset($o['expires'])) {
        qk_valid_date((string)$o['expires']) || fail('--expires must be YYYY-MM-DD');
        $f['usedtime'] = (string)$o['expires'];
    }
    if (($d = text_opt($o, 'display', 40)) !== null) {
        $f['display'] = $d;
    }
    if (($e = text_opt($o, 'email', 80)) !== null) {
        $f['email'] = $e;
    }
    if (!empty($o['owner'])) {
        $f['role'] = 'owner';
    }
    if (!empty($o['pending'])) {
        $f['state'] = 'pending';
    }
    return $f;
}

function user_name(array $o): string
{
    $u = (string)($o['user'] ?? fail('--user NAME is needed'));
    qk_valid_name($u) || fail('--user: 1..20 characters without blanks, !, =, \', &, %, /, \\, <, >, "');
    return $u;
}

function password(array $o, string $flag, bool &$generated): string
{
    if (!empty($o[$flag])) {
        $p = stdin_line();
        qk_valid_new_password($p) || fail('password: 8..20 characters without !, =, \', &, %');
        return $p;
    }
    $generated = true;
    return new_password();
}

function insert(PDO $db, string $table, array $row): void
{
    $cols = implode(', ', array_keys($row));
    $marks = implode(', ', array_fill(0, count($row), '?'));
    try {
        $db->prepare("INSERT INTO $table ($cols) VALUES ($marks)")->execute(array_values($row));
    } catch (PDOException $e) {
        fail(str_contains($e->getMessage(), 'UNIQUE') ? 'that user exists already' : $e->getMessage(), 1);
    }
}

function reader_cmd(string $sub, array $o): void
{
    $db = qk_book_db(book_dir($o));
    if ($sub === 'list') {
        foreach ($db->query('SELECT name, display, role, state, isread, isedit, copyjb, printjb, mljbs, totaljf, usedtime, email
                             FROM users ORDER BY name') as $r) {
            echo implode("\t", $r), "\n";
        }
        return;
    }
    $name = user_name($o);
    if ($sub === 'del') {
        $st = $db->prepare('DELETE FROM users WHERE name = ?');
        $st->execute([$name]);
        $st->rowCount() === 1 || fail('no such user', 1);
        return;
    }
    $fields = reader_fields($o);
    $gen = false;
    if ($sub === 'add') {
        $pass = password($o, 'password-stdin', $gen);
        if (($fields['role'] ?? '') === 'owner') {
            $fields += ['isread' => 255, 'isedit' => 255, 'copyjb' => 255, 'printjb' => 255, 'mljbs' => '0-255'];
        }
        insert($db, 'users', ['name' => $name, 'pass_hash' => password_hash($pass, PASSWORD_DEFAULT)] + $fields);
    } elseif ($sub === 'set') {
        if (!empty($o['password-stdin'])) {
            $fields['pass_hash'] = password_hash(password($o, 'password-stdin', $gen), PASSWORD_DEFAULT);
        }
        $fields || fail('nothing to change');
        $set = implode(', ', array_map(fn($c) => "$c = ?", array_keys($fields)));
        qk_write($db, function (PDO $db) use ($set, $fields, $name): void {
            $st = $db->prepare("UPDATE users SET $set WHERE name = ?");
            $st->execute([...array_values($fields), $name]);
            $st->rowCount() === 1 || fail('no such user', 1);
            if (isset($fields['pass_hash'])) {
                // A new password ends every session of the account.
                $db->prepare('DELETE FROM sessions WHERE user_id = (SELECT id FROM users WHERE name = ?)')->execute([$name]);
            }
        });
        return;
    } else {
        fail(USAGE);
    }
    echo "user=$name\n";
    if ($gen) {
        echo "password=$pass\n";
    }
}

// Author fields given on the command line, validated, as column => value.
function author_fields(array $o): array
{
    $f = [];
    if (isset($o['ftp-user'])) {
        qk_valid_name((string)$o['ftp-user']) || fail('--ftp-user: 1..20 characters without blanks, !, =, \', &, %, /, \\, <, >, "');
        $f['ftpuser'] = (string)$o['ftp-user'];
    }
    foreach (['dajm' => 'dajm', 'unpack' => 'unpackkey'] as $opt => $col) {
        if (isset($o[$opt])) {
            $f[$col] = qk_int_in((string)$o[$opt], 0, 255) ?? fail("--$opt must be 0..255");
        }
    }
    if (isset($o['useset'])) {
        in_array($o['useset'], ['0', '1'], true) || fail('--useset must be 0 or 1');
        $f['useset'] = $o['useset'];
    }
    if (isset($o['kjnum'])) {
        $f['kjnum'] = qk_int_in((string)$o['kjnum'], 0, 100000000) ?? fail('--kjnum must be a number of MB');
    }
    if (isset($o['webport'])) {
        $f['webport'] = qk_int_in((string)$o['webport'], 1, 65535) ?? fail('--webport must be 1..65535');
    }
    if (isset($o['expires'])) {
        qk_valid_date((string)$o['expires']) || fail('--expires must be YYYY-MM-DD');
        $f['usedtime'] = (string)$o['expires'];
    }
    foreach (['display' => 40, 'email' => 80, 'webname' => 64, 'form7show' => 60, 'softname' => 60] as $k => $max) {
        if (($v = text_opt($o, $k, $max)) !== null) {
            $f[$k] = $v;
        }
    }
    foreach (['datapath', 'ftppath'] as $k) {
        if (($v = text_opt($o, $k, 128)) !== null) {
            preg_match('#^[A-Za-z0-9_-][A-Za-z0-9._-]*(/[A-Za-z0-9_-][A-Za-z0-9._-]*)*$#', $v)
                && !in_array(explode('/', $v)[0], ['account', 'search'], true)
                || fail("--$k must be a relative path like books/NAME (the author's own book folder)");
            $f[$k] = $v;
        }
    }
    return $f;
}

// The FTP server confines the author to this folder: it has to exist.
function make_ftp_home(array $o, array $account): void
{
    if (isset($o['site']) && $account['ftppath'] !== '' && $account['useset'] === '0') {
        $home = rtrim((string)$o['site'], '/') . '/' . $account['ftppath'];
        is_dir($home) || @mkdir($home, 0755, true);
    }
}

function author_cmd(string $sub, array $o): void
{
    $db = service_db($o);
    if ($sub === 'list') {
        foreach ($db->query('SELECT name, display, state, useset, ftpuser, datapath, ftppath, usedtime, kjnum FROM accounts ORDER BY name') as $r) {
            echo implode("\t", $r), "\n";
        }
        return;
    }
    $name = user_name($o);
    $fields = author_fields($o);
    if ($sub === 'set') {
        $gen = false;
        if (!empty($o['password-stdin'])) {
            $fields['pass_hash'] = password_hash(password($o, 'password-stdin', $gen), PASSWORD_DEFAULT);
        }
        if (!empty($o['ftp-password-stdin'])) {
            $fields['ftppass'] = password($o, 'ftp-password-stdin', $gen);
        }
        $fields || fail('nothing to change');
        $set = implode(', ', array_map(fn($c) => "$c = ?", array_keys($fields)));
        qk_write($db, function (PDO $db) use ($set, $fields, $name): void {
            $st = $db->prepare("UPDATE accounts SET $set WHERE name = ?");
            $st->execute([...array_values($fields), $name]);
            $st->rowCount() === 1 || fail('no such user', 1);
            if (isset($fields['pass_hash'])) {
                // A new password ends every session of the account.
                $db->prepare('DELETE FROM sessions WHERE user_id = (SELECT id FROM accounts WHERE name = ?)')->execute([$name]);
            }
        });
        $st = $db->prepare('SELECT ftppath, useset FROM accounts WHERE name = ?');
        $st->execute([$name]);
        make_ftp_home($o, $st->fetch(PDO::FETCH_ASSOC));
        return;
    }
    $sub === 'add' || fail(USAGE);
    $gen = false;
    $pass = password($o, 'password-stdin', $gen);
    $ftpGen = false;
    $ftpPass = password($o, 'ftp-password-stdin', $ftpGen);
    $row = ['name' => $name, 'pass_hash' => password_hash($pass, PASSWORD_DEFAULT), 'ftppass' => $ftpPass]
        + $fields + ['ftpuser' => $name, 'dajm' => random_int(1, 255), 'unpackkey' => random_int(1, 255)];
    insert($db, 'accounts', $row);
    make_ftp_home($o, $row + ['ftppath' => '', 'useset' => '0']);
    echo "user=$name\n";
    if ($gen) {
        echo "password=$pass\n";
    }
    echo "ftpuser={$row['ftpuser']}\n";
    if ($ftpGen) {
        echo "ftppassword=$ftpPass\n";
    }
}

function setting_cmd(PDO $db, array $pos, array $allowed): void
{
    count($pos) === 4 || fail(USAGE);
    [, , $key, $value] = $pos;
    in_array($key, $allowed, true) || fail('unknown setting ' . $key . ' (known: ' . implode(', ', $allowed) . ')');
    qk_set_setting($db, $key, $value);
}

function index_cmd(array $o): void
{
    $db = qk_book_db(book_dir($o));
    $id = (string)($o['entry'] ?? fail('--entry ID is needed'));
    preg_match('/^[^\x00-\x20"<>\\\\]{1,80}$/u', $id) || fail('--entry: 1..80 characters without blanks');
    $name = text_opt($o, 'name', 200) ?? fail('--name is needed');
    $text = text_opt($o, 'text', 100000) ?? '';
    $db->prepare('INSERT INTO search_entries(entryid, name, body) VALUES (?, ?, ?)
                  ON CONFLICT(entryid) DO UPDATE SET name = excluded.name, body = excluded.body')->execute([$id, $name, $text]);
}

[$pos, $opts] = parse(array_slice($argv, 1));
$what = ($pos[0] ?? '') . ' ' . ($pos[1] ?? '');
try {
    match (true) {
        ($pos[0] ?? '') === 'reader' && in_array($pos[1] ?? '', ['add', 'set', 'del', 'list'], true) => reader_cmd($pos[1], $opts),
        ($pos[0] ?? '') === 'author' && in_array($pos[1] ?? '', ['add', 'set', 'list'], true) => author_cmd($pos[1], $opts),
        $what === 'book set' => setting_cmd(qk_book_db(book_dir($opts)), $pos,
            ['session_timeout', 'auto_approve', 'default_isread', 'default_mljbs', 'default_totaljf', 'shared_users', 'login_fails_address']),
        $what === 'service set' => setting_cmd(service_db($opts), $pos, ['softver', 'softpath']),
        $what === 'index add' => index_cmd($opts),
        default => fail(USAGE),
    };
} catch (PDOException $e) {
    fail('database: ' . $e->getMessage(), 1);
}
