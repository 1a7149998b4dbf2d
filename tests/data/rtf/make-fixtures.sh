#!/usr/bin/env bash
# Writes the RTF fixtures that a real word-processing peer produced: pandoc's RTF writer
# (Debian package `pandoc`). Run from anywhere; the files land beside this script.
set -euo pipefail
cd "$(dirname "$0")"

cat > /tmp/pm-rtf-text.md <<'MD'
拍卖公告

普通文本和**粗体**以及*斜体*。

Second paragraph with a {brace} and a back\\slash.
MD

cat > /tmp/pm-rtf-table.md <<'MD'
成交清单

| 号牌 | 竞买人 | 成交价 |
|------|--------|--------|
| 1    | 张三   | 12.50  |
| 2    | 李四   | 8.00   |

表后文字
MD

pandoc -s -f markdown -t rtf -o pandoc-text.rtf /tmp/pm-rtf-text.md
pandoc -s -f markdown -t rtf -o pandoc-table.rtf /tmp/pm-rtf-table.md
rm -f /tmp/pm-rtf-text.md /tmp/pm-rtf-table.md
