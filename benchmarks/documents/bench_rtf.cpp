// Reads crafted RTF files of the largest tables the reader takes, and of larger ones it refuses,
// and prints for each: whether it was taken, the time of the reading, of Qt's layout at an
// editor's width, and of the same after the document went the way an import takes into the
// editor (to the stored document and back). The target is about a second for each; the first
// line is the floor of a small table.
//
//   build/benchmarks/documents/bench_rtf

#include "richdoc.h"
#include "rtfreader.h"
#include "rtfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>

namespace {

// `rows` rows of `columns` empty cells; `wideFirstRow`: the first row has as many cells as a row
// may have and the others one, so Qt fills the grid with cells the file does not have.
QByteArray Table(int rows, int columns, bool wideFirstRow)
{
    QByteArray row = "\\trowd";
    for (int c = 1; c <= columns; ++c)
        row += "\\cellx" + QByteArray::number(c * 500);
    row += QByteArray("\\pard\\intbl\\cell").repeated(columns) + "\\row\n";
    QByteArray rtf = "{\\rtf1\\ansi ";
    if (wideFirstRow)
        rtf += "\\trowd" + QByteArray("\\pard\\intbl\\cell").repeated(Rtf::MaxRowCells) + "\\row\n";
    rtf += row.repeated(rows - (wideFirstRow ? 1 : 0));
    return rtf + "\\pard after\\par}";
}

double Lay(QTextDocument& doc)
{
    QElapsedTimer clock;
    clock.start();
    doc.setTextWidth(800);
    doc.documentLayout()->documentSize();
    return clock.nsecsElapsed() / 1e6;
}

void Measure(const char* what, const QByteArray& rtf)
{
    QElapsedTimer clock;
    clock.start();
    QTextDocument doc;
    QString error;
    const bool taken = Rtf::Read(rtf, doc, &error);
    const double read = clock.nsecsElapsed() / 1e6;
    if (!taken) {
        std::printf("%-34s %8.1f KB  refused after %7.1f ms (%s)\n", what, rtf.size() / 1024.0, read, qPrintable(error));
        return;
    }
    const double laid = Lay(doc);
    clock.restart();
    const bool checked = Rtf::Check(Rtf::Write(doc));
    const double saveCheck = clock.nsecsElapsed() / 1e6;
    clock.restart();
    QTextDocument editor;
    RichDocIO::ToTextDocument(RichDocIO::FromTextDocument(doc), editor);
    const double imported = clock.nsecsElapsed() / 1e6;
    const double editorLaid = Lay(editor);
    std::printf("%-34s %8.1f KB  read %7.1f ms, layout %7.1f ms; into the editor %7.1f ms, layout %7.1f ms; "
                "write and check %7.1f ms%s\n",
                what, rtf.size() / 1024.0, read, laid, imported, editorLaid, saveCheck, checked ? "" : " (refused)");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int limit = int(Rtf::MaxTableCells);
    std::printf("table cell limit %d\n", limit);
    Measure("floor: 10 x 10 cells", Table(10, 10, false));
    Measure("taken: one column", Table(limit, 1, false));
    Measure("taken: ten columns", Table(limit / 10, 10, false));
    Measure("taken: widest rows", Table(limit / Rtf::MaxRowCells, Rtf::MaxRowCells, false));
    Measure("taken: one wide row", Table(limit / Rtf::MaxRowCells, 1, true));
    Measure("refused: 780 x 256 cells", Table(780, Rtf::MaxRowCells, false));
    Measure("refused: 19,900 x 10 cells", Table(19900, 10, false));
    return 0;
}
