#!/usr/bin/env bash
# Writes the RTF fixtures that LibreOffice Writer produced (Debian package
# `libreoffice-writer-nogui`), from the HTML below: Writer keeps the formats of Chinese text
# apart from those of Latin text and writes them as associated properties (\dbch\ab, \afs).
# And from the flat ODF document after it: hidden text (\v), a footnote (\chftn), an optional
# hyphen (\-) and a table whose first row spans two columns with one cell.
# And from the last one: a hyperlink and a page number (fields), footnotes beside endnotes
# (\ftnalt), a section of its own (\sect) and a table nested in a cell (\nestcell,
# \nesttableprops), with the text Writer reads back from that RTF (writer-structure.txt, made with
# --convert-to txt), which the reader must give word for word.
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

cat > "$work/writer-notes.fodt" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="T1" style:family="text"><style:text-properties text:display="none"/></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>买受人张三丰<text:span text:style-name="T1">内部备注不打印</text:span>竞得第一号拍品。</text:p>
<text:p>成交价以确认书为准<text:note text:id="ftn1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>脚注正文不在正文中</text:p></text:note-body></text:note>，佣金另计。</text:p>
<text:p>auction&#xAD;eer</text:p>
<table:table table:name="T"><table:table-column table:number-columns-repeated="4"/>
<table:table-row><table:table-cell><text:p>号牌</text:p></table:table-cell><table:table-cell table:number-columns-spanned="2"><text:p>竞买人</text:p></table:table-cell><table:covered-table-cell/><table:table-cell><text:p>地址</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>八号</text:p></table:table-cell><table:table-cell><text:p>李四</text:p></table:table-cell><table:table-cell><text:p>公司</text:p></table:table-cell><table:table-cell><text:p>北京路1号</text:p></table:table-cell></table:table-row>
</table:table>
</office:text></office:body></office:document>
XML
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to rtf --outdir "$work" "$work/writer-notes.fodt" >/dev/null
cp "$work/writer-notes.rtf" .

cat > "$work/writer-structure.fodt" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:automatic-styles>
<style:style style:name="Cols" style:family="section"><style:section-properties><style:columns fo:column-count="2" fo:column-gap="0.5cm"/></style:section-properties></style:style>
</office:automatic-styles>
<office:body><office:text>
<text:p>详见<text:a xlink:type="simple" xlink:href="https://auction.example/lots">拍卖公告</text:a>，第<text:page-number text:select-page="current">1</text:page-number>页。</text:p>
<text:p>保证金<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>脚注一</text:p></text:note-body></text:note>佣金<text:note text:id="n2" text:note-class="endnote"><text:note-citation>i</text:note-citation><text:note-body><text:p>尾注一</text:p></text:note-body></text:note>税费<text:note text:id="n3" text:note-class="footnote"><text:note-citation>2</text:note-citation><text:note-body><text:p>脚注二</text:p></text:note-body></text:note>运费<text:note text:id="n4" text:note-class="endnote"><text:note-citation>ii</text:note-citation><text:note-body><text:p>尾注二</text:p></text:note-body></text:note>。</text:p>
<text:section text:style-name="Cols" text:name="S2"><text:p>分栏一节</text:p></text:section>
<text:p>表前</text:p>
<table:table table:name="T1"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>号牌</text:p></table:table-cell><table:table-cell><text:p>竞买人</text:p>
<table:table table:name="T2"><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>张三</text:p></table:table-cell><table:table-cell><text:p>北京</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>李四</text:p></table:table-cell><table:table-cell><text:p>上海</text:p></table:table-cell></table:table-row>
</table:table><text:p>共两人</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>八号</text:p></table:table-cell><table:table-cell><text:p>王五</text:p></table:table-cell></table:table-row>
</table:table>
<text:p>表后</text:p>
</office:text></office:body></office:document>
XML
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to rtf --outdir "$work" "$work/writer-structure.fodt" >/dev/null
cp "$work/writer-structure.rtf" .
mkdir "$work/txt"
soffice --headless -env:UserInstallation="file://$work/profile" --convert-to 'txt:Text (encoded):UTF8,LF' \
  --outdir "$work/txt" writer-structure.rtf >/dev/null
# Without the byte-order mark Writer puts first.
sed '1s/^\xEF\xBB\xBF//' "$work/txt/writer-structure.txt" > writer-structure.txt
