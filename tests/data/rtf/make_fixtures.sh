#!/bin/sh
# Regenerates the LibreOffice-written RTF fixtures from the sources in source/.
# Run by hand after changing a source; the outputs are committed so the tests need no
# LibreOffice. Uses a private profile so no user settings leak in.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
profile="file:///tmp/lo-profile-rtf"
lo() { timeout 120 soffice -env:UserInstallation="$profile" --headless "$@"; }

lo --convert-to rtf --outdir "$out" "$here/source/styles.fodt"
cp "$out/styles.rtf" "$here/lo_styles_fodt.rtf"

lo --infilter="HTML (StarWriter)" --convert-to rtf --outdir "$out" "$here/source/colours.html"
cp "$out/colours.rtf" "$here/lo_colours_html.rtf"

lo --convert-to docx --outdir "$out" "$here/source/styles.fodt"
mkdir -p "$out/fromdocx"
lo --convert-to rtf --outdir "$out/fromdocx" "$out/styles.docx"
cp "$out/fromdocx/styles.rtf" "$here/lo_styles_docx.rtf"

rm -rf "$out"
