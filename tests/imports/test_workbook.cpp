// Workbooks read as the imports see them, on workbooks written by other programs: sheets by
// name, captions, skipped empty rows, and cells as text with the column types they give; formula
// results; damaged and crafted files refused or read without running away.
#include "handmadeworkbook.h"
#include "workbook.h"

#include <QtTest>

using namespace HandMade;

namespace {
QString Fixture(const QString& name) { return QStringLiteral(PM_IMPORT_FIXTURES "/") + name; }

QByteArray ReadFixture(const QString& name)
{
    QFile f(Fixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every sheet of the bytes read, as an import would; false when the file or a sheet is refused.
bool ReadsWhole(const QByteArray& bytes)
{
    const Result<TWorkbook> book = TWorkbook::FromBytes(bytes);
    if (!book)
        return false;
    for (const QString& name : book->SheetNames())
        if (!book->Sheet(name))
            return false;
    return true;
}
}

class TestWorkbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void partySheet()
    {
        const Result<TWorkbook> book = TWorkbook::Open(Fixture("consignors.xls"));
        QVERIFY2(book, qPrintable(book.error()));
        QCOMPARE(book->SheetNames(), QStringList{QStringLiteral("委托人")});
        const Result<TSheet> sheet = book->Sheet(QStringLiteral("委托人$"));
        QVERIFY2(sheet, qPrintable(sheet.error()));
        QCOMPARE(sheet->columns.size(), 13);
        QCOMPARE(sheet->FieldExists(QStringLiteral("网站")), 7);
        // The bordered blank rows below the table are not rows.
        QCOMPARE(sheet->rows.size(), 4);
        const int postCode = sheet->FieldExists(QStringLiteral("邮政编码"));
        QCOMPARE(sheet->Cell(0, postCode), QStringLiteral("100080"));
        QCOMPARE(sheet->Cell(0, sheet->FieldExists(QStringLiteral("手机号码"))), QStringLiteral("13800001111"));
        QCOMPARE(sheet->Cell(0, sheet->FieldExists(QStringLiteral("身份证号"))), QStringLiteral("110101199001011234"));
        QCOMPARE(sheet->Cell(1, 1), QStringLiteral("O'Brien"));
        QCOMPARE(sheet->Cell(1, 99), QString());
        QVERIFY(!book->Sheet(QStringLiteral("竞买人")));
    }

    void emptyCaptionAndTypes()
    {
        const Result<TWorkbook> book = TWorkbook::Open(Fixture("paddles.xls"));
        QVERIFY2(book, qPrintable(book.error()));
        const TSheet sheet = book->Sheet(QStringLiteral("号牌")).value();
        QCOMPARE(sheet.columns, (QStringList{QStringLiteral("广告牌编码"), QStringLiteral("备注"), QStringLiteral("F3")}));
        // The row with only a note is a row; its number cell is empty.
        QCOMPARE(sheet.rows.size(), 6);
        QCOMPARE(sheet.Cell(3, 0), QString());
        QCOMPARE(sheet.Cell(4, 0), QStringLiteral("12.5"));
        QCOMPARE(sheet.ColumnType(0), TColumnType::Text);   // numbers and a text

        const TSheet lots = TWorkbook::Open(Fixture("lots.xls"))->Sheet(QStringLiteral("拍品")).value();
        QCOMPARE(lots.ColumnType(lots.FieldExists(QStringLiteral("重量"))), TColumnType::Number);
        QCOMPARE(lots.ColumnType(lots.FieldExists(QStringLiteral("入库日期"))), TColumnType::Date);
        QCOMPARE(lots.ColumnType(lots.FieldExists(QStringLiteral("尺寸"))), TColumnType::Text);
        QCOMPARE(lots.ColumnType(lots.FieldExists(QStringLiteral("作者"))), TColumnType::Text);
        QCOMPARE(lots.Cell(0, lots.FieldExists(QStringLiteral("入库日期"))), QStringLiteral("2026-03-05"));
        QCOMPARE(lots.Cell(0, lots.FieldExists(QStringLiteral("重量"))), QStringLiteral("1.25"));
        QCOMPARE(lots.Cell(1, lots.FieldExists(QStringLiteral("尺寸"))), QStringLiteral("45"));
    }

    // Saved by LibreOffice Calc from calc/lots.fods: what the workbook shows is what is read.
    void spreadsheetProgramWorkbook()
    {
        const Result<TWorkbook> book = TWorkbook::Open(Fixture("calc/lots.xls"));
        QVERIFY2(book, qPrintable(book.error()));
        const Result<TSheet> sheet = book->Sheet(QStringLiteral("拍品"));
        QVERIFY2(sheet, qPrintable(sheet.error()));
        // A caption keeps its trailing blank.
        QCOMPARE(sheet->FieldExists(QStringLiteral("保留价 ")), 10);
        QCOMPARE(sheet->FieldExists(QStringLiteral("保留价")), -1);
        // Blank rows are left out, and every row keeps its number on the sheet.
        QCOMPARE(sheet->sheetRows, (QList<int>{2, 3, 5, 6, 9}));
        QCOMPARE(sheet->SheetRow(2), 5);

        struct Expected { int row; int col; const char* text; TCellType type; };
        const Expected cells[] = {
            {0, 0, "C1", TCellType::Text},           // ="C"&"1"
            {1, 0, "C2", TCellType::Text},           // ="C"&(1+1)
            {0, 9, "5000", TCellType::Number},       // =H2*0.1
            {1, 12, "1.5", TCellType::Number},       // =0.5*3
            {1, 9, "0.15", TCellType::Number},       // =H3*0.1, 0.15000000000000002 in binary
            {0, 7, "50000", TCellType::Number},      // shown as 50,000
            {4, 7, "12000", TCellType::Number},      // =1000*12 shown as 12,000
            {0, 5, "2", TCellType::Text},            // a number stored as text
            {4, 5, " 3 ", TCellType::Text},
            {0, 11, "2026-03-05", TCellType::Date},  // shown as 2026年3月5日
            {1, 11, "2025-12-31", TCellType::Date},  // =DATE(2025;12;31), shown the same way
            {1, 2, "", TCellType::Empty},            // =""
            {1, 10, "", TCellType::Empty},           // an empty text
            {2, 10, "#DIV/0!", TCellType::Error},    // =1/0
        };
        for (const Expected& e : cells) {
            QCOMPARE(sheet->Cell(e.row, e.col), QString::fromUtf8(e.text));
            QCOMPARE(sheet->CellType(e.row, e.col), e.type);
        }
        QCOMPARE(sheet->ColumnType(11), TColumnType::Date);
        QCOMPARE(sheet->ColumnType(7), TColumnType::Number);
    }

    // Records and containers as other programs write them (biff/, written by
    // make_biff_workbooks.py): each reads as the spreadsheet shows it, nothing left out.
    void otherWritersWorkbooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("sheetRows");
        const QStringList bidder{QStringLiteral("竞买人名称"), QStringLiteral("竞价号牌")};
        const QList<QStringList> oneBidder{{QStringLiteral("李四"), QStringLiteral("101")}};
        // A row made only of formula cells numbered as in the older formats, among usual ones.
        QTest::newRow("formulas under the older record number")
            << "biff/formula-0406.xls" << QStringLiteral("拍品")
            << QStringList{QStringLiteral("拍品编号"), QStringLiteral("数量"), QStringLiteral("起拍价")}
            << QList<QStringList>{{"A1", "3", "2.5"}, {"A2", "1", "8"}} << QList<int>{2, 3};
        // Wide and narrow characters whose options byte stands alone in a CONTINUE record.
        QTest::newRow("shared string's options byte alone in a continuation")
            << "biff/sst-flags-only-continue.xls" << QStringLiteral("竞买人") << bidder
            << QList<QStringList>{{QStringLiteral("青花瓷瓶"), "101"}, {"lot seven", "102"},
                                  {QStringLiteral("天津文物公司"), "103"}}
            << QList<int>{2, 3, 4};
        // Empty texts with no options byte: empty cells, and a row of only those a blank row.
        QTest::newRow("empty labels without an options byte")
            << "biff/empty-labels.xls" << QStringLiteral("号牌")
            << QStringList{QStringLiteral("广告牌编码"), QStringLiteral("备注"), QStringLiteral("竞买人名称")}
            << QList<QStringList>{{"101", "", QStringLiteral("李四")}, {"102", QStringLiteral("预留"), ""}, {"103", "", ""}}
            << QList<int>{2, 3, 5};
        // Compound-file names are case-blind; Excel 97 records may stand in a "Book" stream, and
        // beside an Excel 95 copy the Excel 97 one is read.
        for (const char* stream : {"WORKBOOK", "WorkBook", "BOOK", "Book", "both"})
            QTest::addRow("stream %s", stream) << QStringLiteral("biff/stream-%1.xls").arg(QLatin1String(stream))
                                               << QStringLiteral("竞买人") << bidder << oneBidder << QList<int>{2};
    }
    void otherWritersWorkbooks()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheetName);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, sheetRows);
        const Result<TWorkbook> book = TWorkbook::Open(Fixture(file));
        QVERIFY2(book, qPrintable(book.error()));
        QCOMPARE(book->SheetNames(), QStringList{sheetName});
        const Result<TSheet> sheet = book->Sheet(sheetName);
        QVERIFY2(sheet, qPrintable(sheet.error()));
        QCOMPARE(sheet->columns, columns);
        QCOMPARE(sheet->rows, rows);
        QCOMPARE(sheet->sheetRows, sheetRows);
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < columns.size(); ++c)
                QCOMPARE(sheet->CellType(int(r), int(c)) == TCellType::Empty, rows.at(r).at(c).isEmpty());
    }

    // Workbooks that are refused: each with the message that tells the user what to do.
    void refusedByKind_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString passworded = QStringLiteral("工作簿设有密码，请在 Excel 中取消密码后再导入！");
        QTest::newRow("Excel 95") << ReadFixture("biff/excel95.xls") << MsgXlsxRefused;
        QTest::newRow("Excel 95 with a password") << ReadFixture("biff/excel95-encrypted.xls") << passworded;
        // Excel 97 records behind a password (the header of each record stays readable).
        const QByteArray filePass = Record(0x002F, Words({1, 1, 1}) + QByteArray(48, '\x5A'));
        QTest::newRow("Excel 97 with a password") << HandMadeWorkbook(NumberRecord(0, 0, 1), filePass) << passworded;
        QTest::newRow("a compound file holding no workbook")
            << CompoundFile(QByteArray(600, 'x'), "WordDocument") << QStringLiteral("不是有效的 Excel 97-2003 工作簿");
    }
    void refusedByKind()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QVERIFY(!bytes.isEmpty());
        const Result<TWorkbook> book = TWorkbook::FromBytes(bytes);
        QVERIFY(!book);
        QCOMPARE(book.error(), error);
    }

    // Durations: the unit in brackets counts past the day or the hour, as the spreadsheet that
    // saved calc/times.xls shows them; a time of day keeps its form.
    void elapsedTimes()
    {
        const Result<TWorkbook> book = TWorkbook::Open(Fixture("calc/times.xls"));
        QVERIFY2(book, qPrintable(book.error()));
        const Result<TSheet> sheet = book->Sheet(QStringLiteral("时长"));
        QVERIFY2(sheet, qPrintable(sheet.error()));
        const QList<QStringList> shown{
            // [h]:mm, [hh], [mm]:ss, [s], [h]"小时"mm\分ss\秒, hh:mm
            {"36:00", "295", "72:00", "90", QStringLiteral("66小时00分01秒"), "12:00:00"},
            {"0:00", "03", "01:00", "259200", QStringLiteral("12小时00分00秒"), "18:00:00"},
        };
        QCOMPARE(sheet->rows, shown);
    }

    // The same for codes a workbook may hold beside those: the built-in one, decimals of
    // seconds, sections, colours and locales, and values no duration shows.
    void elapsedTimeCodes_data()
    {
        QTest::addColumn<int>("formatId");
        QTest::addColumn<QString>("code");     // written into the workbook when not empty
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("built-in [h]:mm:ss") << 46 << QString() << 2.25 << "54:00:00";
        QTest::newRow("hundredths of seconds") << 200 << "[h]:mm:ss.00" << 1.5 + 1.234 / 86400 << "36:00:01.23";
        QTest::newRow("tenths after elapsed seconds") << 200 << "[s].0" << 90.26 / 86400 << "90.3";
        QTest::newRow("sections and colours") << 200 << "[Red][h]:mm;[Blue]-[h]:mm" << 1.5 << "36:00";
        QTest::newRow("locale and quoted text") << 200 << "[$-804][hh]\"时\"mm\"分\"" << 1.75 << QStringLiteral("42时00分");
        QTest::newRow("upper-case units") << 200 << "[MM]:SS" << 1.0 << "1440:00";
        QTest::newRow("negative, as a number") << 200 << "[h]:mm" << -0.5 << "-0.5";
        QTest::newRow("past the last date, as a number") << 200 << "[h]:mm" << 3e6 << "3000000";
        QTest::newRow("a time of day stays one") << 200 << "h:mm" << 1.5 << "12:00:00";
        // The brackets only in the section for negatives, and an escape standing last.
        QTest::newRow("no time in the section shown") << 200 << "0.00;-[h]" << 1.5 << "1.5";
        QTest::newRow("escape at the end") << 200 << "[h]\\" << 1.5 << "36";
    }
    void elapsedTimeCodes()
    {
        QFETCH(int, formatId);
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, text);
        QByteArray globals;
        if (!code.isEmpty()) {
            QByteArray chars(reinterpret_cast<const char*>(code.utf16()), code.size() * 2);
            globals += Record(0x041E, Words({quint16(formatId), quint16(code.size())}) + QByteArray(1, '\x01') + chars);
        }
        globals += Record(0x00E0, Words({0, quint16(formatId), 0, 0, 0, 0, 0, 0, 0, 0}));
        const Result<TWorkbook> book = TWorkbook::FromBytes(HandMadeWorkbook(NumberRecord(1, 0, value), globals));
        QVERIFY2(book, qPrintable(book.error()));
        const TSheet sheet = book->Sheet("S").value();
        QCOMPARE(sheet.Cell(0, 0), text);
    }

    // Damaged and crafted files: each is refused with a message or read to the end; none may
    // crash, hang or fill memory (the fuzz target covers the rest of the space).
    void damagedFiles()
    {
        const QByteArray good = ReadFixture("calc/registrations.xls");
        QVERIFY(ReadsWhole(good));
        for (qsizetype cut : {qsizetype(0), qsizetype(100), good.size() / 2, good.size() - 1})
            QVERIFY(!ReadsWhole(good.left(cut)) || cut == good.size() - 1);
        // A flipped bit anywhere: refused or read, never a fault.
        for (qsizetype at = 0; at < good.size(); at += 7) {
            QByteArray flipped = good;
            flipped[at] = char(flipped.at(at) ^ (1 << (at % 8)));
            ReadsWhole(flipped);
        }
        // A record running past the end of its stream.
        QVERIFY(!ReadsWhole(HandMadeWorkbook(Record(0x0203, Words({1, 0, 0})).left(6))));
        QVERIFY(!ReadsWhole("not a workbook"));
    }

    void declaredAndScatteredSizes()
    {
        // The size a sheet declares is not what is read: 16 M rows and 256 columns declared,
        // two cells held.
        QByteArray dims(14, '\0');
        qToLittleEndian<quint32>(0x01000000u, dims.data() + 4);
        qToLittleEndian<quint16>(256, dims.data() + 10);
        const QByteArray declared = HandMadeWorkbook(Record(0x0200, dims) + NumberRecord(0, 0, 1) + NumberRecord(1, 0, 7));
        const TSheet sheet = TWorkbook::FromBytes(declared)->Sheet("S").value();
        QCOMPARE(sheet.columns, QStringList{"1"});
        QCOMPARE(sheet.rows, QList<QStringList>{QStringList{"7"}});

        // One cell on every row, one of them in the last column: a table of 16 M cells that no
        // import sheet is, refused before it is built.
        QByteArray scattered = NumberRecord(0, 255, 1);
        for (quint16 row = 1; row != 0; ++row)
            scattered += NumberRecord(row, 0, row);
        const Result<TSheet> huge = TWorkbook::FromBytes(HandMadeWorkbook(scattered))->Sheet("S");
        QVERIFY(!huge);
        QVERIFY(huge.error().contains(QStringLiteral("单元格过多")));

        // A shared-string table declaring four thousand million strings and holding one, and a
        // cell naming a string it lacks.
        const QByteArray sst = Record(0x00FC, Words({1, 0, 0xFFFF, 0xFFFF}) + QByteArray("\x01\x00\x00x", 4));
        const QByteArray labels = Record(0x00FD, Words({0, 0, 0, 0, 0})) + Record(0x00FD, Words({1, 0, 0, 9, 0}))
            + Record(0x00FD, Words({1, 1, 0, 0, 0}));
        const TSheet strings = TWorkbook::FromBytes(HandMadeWorkbook(labels, sst))->Sheet("S").value();
        QCOMPARE(strings.columns, (QStringList{"x", "F2"}));
        QCOMPARE(strings.rows, QList<QStringList>{(QStringList{"", "x"})});
    }

    // A shared-string table split over many CONTINUE records, the way Excel writes long tables:
    // a string whose characters run into the next record goes on there after an options byte of
    // its own, which may change the characters' width; headers meet a boundary too.
    void sharedStringsAcrossContinues_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("switchWidth");
        QTest::newRow("records as Excel cuts them") << 8224 << false;
        QTest::newRow("every few bytes, same width") << 7 << false;
        QTest::newRow("every few bytes, width changing") << 5 << true;
        QTest::newRow("odd cuts, width changing") << 37 << true;
    }
    void sharedStringsAcrossContinues()
    {
        QFETCH(int, chunk);
        QFETCH(bool, switchWidth);
        QStringList strings{QStringLiteral("名称")};
        for (int i = 0; i < 3000; ++i) {
            switch (i % 5) {
            case 0: strings.append(QString()); break;
            case 1: strings.append(QStringLiteral("lot %1").arg(i)); break;
            case 2: strings.append(QStringLiteral("拍品%1号，清代瓷器").arg(i)); break;
            case 3: strings.append(QString(300 + i % 97, QChar(u'a' + i % 26)) + QStringLiteral("é")); break;
            default: strings.append(QStringLiteral("混合 mixed %1 文字").arg(i).repeated(i % 13 + 1)); break;
            }
        }
        QByteArray cells = LabelSstRecord(0, 0, 0) + NumberRecord(0, 1, 0);
        for (int i = 1; i < strings.size(); ++i)
            cells += LabelSstRecord(quint16(i), 0, quint32(i)) + NumberRecord(quint16(i), 1, i);
        const QByteArray sst = SharedStrings(strings, chunk, switchWidth);
        QVERIFY(sst.count(QByteArray("\x3c\x00", 2)) > (chunk < 100 ? 10000 : 30));
        const Result<TWorkbook> book = TWorkbook::FromBytes(HandMadeWorkbook(cells, sst));
        QVERIFY2(book, qPrintable(book.error()));
        const Result<TSheet> sheet = book->Sheet("S");
        QVERIFY2(sheet, qPrintable(sheet.error()));
        QCOMPARE(sheet->columns.first(), strings.first());
        QCOMPARE(sheet->rows.size(), strings.size() - 1);
        for (int i = 1; i < strings.size(); ++i)
            QCOMPARE(sheet->Cell(i - 1, 0), strings.at(i));
    }

    // The workbook's own records are counted: past each limit the workbook is refused with
    // what it holds too much of, at the limit it is read.
    void globalsCounted_data()
    {
        QTest::addColumn<QByteArray>("globals");
        QTest::addColumn<QString>("error");
        auto repeated = [](const QByteArray& record, int times) {
            QByteArray all;
            all.reserve(record.size() * times);
            for (int i = 0; i < times; ++i)
                all += record;
            return all;
        };
        const QByteArray xf = Record(0x00E0, Words({0, 14, 0, 0, 0, 0, 0, 0, 0, 0}));
        const QByteArray format = Record(0x041E, Words({200, 4}) + QByteArray("\x00yyyy", 5));
        // Sheets beside the workbook's own "S"; charts, so none of them is read.
        const QByteArray sheet = Record(0x0085, QByteArray(5, '\0') + QByteArray("\x02\x01\x00T", 4));
        const QString tooMany = QStringLiteral("工作簿的%1过多（超过 %2 个），不是导入用的工作簿");
        QTest::newRow("cell formats at the limit") << repeated(xf, WorkbookLimits::CellFormats) << QString();
        QTest::newRow("cell formats past it") << repeated(xf, WorkbookLimits::CellFormats + 1)
                                              << tooMany.arg("单元格格式").arg(WorkbookLimits::CellFormats);
        QTest::newRow("number formats at the limit") << repeated(format, WorkbookLimits::NumberFormats) << QString();
        QTest::newRow("number formats past it") << repeated(format, WorkbookLimits::NumberFormats + 1)
                                                << tooMany.arg("数字格式").arg(WorkbookLimits::NumberFormats);
        QTest::newRow("sheets at the limit") << repeated(sheet, WorkbookLimits::Sheets - 1) << QString();
        QTest::newRow("sheets past it") << repeated(sheet, WorkbookLimits::Sheets)
                                        << tooMany.arg("工作表").arg(WorkbookLimits::Sheets);
        QStringList strings(WorkbookLimits::SharedStrings, QString());
        QTest::newRow("shared strings at the limit") << SharedStrings(strings, 8224) << QString();
        strings.append(QString());
        QTest::newRow("shared strings past it") << SharedStrings(strings, 8224)
                                                << tooMany.arg("共享字符串").arg(WorkbookLimits::SharedStrings);
    }
    void globalsCounted()
    {
        QFETCH(QByteArray, globals);
        QFETCH(QString, error);
        const Result<TWorkbook> book = TWorkbook::FromBytes(HandMadeWorkbook(NumberRecord(0, 0, 1), globals));
        if (error.isEmpty()) {
            QVERIFY2(book, qPrintable(book.error()));
            QCOMPARE(book->SheetNames(), QStringList{"S"});
            QVERIFY(book->Sheet("S"));
        } else {
            QVERIFY(!book);
            QCOMPARE(book.error(), error);
        }
    }

    // Cells holding an empty text, as pasting "" results as values leaves them and other programs
    // write them: empty cells, and a row of only those is a blank row.
    void emptyTexts()
    {
        const QByteArray sst = Record(0x00FC, Words({2, 0, 2, 0}) + QByteArray("\x00\x00\x00\x01\x00\x00" "a", 7));
        const QByteArray emptyLabel = Record(0x0204, Words({1, 1, 0, 0}) + QByteArray(1, '\0'));
        const QByteArray cells = Record(0x00FD, Words({0, 0, 0, 1, 0})) + Record(0x00FD, Words({1, 0, 0, 0, 0}))
            + emptyLabel + NumberRecord(2, 0, 5);
        const Result<TWorkbook> book = TWorkbook::FromBytes(HandMadeWorkbook(cells, sst));
        QVERIFY2(book, qPrintable(book.error()));
        const TSheet sheet = book->Sheet("S").value();
        QCOMPARE(sheet.columns, (QStringList{"a", "F2"}));
        QCOMPARE(sheet.rows, QList<QStringList>{(QStringList{"5", ""})});
        QCOMPARE(sheet.sheetRows, QList<int>{3});
        QCOMPARE(sheet.CellType(0, 1), TCellType::Empty);
    }

    // Saved by LibreOffice Calc from calc/sheetnames.fods: sheets "HK", "HK$" and "USD$". A "$"
    // that belongs to the sheet's name is never dropped; the table-name ending is dropped only
    // when no sheet carries the name as asked.
    void sheetNamesEndingInDollar_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("sheet");   // empty: refused
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("plain name") << "HK" << "HK" << QStringList{"101"};
        QTest::newRow("own $ beside a plain twin") << "HK$" << "HK$" << QStringList{"201", "202"};
        QTest::newRow("own $ alone") << "USD$" << "USD$" << QStringList{"301"};
        QTest::newRow("table-name ending on an own $") << "USD$$" << "USD$" << QStringList{"301"};
        QTest::newRow("table-name ending on the twin") << "HK$$" << "HK$" << QStringList{"201", "202"};
        QTest::newRow("$ is not optional") << "USD" << "" << QStringList{};
        QTest::newRow("only one $ is dropped") << "HK$$$" << "" << QStringList{};
    }
    void sheetNamesEndingInDollar()
    {
        QFETCH(QString, asked);
        QFETCH(QString, sheet);
        QFETCH(QStringList, codes);
        const Result<TWorkbook> book = TWorkbook::Open(Fixture("calc/sheetnames.xls"));
        QVERIFY2(book, qPrintable(book.error()));
        QCOMPARE(book->SheetNames(), (QStringList{"HK", "HK$", "USD$"}));
        const Result<TSheet> read = book->Sheet(asked);
        if (sheet.isEmpty()) {
            QVERIFY(!read);
            QVERIFY2(read.error().startsWith(QStringLiteral("找不到工作表")), qPrintable(read.error()));
            return;
        }
        QVERIFY2(read, qPrintable(read.error()));
        QCOMPARE(read->name, sheet);
        QStringList got;
        for (int r = 0; r < read->rows.size(); ++r) {
            QCOMPARE(read->Cell(r, 1), sheet);
            got.append(read->Cell(r, 0));
        }
        QCOMPARE(got, codes);
    }

    void findFieldIgnoresCase()
    {
        TSheet sheet;
        sheet.columns = {QStringLiteral("ResCode"), QStringLiteral("Weight"), QStringLiteral("拍品编号")};
        QCOMPARE(sheet.FindField(QStringLiteral("rescode")), 0);
        QCOMPARE(sheet.FindField(QStringLiteral("WEIGHT")), 1);
        QCOMPARE(sheet.FindField(QStringLiteral("拍品编号")), 2);
        QCOMPARE(sheet.FindField(QStringLiteral("Res")), -1);
        QCOMPARE(sheet.FieldExists(QStringLiteral("rescode")), -1);
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5";
        QTest::newRow("negative whole") << -300.0 << "-300";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("third, to the digits shown") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("a product's binary remainder") << 1.5 * 0.1 << "0.15";
        QTest::newRow("large fraction") << 123456.789 << "123456.789";
        QTest::newRow("beyond 1e15") << 1e20 << "100000000000000000000";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(NumberCellText(value), text);
    }

    void refusals()
    {
        const Result<TWorkbook> xlsx = TWorkbook::Open(Fixture("notes.xlsx"));
        QVERIFY(!xlsx);
        QCOMPARE(xlsx.error(), MsgXlsxRefused);
        // The same content under an .xls name is still refused as the newer format.
        QTemporaryDir dir;
        const QString renamed = dir.filePath("renamed.xls");
        QVERIFY(QFile::copy(Fixture("notes.xlsx"), renamed));
        QCOMPARE(TWorkbook::Open(renamed).error(), MsgXlsxRefused);
        QVERIFY(!TWorkbook::Open(Fixture("make_workbooks.py")));
        QVERIFY(!TWorkbook::Open(dir.filePath("missing.xls")));
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
