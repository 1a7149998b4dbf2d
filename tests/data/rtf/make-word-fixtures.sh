#!/usr/bin/env bash
# Writes the RTF fixtures of constructs that a word processor we do not have writes: Microsoft
# Word's fields, SYMBOL fields and Symbol-font text, embedded objects, footnotes beside endnotes,
# section breaks and nested tables, and WPTools' fields whose result is marked optional. The bytes
# below are hand-written after the RTF 1.9.1 syntax and the shapes those programs write (Word's
# header and \rtlch\fcs1 ... \ltrch\fcs0 runs, \datafield in a hyperlink's instruction, the note
# inside its mark's group, the nested row's properties after its cells); each file says so in its
# {\*\generator} group. Never made with this program's own RTF writer: such a file could not find a
# fault in our reader.
#
# Only for making the committed files; the tests read those and need no word processor.
set -euo pipefail
cd "$(dirname "$0")"

# Word writes CRLF line ends.
crlf() { sed 's/$/\r/'; }

# Word's header, fonts 0 (Times New Roman), 3 (Symbol, \fcharset2), 13 (SimSun) and 14
# (Wingdings), with the document's note numbering in `$1`.
header() {
  cat <<'RTF'
{\rtf1\adeflang1025\ansi\ansicpg1252\uc1\adeff0\deff0\stshfdbch13\stshfloch0\stshfhich0\stshfbi0\deflang1033\deflangfe2052\themelang1033\themelangfe2052\themelangcs0{\fonttbl{\f0\fbidi \froman\fcharset0\fprq2{\*\panose 02020603050405020304}Times New Roman;}{\f3\fbidi \froman\fcharset2\fprq2{\*\panose 05050102010706020507}Symbol;}
{\f13\fbidi \fnil\fcharset134\fprq2{\*\panose 02010600030101010101}\'cb\'ce\'cc\'e5{\*\falt SimSun};}{\f14\fbidi \fnil\fcharset2\fprq2{\*\panose 05000000000000000000}Wingdings;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;}{\stylesheet{\ql \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 \snext0 \sqformat \spriority0 Normal;}
{\*\cs15 \additive \rtlch\fcs1 \af0 \ltrch\fcs0 \ul\cf2 \sbasedon10 \styrsid1 Hyperlink;}{\*\cs16 \additive \rtlch\fcs1 \af0 \ltrch\fcs0 \super \sbasedon10 \ssemihidden \styrsid1 footnote reference;}}
RTF
  printf '{\\*\\generator hand-written by make-word-fixtures.sh after Microsoft Word 14.0;}{\\info{\\author Tavorin}{\\operator Tavorin}}\n'
  printf '\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\\gutter0\\ltrsect \\widowctrl\\ftnbj\\aenddoc\\trackmoves0\\trackformatting1\\donotembedsysfont0\\relyonvml0\\donotembedlingdata1\\grfdocevents0\\validatexml0\\viewkind1\\viewscale100\\splytwnine\\ftnlytwnine\\htmautsp\\useltbaln\\alntblind\\lytcalctblwd\\lyttblrtgr\\lnbrkrule\\nobrkwrptbl\\snaptogridincell\\allowfieldendsel\\wrppunct\\asianbrkrule\\rsidroot1\\nouicompat %s{\\*\\wgrffmtfilter 2450}\\nofeaturethrottle1\\ilfomacatclnup0\n' "$1"
  cat <<'RTF'
{\*\ftnsep \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 \chftnsep
\par }}{\*\aftnsep \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 \chftnsep
\par }}\ltrpar \sectd \ltrsect\linex0\headery851\footery992\colsx425\endnhere\sectlinegrid312\sectspecifyl\sftnbj {\*\pnseclvl1\pnucrm\pnstart1\pnindent720\pnhang {\pntxta .}}
RTF
}

# The paragraph start Word writes before each body paragraph.
pard() {
  printf '\\pard\\plain \\ltrpar\\qj \\li0\\ri0\\nowidctlpar\\wrapdefault\\faauto\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs21\\alang1025 \\ltrch\\fcs0 \\kerning2\\fs21\\lang1033\\langfe2052\\loch\\f0\\hich\\af0\\dbch\\af13\\cgrid\\langnp1033\\langfenp2052 '
}

# Fields: a hyperlink as Word writes it, with the result unmarked and a \datafield in the
# instruction; the same as WPTools writes it, with the result marked optional (\*\fldrslt); a
# page number; SYMBOL fields with their result, with an empty result, and in Wingdings; Symbol
# text as bytes and as \u from U+F020 on.
{
  header '\fet0\ftnnar\aftnnrlc'
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Visit }{\field{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  HYPERLINK "https://auction.example/lots" }{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 {\*\datafield 
00d0c9ea79f9bace118c8200aa004ba90b0200000017000000}}}{\fldrslt {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs15\ul\cf2\insrsid1 our site}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  today.
\par }
RTF
  pard
  cat <<'RTF'
{\field{\*\fldinst{HYPERLINK "https://auction.example/terms"}}{\*\fldrslt{\ul\cf2 Terms of sale}}} and {\field{\*\fldinst{PAGE}}{\*\fldrslt{7}}} of {\field{\*\fldinst{NUMPAGES}}{\*\fldrslt{9}}}.\par
RTF
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Bullet }{\field\fldedit{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  SYMBOL 183 \\f "Symbol" \\s 10.5 }}{\fldrslt {\rtlch\fcs1 \af0 \ltrch\fcs0 \f3\fs21\insrsid1 \'b7}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 , empty }{\field{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  SYMBOL 97 \\f "Symbol" \\s 12 }}{\fldrslt }}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 , Wingdings }{\field{\*\fldinst {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  SYMBOL 74 \\f "Wingdings" \\s 10.5 }}{\fldrslt }}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 .
\par }
RTF
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Price }{\rtlch\fcs1 \af3 \ltrch\fcs0 \f3\insrsid1 \u-3913\'b7 a}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  }{\rtlch\fcs1 \af3 \ltrch\fcs0 \f3\insrsid1 \'b3}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  10 }{\rtlch\fcs1 \af3 \ltrch\fcs0 \f3\insrsid1 \'b4}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  10}{\rtlch\fcs1 \af0 \ltrch\fcs0 \dbch\af13\insrsid1 \loch\af0\hich\af0\dbch\f13 \'cd\'f2\'d4\'aa}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 .
\par }}
RTF
} | crlf > word-fields.rtf

# Embedded objects with their results: a worksheet shown as a PNG (with a WMF copy for older
# readers), an equation shown only as a WMF, a linked document shown as text; footnotes beside
# endnotes, each numbered on its own (Word's default: Arabic and lower-case Roman); a section
# break that ends its paragraph (no \par before it); a table nested in a cell.
{
  header '\fet2\ftnnar\aftnnrlc'
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Sheet: }{\object\objemb\objw1440\objh720{\*\objclass Excel.Sheet.8}{\*\objdata 01050000020000000d000000457863656c2e53686565742e38000000000000000000}{\result {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 {\*\shppict{\pict{\*\picprop\shplid1025{\sp{\sn shapeType}{\sv 75}}}\picscalex100\picscaley100\piccropl0\piccropr0\piccropt0\piccropb0\picw106\pich79\picwgoal60\pichgoal45\pngblip\bliptag1{\*\blipuid 0123456789abcdef0123456789abcdef}
89504e470d0a1a0a0000000d49484452000000040000000308020000003b9639910000000f4944415478da636060f88f84707100dd490bf58e8d1f080000000049454e44ae426082}}{\nonshppict{\pict\picscalex100\picscaley100\piccropl0\piccropr0\piccropt0\piccropb0\picw106\pich79\picwgoal60\pichgoal45\wmetafile8\bliptag1 010009000003}}}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 ; equation: }{\object\objemb\objw600\objh300{\*\objclass Equation.3}{\*\objdata 01050000020000000b0000004571756174696f6e2e3300}{\result {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 {\pict\picscalex100\picscaley100\piccropl0\piccropr0\piccropt0\piccropb0\picw423\pich212\picwgoal240\pichgoal120\wmetafile8\bliptag2 0100090000036e00000000004500000000000400}}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 ; linked: }{\object\objlink\objupdate\rsltmerge\rslttxt\objw2000\objh300{\*\objclass Word.Document.8}{\*\objdata 0105000002000000}{\result {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 lot list}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 .
\par }
RTF
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Deposit}{\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn {\footnote \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs18\alang1025 \ltrch\fcs0 \kerning2\fs18\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn }{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  Refunded after the sale.}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  fee}{\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn {\footnote\ftnalt \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs18\alang1025 \ltrch\fcs0 \kerning2\fs18\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn }{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  Five per cent.}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  tax}{\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn {\footnote \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs18\alang1025 \ltrch\fcs0 \kerning2\fs18\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn }{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  Included.}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  freight}{\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn {\footnote\ftnalt \ltrpar \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs18\alang1025 \ltrch\fcs0 \kerning2\fs18\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \cs16\super\insrsid1 \chftn }{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1  By the buyer.}}}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 .
\par }
RTF
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 First section}{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 \sect }\sectd \ltrsect\linex0\headery851\footery992\colsx425\endnhere\sectlinegrid312\sectspecifyl\sftnbj \pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\wrapdefault\faauto\rin0\lin0\itap0 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Second section
\par }
RTF
  cat <<'RTF'
\trowd \irow0\irowband0\lastrow \ltrrow\ts11\trgaph108\trleft-108\trbrdrt\brdrs\brdrw10 \trbrdrl\brdrs\brdrw10 \trbrdrb\brdrs\brdrw10 \trbrdrr\brdrs\brdrw10 \trftsWidth1\trftsWidthB3\trautofit1\tblrsid1\tbllkhdrrows\tbllklastrow\tbllkhdrcols\tbllklastcol\tblind0\tblindtype3 \clvertalt\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 \clbrdrr\brdrs\brdrw10 \cltxlrtb\clftsWidth3\clwWidth2000\clshdrawnil \cellx1892\clvertalt\clbrdrt\brdrs\brdrw10 \clbrdrl\brdrs\brdrw10 \clbrdrb\brdrs\brdrw10 \clbrdrr\brdrs\brdrw10 \cltxlrtb\clftsWidth3\clwWidth4000\clshdrawnil \cellx5892\pard\plain \ltrpar\qj \li0\ri0\nowidctlpar\intbl\wrapdefault\faauto\rin0\lin0\itap1 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Lot 8\cell Bidders
\par }\pard \ltrpar\qj \li0\ri0\nowidctlpar\intbl\wrapdefault\faauto\rin0\lin0\itap2 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Zhang San\nestcell Beijing\nestcell }\pard\plain \ltrpar\ql \li0\ri0\widctlpar\intbl\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap2 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 
{\*\nesttableprops\trowd \irow0\irowband0\ltrrow\ts11\trgaph108\trleft-5\trftsWidth1\trftsWidthB3\trautofit1\tblrsid2\tblind103\tblindtype3 \clvertalt\cltxlrtb\clftsWidth3\clwWidth1800\clshdrawnil \cellx1795\clvertalt\cltxlrtb\clftsWidth3\clwWidth1800\clshdrawnil \cellx3595\nestrow}{\nonesttables
\par }}\pard \ltrpar\qj \li0\ri0\nowidctlpar\intbl\wrapdefault\faauto\rin0\lin0\itap2 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Li Si\nestcell Shanghai\nestcell }\pard\plain \ltrpar\ql \li0\ri0\widctlpar\intbl\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0\itap2 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 
{\*\nesttableprops\trowd \irow1\irowband1\lastrow \ltrrow\ts11\trgaph108\trleft-5\trftsWidth1\trftsWidthB3\trautofit1\tblrsid2\tblind103\tblindtype3 \clvertalt\cltxlrtb\clftsWidth3\clwWidth1800\clshdrawnil \cellx1795\clvertalt\cltxlrtb\clftsWidth3\clwWidth1800\clshdrawnil \cellx3595\nestrow}{\nonesttables
\par }}\pard \ltrpar\qj \li0\ri0\nowidctlpar\intbl\wrapdefault\faauto\rin0\lin0\itap1 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 Two bidders\cell }\pard\plain \ltrpar\ql \li0\ri0\widctlpar\intbl\wrapdefault\aspalpha\aspnum\faauto\adjustright\rin0\lin0 \rtlch\fcs1 \af0\afs21\alang1025 \ltrch\fcs0 \kerning2\fs21\lang1033\langfe2052\loch\f0\hich\af0\dbch\af13\cgrid\langnp1033\langfenp2052 {\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 \trowd \irow0\irowband0\lastrow \ltrrow\ts11\trgaph108\trleft-108\trftsWidth1\trftsWidthB3\trautofit1\tblrsid1\tblind0\tblindtype3 \clvertalt\cltxlrtb\clftsWidth3\clwWidth2000\clshdrawnil \cellx1892\clvertalt\cltxlrtb\clftsWidth3\clwWidth4000\clshdrawnil \cellx5892\row }
RTF
  pard
  cat <<'RTF'
{\rtlch\fcs1 \af0 \ltrch\fcs0 \insrsid1 After the table.
\par }}
RTF
} | crlf > word-objects.rtf

# What LibreOffice Writer reads from the file of objects, notes, sections and tables, all of which it
# reads (it recomputes fields and keeps Symbol bytes as they are, so the other file has none):
# the reader must give the same text word for word.
if command -v soffice >/dev/null; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  soffice --headless -env:UserInstallation="file://$work/profile" --convert-to 'txt:Text (encoded):UTF8,LF' \
    --outdir "$work" word-objects.rtf >/dev/null
  sed '1s/^\xEF\xBB\xBF//' "$work/word-objects.txt" > word-objects.txt
fi
