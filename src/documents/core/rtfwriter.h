#pragma once
// RTF out of a rich-text document, for "另存为.." and "导出为Doc": text with its fonts, sizes,
// colours, bold, italic and underline; paragraphs with alignment, indents, line spacing and page
// breaks; tables with merged cells; pictures as PNG. Characters outside ASCII go out as \u with
// a "?" for readers that cannot take them, so the file is plain 7-bit text.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace Rtf {

QByteArray Write(const QTextDocument& doc);
// Writes atomically; false with the reason when the file cannot be written, or when Read would
// refuse what was written (beyond its limits), in which case no file is written.
bool SaveFile(const QString& fileName, const QTextDocument& doc, QString* error = nullptr);

} // namespace Rtf
