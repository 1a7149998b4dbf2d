#pragma once
// Limits a document's HTML must keep before anything lays it out. Qt's text layout recurses per
// nested frame and doubles its work with each nested table, breaks an unbroken word in time
// that grows with the square of its length, and loads any picture it is pointed to from the
// file system. So the HTML text is checked here with a small tokenizer, never by letting a
// QTextDocument parse or lay it out first.

#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringView>

namespace RichDocLimits {
// Open block elements (table, tr, td, div, p, ul, li, blockquote, ...) inside one another.
constexpr int MaxNesting = 16;
// content.html, uncompressed.
constexpr qint64 MaxContentBytes = 4LL * 1024 * 1024;
// Characters of one word: a run without a blank, a line or paragraph end, a cell's edge or any
// other place where a line may break.
constexpr int MaxWordLength = 10000;
} // namespace RichDocLimits

// Empty when no word of `text` (see MaxWordLength) is longer than MaxWordLength.
QString RichDocWordProblem(QStringView text);

// Whether a picture of `size`, decoding to `format` (Format_Invalid: not known), is larger decoded
// than Qt's allocation limit (QImageReader::allocationLimit), beyond which Qt refuses to decode
// it and says no more than that it could not.
bool PictureOverDecodeLimit(QSize size, QImage::Format format);

// Empty when `html` keeps within the limits and every picture, background and style sheet it
// refers to is one of `entries` (the pictures of its own archive); otherwise which limit it breaks.
QString RichDocHtmlProblem(QStringView html, const QSet<QString>& entries);
