// Workbooks read as the imports see them, on workbooks written by another program: sheets by
// name, captions, skipped empty rows, and cells as text with the column types they give.
#include "workbook.h"

#include <QtTest>

namespace {
QString Fixture(const QString& name) { return QStringLiteral(PM_IMPORT_FIXTURES "/") + name; }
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
        QTest::newRow("third") << 1.0 / 3 << "0.3333333333333333";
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
