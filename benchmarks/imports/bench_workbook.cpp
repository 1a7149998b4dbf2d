// Reads damaged and crafted workbooks as an import would (the sheet list, then every sheet) and
// prints, per file, whether it was refused, the time and the peak resident memory of a process
// that did nothing else. The target is 1 s and 100 MB each; the first line is the floor of an
// empty process.
//
//   build/benchmarks/imports/bench_workbook

#include "handmadeworkbook.h"
#include "workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

using namespace HandMade;

namespace {

QByteArray Fixture(const char* name)
{
    QFile f(QStringLiteral(PM_IMPORT_FIXTURES "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes with the DIMENSIONS record of the sheet declaring `rows` rows and `cols` columns.
QByteArray Declaring(QByteArray file, quint32 rows, quint16 cols)
{
    const qsizetype at = file.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
    if (at >= 0) {
        qToLittleEndian<quint32>(rows, file.data() + at + 8);
        qToLittleEndian<quint16>(cols, file.data() + at + 14);
    }
    return file;
}

// 0 read, 1 refused.
int ReadAll(const QString& file)
{
    const Result<TWorkbook> book = TWorkbook::Open(file);
    if (!book)
        return 1;
    for (const QString& name : book->SheetNames())
        if (!book->Sheet(name))
            return 1;
    return 0;
}

// Reads the file in a process of its own, so the figures are the reader's alone.
void Measure(const char* what, const QString& file)
{
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0)
        _exit(file.isEmpty() ? 0 : ReadAll(file));
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const char* outcome = !WIFEXITED(status) ? "FAULT" : WEXITSTATUS(status) == 0 ? "read" : "refused";
    std::printf("%-44s %-8s %8.1f ms  peak %6.1f MB\n", what, outcome, ms, double(usage.ru_maxrss) / 1024.0);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    QList<QPair<const char*, QString>> cases;
    auto add = [&](const char* what, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::number(cases.size()) + QStringLiteral(".xls"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        cases.append({what, path});
    };
    {
        const QByteArray lots = Fixture("calc/lots.xls");
        add("lot workbook (LibreOffice)", lots);
        add("declaring 65536 x 256", Declaring(lots, 65536, 256));
        add("declaring 16 M rows", Declaring(lots, 0x01000000, 256));
        add("truncated to half", lots.left(lots.size() / 2));
        for (qsizetype at : {qsizetype(600), qsizetype(1100), qsizetype(2300), lots.size() - 900}) {
            QByteArray flipped = lots;
            flipped[at] = char(flipped.at(at) ^ 0x10);
            add("one bit flipped", flipped);
        }
        QByteArray scattered = NumberRecord(0, 255, 1);
        for (quint16 row = 1; row != 0; ++row)
            scattered += NumberRecord(row, 0, row);
        add("a cell on each of 65536 rows, one in col 256", HandMadeWorkbook(scattered));
        QByteArray many;
        for (int i = 0; i < 600000; ++i)
            many += NumberRecord(quint16(i / 200), quint16(i % 200), i);
        add("600 000 number cells (past the limit)", HandMadeWorkbook(many));
    }
    {
        // The workbook's own records in the shapes that once took minutes to read.
        QStringList words;
        for (int i = 0; i < 28000; ++i)
            words.append(QStringLiteral("拍品%1 lot description").arg(i));
        add("28 000 strings over 160 000 CONTINUEs", HandMadeWorkbook({}, SharedStrings(words, 4)));
        QStringList limit;
        for (int i = 0; i < WorkbookLimits::SharedStrings; ++i)
            limit.append(QStringLiteral("%1 bidder").arg(i, 8));
        add("1 M strings, 23 MB (the limit)", HandMadeWorkbook({}, SharedStrings(limit, 8224)));
        QStringList past(3000000, QStringLiteral("abcde"));
        add("3 M strings, 29 MB (past the limit)", HandMadeWorkbook({}, SharedStrings(past, 8224, false)));

        const QByteArray longFormat = Record(0x041E, Words({200, 8000}) + QByteArray(1, '\0') + QByteArray(8000, '0'));
        const QByteArray xf = Record(0x00E0, Words({0, 200}));
        QByteArray named = longFormat;
        for (int i = 0; i < WorkbookLimits::CellFormats; ++i)
            named += xf;
        add("8 000-char format, 65 536 XFs (the limit)", HandMadeWorkbook({}, named));
        QByteArray flood = longFormat;
        for (int i = 0; i < 3900000; ++i)
            flood += xf;
        add("8 000-char format, 3.9 M XFs (past the limit)", HandMadeWorkbook({}, flood));
        QByteArray formats;
        for (int i = 0; i < 3900; ++i)
            formats += Record(0x041E, Words({quint16(200 + i), 8000}) + QByteArray(1, '\0') + QByteArray(8000, 'y'))
                + Record(0x00E0, Words({0, quint16(200 + i)}));
        add("3 900 formats of 8 000 chars, each used", HandMadeWorkbook({}, formats));
        QByteArray sheets;
        for (int i = 0; i < 1000000; ++i)
            sheets += Record(0x0085, QByteArray(6, '\0') + QByteArray("\x01\x00T", 3));
        add("1 M sheet entries (past the limit)", HandMadeWorkbook({}, sheets));
    }
    Measure("empty process", QString());
    for (const auto& [what, path] : cases)
        Measure(what, path);
    return 0;
}
