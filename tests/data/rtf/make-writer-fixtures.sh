#!/usr/bin/env bash
# Writes the RTF fixtures that LibreOffice Writer produced (Debian package
# `libreoffice-writer-nogui`), from the HTML below: Writer keeps the formats of Chinese text
# apart from those of Latin text and writes them as associated properties (\dbch\ab, \afs).
# Only for making the committed files; the tests read those and need no word processor.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/writer-formats.html" <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>拍卖公告</title></head>
<body>
<p align="center" style="text-align:center"><b><span style="font-size:18pt">拍卖成交确认书</span></b></p>
<p>买受人<b>张三丰</b>以<i>壹万元</i>竞得<u>第一号拍品</u>，<span style="color:#ff0000">红色提示</span>。Latin <b>bold</b> text.</p>
<p align="right" style="text-align:right">右对齐落款</p>
<table border="1"><tr><td>号牌</td><td>竞买人</td></tr><tr><td>八号</td><td>李四</td></tr></table>
<p style="page-break-before:always">第二页正文</p>
</body></html>
HTML

# A profile of its own, so a desktop session's Writer settings play no part.
soffice --headless -env:UserInstallation="file://$work/profile" --infilter="HTML (StarWriter)" \
  --convert-to rtf --outdir "$work" "$work/writer-formats.html" >/dev/null
cp "$work/writer-formats.rtf" .
