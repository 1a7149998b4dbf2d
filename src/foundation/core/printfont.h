#pragma once
// Text that goes to paper (a printer, a PDF, the preview of either) is drawn unshaped: every
// character with the glyph its code has in the font. Shaped, the CJK faces that 宋体 and 黑体
// stand for (Noto Serif/Sans CJK) draw the digits of a run with Latin letters ("HD2026019-001",
// "L01") with alternate glyphs that no character maps to, and the PDF writer can only name a
// glyph by a character that maps to it: the PDF's text read "HD -" and "L", so a search, a copy
// or a check of the printout found no code. Unshaped, such digits keep the face's regular
// spacing and there is no kerning or ligature; at printing sizes that is not seen. Screens keep
// their shaping: this is only for what is printed.

#include <QFont>

class QTextDocument;

// `font` as paper wants it: its own style strategy with shaping off.
QFont PrintFont(QFont font);

// Every text of `doc` for paper: its default font and the format of each run and paragraph
// (a run whose format names a whole font does not take the default's strategy). For a copy made
// to be printed, never for a document that is edited or stored.
void UsePrintFonts(QTextDocument& doc);
