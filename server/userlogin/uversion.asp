<?php
// The login scripts' version list: first line the family version, then one line per file.
header('Content-Type: text/plain; charset=GBK');
header('Cache-Control: no-store');
readfile(__DIR__ . '/version.txt');
