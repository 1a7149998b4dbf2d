#!/usr/bin/env bash
# Writes the RTF fixtures of text in the legacy code pages, two files for each:
#
#   codepage-<name>.rtf     hand-written by this script: the text as \'hh bytes, encoded by
#                           iconv (glibc), in the font and code page declared in the header. Each
#                           says so in its {\*\generator} group. LibreOffice Writer must read the
#                           file back to the expected text, or the script stops.
#   codepage-<name>-lo.rtf  that file opened and saved as RTF by LibreOffice Writer (Debian package
#                           `libreoffice-writer-nogui`). Writer writes its text as \u with a \'hh
#                           fallback (which a reader of \u skips), and its font names as \'hh in
#                           the character set it gives the font.
#
# Only for making the committed files; the tests read those and need no word processor.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The UTF-8 text on stdin in `charset`, bytes from 0x80 and \ { } as \'hh, the rest as they are.
hexify() {
  local b
  for b in $(iconv -f UTF-8 -t "$1" | od -An -v -tu1); do
    if (( b >= 128 || b == 92 || b == 123 || b == 125 )); then
      printf "\\\\'%02x" "$b"
    else
      printf "\\x$(printf %02x "$b")"
    fi
  done
}

# make NAME ICONV-CHARSET HEADER-WORDS FCHARSET FONT TEXT (an empty FCHARSET: the font has none)
make() {
  local name=$1 charset=$2 header=$3 fcharset=$4 font=$5 text=$6
  {
    printf '{\\rtf1\\ansi%s\\deff0{\\fonttbl{\\f0\\fnil%s ' "$header" "${fcharset:+\\fcharset$fcharset}"
    printf '%s' "$font" | hexify "$charset"
    printf ';}}\n{\\*\\generator hand-written by make-codepage-fixtures.sh, text encoded by iconv -t %s;}\n' "$charset"
    printf '\\pard\\plain\\f0 '
    printf '%s' "$text" | hexify "$charset"
    printf '\\par\n}\n'
  } > "codepage-$name.rtf"

  soffice --headless -env:UserInstallation="file://$work/profile" --convert-to "txt:Text (encoded):UTF8" \
    --outdir "$work" "codepage-$name.rtf" >/dev/null 2>&1
  local read
  read=$(sed '1s/^\xef\xbb\xbf//' "$work/codepage-$name.txt" | tr -d '\r')
  if [[ "$read" != "$text" ]]; then
    echo "LibreOffice reads codepage-$name.rtf as '$read', not '$text'" >&2
    exit 1
  fi
  soffice --headless -env:UserInstallation="file://$work/profile" --convert-to "rtf:Rich Text Format" \
    --outdir "$work" "codepage-$name.rtf" >/dev/null 2>&1
  cp "$work/codepage-$name.rtf" "codepage-$name-lo.rtf"
}

# Traditional Chinese in the font's character set while the file says Western (the font wins);
# 許 is B3 5C, a second byte that is a backslash, and 號 has the ASCII letter 'e' as its second byte.
make big5 BIG5 '\ansicpg1252' 136 '新細明體' '拍賣成交確認書：第12號拍品，許先生'
# Word's Western text: curly quotes, en dash, euro sign and ellipsis live in 0x80-0x9F.
make cp1252 CP1252 '\ansicpg1252' 0 'Times New Roman' '“Sold” – €1,250 … thanks'
make cp1250 CP1250 '\ansicpg1252' 238 'Arial' 'Zażółć gęślą jaźń – Łódź'
# A font without a character set: the file's code page holds.
make cp1251 CP1251 '\ansicpg1251' '' 'Arial' 'Аукцион: лот № 5 продан'
# 表 and ソ end in 0x5C.
make cp932 CP932 '\ansicpg932' 128 'ＭＳ 明朝' '落札確認書：表示 ソフト'
make cp949 CP949 '\ansicpg949' 129 '바탕' '경매 낙찰 확인서'
make cp874 CP874 '\ansicpg874' 222 'Tahoma' 'ใบยืนยันการประมูล'
