#!/usr/bin/env bash
# Saves the flat spreadsheets of calc/ as Excel 97-2003 workbooks beside them, with LibreOffice
# Calc run headless, so the imports are tested on files an ordinary spreadsheet program wrote:
# formulas (their results are computed on loading), empty texts, Chinese dates, thousands
# formats, elapsed times ([h]:mm and its kin) beside times of day, sheets whose names end in "$"
# beside a twin without it. The .xls outputs are committed;
# the build and the tests never run this.
#
#   tests/data/imports/make-fixtures.sh      (needs libreoffice-calc-nogui)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
for src in "$here"/calc/*.fods; do
  soffice -env:UserInstallation="file://$profile" --headless --convert-to xls:"MS Excel 97" \
    --outdir "$here/calc" "$src" >/dev/null
done
ls -l "$here"/calc/*.xls
