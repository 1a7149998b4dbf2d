// Settlement and statistics without windows: paging by row positions, the printed blank lines,
// sums and their words, fee adjustments, the sheet layouts drawn into PDF files, and the
// statistics statement over concluded deals.
#include "coretestsupport.h"
#include "reportlayout.h"
#include "salestats.h"
#include "settlesheet.h"
#include "settlestore.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The text of a PDF as laid out on the page, or (`drawn`) in the order it was drawn, where the
// lines of a wrapped text follow one another.
QString PdfText(const QString& pdf, bool drawn = false)
{
    QProcess p;
    // Runs pdftotext and reads its output from standard output, since "-" is given as the output
    // file. "-layout" keeps the text's place on the page, while "-raw" keeps the order it was
    // drawn in. If the tool is missing or fails, the output is empty, so the callers' contains
    // checks fail rather than the test stopping.
    p.start(QStringLiteral("pdftotext"), {drawn ? QStringLiteral("-raw") : QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished gives up after 30 000 ms, and whatever output has been read by then is all
    // the caller gets.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Unspaced(QString text)
{
    // Removes every whitespace character, including the line breaks that "-raw" puts between the
    // lines of a wrapped text. A text drawn over several lines therefore compares equal to its
    // unbroken form: "一段\n放不下" becomes "一段放不下".
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

int PdfPages(const QString& pdf)
{
    QProcess p;
    // Counts pages independently of RenderReport's own count, using pdfinfo.
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    // pdfinfo prints a line such as "Pages:          3"; mid(6) drops the "Pages:" prefix and
    // trimmed leaves "3".
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    // Returned when no "Pages:" line was printed, for example when pdfinfo is absent or cannot
    // read the file. It never equals an expected page count.
    return -1;
}

QString LayoutPath(const char* name)
{
    // PM_LAYOUT_DIR must expand to a string literal, because it is joined to "/" by literal
    // concatenation. The files read from there are the delivered layouts themselves.
    return QStringLiteral(PM_LAYOUT_DIR "/") + QLatin1String(name);
}

// A page to watch texts grow on: a text above the band with a box under it, a band of 22 rows of
// 10 mm (a text column 60 mm wide and an amount), a text and a line below it near the paper's foot.
const QByteArray FlowLayout = R"({"pages":[{"name":"P","margins":[15,15,15,15],"items":[
    {"kind":"text","name":"Head","rect":[0,0,60,6]},
    {"kind":"box","rect":[0,8,180,6]},
    {"kind":"text","name":"Foot","rect":[0,250,60,6]},
    {"kind":"line","from":[0,260],"to":[180,260]}],
  "detail":{"top":20,"bottom":240,"rowHeight":10,"grid":true,"columns":[
    {"field":"Name","x":0,"width":60},{"field":"Amount","x":60,"width":40,"format":"#,###","align":"right"}]}}]})";

// Appends whole copies of the piece until the length is reached, then cuts to exactly that length.
// Repeated("ab", 5) grows "ab", "abab", "ababab" and returns "ababa". A length of zero or less
// returns an empty string.
QString Repeated(const QString& piece, int length)
{
    // Starts empty, so an empty piece with a positive length would never grow and the loop would
    // not end.
    QString out;
    while (out.size() < length)
        out += piece;
    return out.left(length);
}

}

// Each test slot works on a fresh TestAppDir made in init and deleted in cleanup. pub is the
// announcement inserted there, and the lot and deal helpers hang their rows on it. Database
// queries go through DM, which only gives results once the TestAppDir exists.
class TestSettlementRules : public QObject {
    Q_OBJECT
    TestAppDir* app = nullptr;
    // Stays -1 until init has inserted the announcement; lot and deal use it as PubID.
    int pub = -1;

    // Inserts a lot under the current announcement, named "拍品" followed by its code, and returns
    // the new row's ID. The consignor ID is stored as ProvID exactly as given, including the
    // default -1.
    int lot(const QString& code, int consignor = -1)
    {
        return app->insert(QStringLiteral("Insert into TRes (PubID, ResCode, ResName, ProvID, Unit) values (?, ?, ?, ?, '宗')"),
                           {pub, code, QStringLiteral("拍品") + code, consignor})
            .toInt();
    }
    // Records a deal and returns its ID. totalWan is in units of ten thousand yuan, as the sheet
    // sums below show: a Total of 10 becomes 100,000 on the sheets. saleType 1 is the only type
    // the statistics count; the other types stand for results left out.
    int deal(int lotId, const QString& code, int hp, double totalWan, double buyerFee, int saleType = 1,
             double prvFee = 0, double bx = 0, double tl = 0, double other = 0)
    {
        // The twelve placeholders take the list's values in order. SaleYear is always "2026" and
        // ResType 0 unless a test updates them, and the bill ID is "2026-" followed by the lot
        // code.
        return app->insert(QStringLiteral("Insert into TSaleSuccess (PubID, ResID, ResCode, HPCode, Total, DVPCustTotal, "
                                          "SaleType, PRVCustTotal, BXCust, TLCust, OtherCust, BillID, SaleYear, ResType) "
                                          "values (?,?,?,?,?,?,?,?,?,?,?,?, '2026', 0)"),
                           {pub, lotId, code, hp, totalWan, buyerFee, saleType, prvFee, bx, tl, other,
                            QStringLiteral("2026-") + code})
            .toInt();
    }

private Q_SLOTS:
    // A new application directory for every test slot, so rows from one test never reach another.
    void init()
    {
        app = new TestAppDir;
        // If the directory could not be prepared, QVERIFY ends this slot before any insert runs
        // against it.
        QVERIFY(app->ok());
        // Every lot and deal inserted through the helpers belongs to this one announcement.
        pub = app->insert(QStringLiteral("Insert into TPubMain (PubCode, PMHName) values ('P1', '秋季拍卖会')")).toInt();
    }
    // Runs even when the slot failed, so the directory and its database never outlive their test.
    void cleanup() { delete app; }

    // Each row gives a row count, a page size and the row count expected on each page in turn.
    void pagesFollowRowPositions_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QList<int>>("counts");
        // 45 rows at 21 a page: two full pages and 3 rows left over for the third.
        QTest::newRow("45 by 21") << 45 << 21 << QList<int>{21, 21, 3};
        QTest::newRow("42 by 21") << 42 << 21 << QList<int>{21, 21};
        QTest::newRow("20 by 21") << 20 << 21 << QList<int>{20};
        // No rows still yields a single empty page, so the count text reads "共 1 页".
        QTest::newRow("none") << 0 << 21 << QList<int>{0};
    }
    void pagesFollowRowPositions()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(QList<int>, counts);
        const QList<SettleSheet::PageRange> pages = SettleSheet::Pages(rows, perPage);
        QList<int> got;
        int next = 0;
        // Each page must start where the previous one ended, so together the pages cover every row
        // once, with no gap and no overlap.
        for (const auto& p : pages) {
            QCOMPARE(p.first, next);
            next += p.count;
            got << p.count;
        }
        QCOMPARE(got, counts);
        // The expected text is built from the number of expected counts, so it checks the page
        // count as well as its wording.
        QCOMPARE(SettleSheet::PageCountText(int(pages.size())), QStringLiteral("共 %1 页").arg(counts.size()));
    }

    void oddCodesDoNotBreakPages()
    {
        // Equal, empty and quoted lot codes: every row lands on exactly one page.
        TRowSet all;
        // Paging must depend on row positions alone, never on code values. This row set has a
        // quoted code, two empty codes and two equal codes.
        all.fields = {QStringLiteral("ResCode")};
        for (const char* code : {"A'1", "", "", "B", "B", "C"})
            all.rows.append({QString::fromUtf8(code)});
        // Six rows at two a page give three pages.
        const auto pages = SettleSheet::Pages(int(all.rows.size()), 2);
        QStringList seen;
        for (const auto& p : pages)
            for (const QVariantList& row : SettleSheet::RowsOf(all, &p).rows)
                seen << row.first().toString();
        QCOMPARE(seen, (QStringList{QStringLiteral("A'1"), QString(), QString(), QStringLiteral("B"),
                                    QStringLiteral("B"), QStringLiteral("C")}));
    }

    // The first column is the number of rows shown, the second the number printed after padding.
    void blankLinesOnlyForPrint_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("printed");
        // Fewer than 24 rows are padded with blank lines up to 24.
        QTest::newRow("3") << 3 << 24;
        QTest::newRow("0") << 0 << 24;
        QTest::newRow("24") << 24 << 24;
        // More than 24 rows are printed as they are, never cut down.
        QTest::newRow("30") << 30 << 30;
    }
    void blankLinesOnlyForPrint()
    {
        QFETCH(int, shown);
        QFETCH(int, printed);
        TRowSet rows;
        rows.fields = {QStringLiteral("ResCode"), QStringLiteral("TotalB")};
        for (int i = 0; i < shown; ++i)
            rows.rows.append({QString::number(i), 100.0});
        // Padding works on a copy, so the rows shown on screen keep their count.
        const TRowSet out = SettleSheet::PaddedForPrint(rows);
        QCOMPARE(out.rows.size(), printed);
        QCOMPARE(rows.rows.size(), shown);   // the list itself is untouched
        // The added lines are blank: even their first cell holds a null value, not an empty
        // string.
        for (int i = shown; i < printed; ++i)
            QVERIFY(out.rows.at(i).at(0).isNull());
    }

    // Paddle 8 has three concluded deals: 10, 20 and 5 (in ten thousands of yuan), with buyer fees
    // of 5000, 10000 and 2500. A4 is type 3 and A5 belongs to paddle 9, so neither may reach the
    // sums. Expected figures: 35 × 10 000 = 350,000; the fees come to 17,500; the total is
    // 367,500.
    void buyerSheetSums()
    {
        const int hp = 8;
        deal(lot(QStringLiteral("A1")), QStringLiteral("A1"), hp, 10, 5000);
        deal(lot(QStringLiteral("A2")), QStringLiteral("A2"), hp, 20, 10000);
        deal(lot(QStringLiteral("A3")), QStringLiteral("A3"), hp, 5, 2500);
        deal(lot(QStringLiteral("A4")), QStringLiteral("A4"), hp, 7, 700, 3);    // abandoned: not settled
        deal(lot(QStringLiteral("A5")), QStringLiteral("A5"), 9, 7, 700);        // another paddle

        const Result<TRowSet> paddles = SettleStore::Parties(*DM, SettleSide::Buyer, pub);
        QVERIFY2(paddles, qPrintable(paddles.error()));
        // Parties lists paddles from THP, which has no rows here, so the list is empty even though
        // deals exist.
        QCOMPARE(paddles->rows.size(), 0);   // no paddle rows in THP yet
        const Result<TRowSet> rows = SettleStore::Deals(*DM, SettleSide::Buyer, pub, hp);
        QVERIFY2(rows, qPrintable(rows.error()));
        QCOMPARE(rows->rows.size(), 3);
        QCOMPARE(rows->value(0, QStringLiteral("ResName")).toString(), QStringLiteral("拍品A1"));

        const SettleSheet::Sums sums = SettleSheet::SumRows(*rows, SettleSide::Buyer);
        SettleSheet::SheetInput in;
        in.side = SettleSide::Buyer;
        in.pubTitle = QStringLiteral("秋季拍卖会");
        // The sheet's bill number comes from the first deal row, "2026-A1".
        in.firstBillId = rows->value(0, QStringLiteral("BillID")).toString();
        in.hpCode = QStringLiteral("8");
        in.today = QDate(2026, 12, 12);
        in.sums = sums;
        const auto texts = SettleSheet::SheetTexts(in);
        QCOMPARE(texts.value(QStringLiteral("Text14")), QStringLiteral("350,000"));
        QCOMPARE(texts.value(QStringLiteral("Text16")), QStringLiteral("17,500"));
        QCOMPARE(texts.value(QStringLiteral("Text17")), QStringLiteral("367,500"));
        QCOMPARE(texts.value(QStringLiteral("Text24")), QStringLiteral("叁拾陆万柒仟伍佰元整"));
        QCOMPARE(texts.value(QStringLiteral("Text5")), QStringLiteral("2026-A1"));
        QCOMPARE(texts.value(QStringLiteral("Text26")), QStringLiteral("2026-12-12"));
        // A buyer sheet has no Text29 entry at all, not even an empty one.
        QVERIFY(!texts.contains(QStringLiteral("Text29")));
    }

    // Each row pairs a sum in yuan with the words expected for it.
    void sumInWords_data()
    {
        QTest::addColumn<double>("yuan");
        QTest::addColumn<QString>("words");
        QTest::newRow("zero") << 0.0 << QStringLiteral("零元整");
        QTest::newRow("thousand million") << 1234567890.0 << QStringLiteral("壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元整");
        // The words follow the rounded figure printed on the sheet: 367499.6 reads as 367,500
        // yuan.
        QTest::newRow("rounded as printed") << 367499.6 << QStringLiteral("叁拾陆万柒仟伍佰元整");
    }
    void sumInWords()
    {
        QFETCH(double, yuan);
        QFETCH(QString, words);
        QCOMPARE(SettleSheet::SumInWords(yuan), words);
    }

    // The consignor's first deal is 10 (100,000 yuan), less a commission of 3000, insurance 100,
    // catalogue 50 and other 20. TotalA is expected to be the net 96,830.
    void consignorSettlesNetOfFees()
    {
        const int prov = app->insert(QStringLiteral("Insert into TBuy (Name, UserType) values ('委托甲', 1)")).toInt();
        const int a = deal(lot(QStringLiteral("C1"), prov), QStringLiteral("C1"), 3, 10, 0, 1, 3000, 100, 50, 20);
        const int b = deal(lot(QStringLiteral("C2"), prov), QStringLiteral("C2"), 4, 2, 0, 1, 600, 0, 50, 0);
        const int c = deal(lot(QStringLiteral("C3"), prov), QStringLiteral("C3"), 4, 1, 0, 1, 300, 0, 50, 0);
        // A lot with no consignor, so the consignor list for this announcement holds the one party
        // above.
        lot(QStringLiteral("X9"));   // another party's lot: the consignor list holds one row
        const Result<TRowSet> parties = SettleStore::Parties(*DM, SettleSide::Consignor, pub);
        QVERIFY(parties);
        QCOMPARE(parties->rows.size(), 1);
        const Result<TRowSet> rows = SettleStore::Deals(*DM, SettleSide::Consignor, pub, prov);
        QVERIFY(rows);
        QCOMPARE(rows->rows.size(), 3);
        QCOMPARE(rows->value(0, QStringLiteral("TotalA")).toDouble(), 100000.0 - 3000 - 100 - 50 - 20);

        // The catalogue fee goes on exactly the rows chosen.
        QVERIFY(SettleStore::SetCatalogueFee(*DM, {a, c}, 80));
        QCOMPARE(app->value(QStringLiteral("Select TLCust from TSaleSuccess where ID=?"), {a}).toDouble(), 80.0);
        QCOMPARE(app->value(QStringLiteral("Select TLCust from TSaleSuccess where ID=?"), {b}).toDouble(), 50.0);
        QCOMPARE(app->value(QStringLiteral("Select TLCust from TSaleSuccess where ID=?"), {c}).toDouble(), 80.0);

        // The test checks only the sum of the four values read back (700 + 10 + 20 + 30 = 760), so
        // the order in which they map to fields is not pinned down here.
        QVERIFY(SettleStore::SetConsignorFees(*DM, b, {700, 10, 20, 30}));
        const Result<ConsignorFees> fees = SettleStore::ReadConsignorFees(*DM, b);
        QVERIFY(fees);
        QCOMPARE(fees->commission + fees->insurance + fees->catalogue + fees->other, 760.0);
        // The buyer commission is written to DVPCustTotal, the same column that deal fills from
        // buyerFee.
        QVERIFY(SettleStore::SetBuyerCommission(*DM, b, 1234.5));
        QCOMPARE(app->value(QStringLiteral("Select DVPCustTotal from TSaleSuccess where ID=?"), {b}).toDouble(), 1234.5);
    }

    // The manager password is set in TPara next to the firm's name. The organiser fields must
    // carry the name but neither the password column nor its value.
    void organiserSourceLeavesThePasswordOut()
    {
        QVERIFY(app->exec(QStringLiteral("Update TPara set EntName='某某拍卖行', ManagerPass='secret'")));
        const auto fields = SettleStore::OrganiserFields(*DM);
        QVERIFY(fields);
        QCOMPARE(fields->value(QStringLiteral("EntName")).toString(), QStringLiteral("某某拍卖行"));
        for (const QVariant& v : *fields)
            QVERIFY(v.toString() != QLatin1String("secret"));
        QVERIFY(!fields->contains(QStringLiteral("ManagerPass")));
    }

    // JS_A with 3 rows, padded to 24 lines, prints on one sheet. JS_B with 60 rows must take three
    // sheets.
    void deliveredLayoutsPrint_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("buyer, padded") << LayoutPath("JS_A.rav") << 3 << 1;
        QTest::newRow("consignor, 60 rows") << LayoutPath("JS_B.rav") << 60 << 3;
    }
    void deliveredLayoutsPrint()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, pages);
        const Result<ReportLayout> layout = ReportLayoutFile::Load(file);
        QVERIFY2(layout, qPrintable(layout.error()));

        ReportData data;
        data.rows.fields = {QStringLiteral("ResCode"), QStringLiteral("ResName"), QStringLiteral("TotalB")};
        for (int i = 0; i < rows; ++i)
            data.rows.rows.append({QStringLiteral("L%1").arg(i + 1, 3, 10, QLatin1Char('0')), QStringLiteral("拍品"),
                                   1234567.0});
        // Padded as the program pads a sheet before printing, so the blank lines take part in
        // paging.
        data.rows = SettleSheet::PaddedForPrint(data.rows);
        data.texts = {{QStringLiteral("Text3"), QStringLiteral("秋季拍卖会")},
                      {QStringLiteral("Text24"), QStringLiteral("叁拾陆万柒仟伍佰元整")},
                      {QStringLiteral("NoSuchText"), QStringLiteral("never drawn")}};
        data.organiser = {{QStringLiteral("EntName"), QStringLiteral("某某拍卖行")}};

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        {
            QPdfWriter writer(pdf);
            const Result<int> sheets = RenderReport(*layout, SettleSheet::SheetPageName, data, writer);
            QVERIFY2(sheets, qPrintable(sheets.error()));
            QCOMPARE(*sheets, pages);
        }
        // The page count pdfinfo reads must agree with the sheet count RenderReport returned.
        QCOMPARE(PdfPages(pdf), pages);
        const QString text = PdfText(pdf);
        for (const char* wanted : {"秋季拍卖会", "叁拾陆万柒仟伍佰元整", "某某拍卖行", "L001", "1,234,567"})
            QVERIFY2(text.contains(QString::fromUtf8(wanted)), wanted);
        QVERIFY(!text.contains(QStringLiteral("never drawn")));
        // Only the 60-row case spans several sheets; its title must appear once on each of them.
        if (rows > 24)   // the page items repeat on every sheet
            QCOMPARE(text.count(QStringLiteral("秋季拍卖会")), pages);
    }

    void layoutErrors()
    {
        const Result<ReportLayout> layout = ReportLayoutFile::Load(LayoutPath("JS_A.rav"));
        QVERIFY(layout);
        QTemporaryDir dir;
        QPdfWriter writer(dir.filePath(QStringLiteral("x.pdf")));
        // Asking for a page the layout lacks fails, and the error names that page.
        const Result<int> missing = RenderReport(*layout, QStringLiteral("Report1.Page9"), {}, writer);
        QVERIFY(!missing);
        QVERIFY(missing.error().contains(QStringLiteral("Report1.Page9")));

        // Broken JSON, an item of kind "script", and a field item reading TPara.ManagerPass must
        // all be refused while parsing.
        QVERIFY(!ReportLayoutFile::Parse("{", QString()));
        QVERIFY(!ReportLayoutFile::Parse(R"({"pages":[{"name":"P","items":[{"kind":"script"}]}]})", QString()));
        QVERIFY(!ReportLayoutFile::Parse(R"({"pages":[{"name":"P","items":[{"kind":"field","source":"TPara","field":"ManagerPass","rect":[0,0,1,1]}]}]})",
                                         QString()));
        // A layout file that does not exist fails on loading.
        QVERIFY(!ReportLayoutFile::Load(dir.filePath(QStringLiteral("none.rav"))));

        // Numbers are never cut: a column that cannot hold a nine-digit amount at the smallest
        // size is refused on loading, and a wider number than its box stops the printout.
        const Result<ReportLayout> narrow = ReportLayoutFile::Parse(
            R"({"pages":[{"name":"P","detail":{"top":0,"bottom":50,"rowHeight":7,)"
            R"("columns":[{"field":"TotalB","x":0,"width":10,"format":"#,###"}]}}]})",
            QString());
        // A 10 mm column with format "#,###" is refused at parse time, and the error names the
        // column's field.
        QVERIFY(!narrow);
        QVERIFY2(narrow.error().contains(QStringLiteral("TotalB")), qPrintable(narrow.error()));
        // Two text boxes only 8 mm wide: one for a figure, one for prose.
        const Result<ReportLayout> sums = ReportLayoutFile::Parse(
            R"({"pages":[{"name":"P","items":[{"kind":"text","name":"Sum","rect":[0,0,8,6]},)"
            R"({"kind":"text","name":"Note","rect":[0,10,8,6]}]}]})",
            QString());
        QVERIFY2(sums, qPrintable(sums.error()));
        ReportData data;
        // A long note in an 8 mm box must wrap rather than be shortened.
        data.texts = {{QStringLiteral("Note"), QStringLiteral("一段放不下的很长的说明文字")}};
        const QString wrapped = dir.filePath(QStringLiteral("wrapped.pdf"));
        {
            QPdfWriter writer(wrapped);
            QVERIFY(RenderReport(*sums, QStringLiteral("P"), data, writer));
        }
        // A text is never cut: it goes over more lines at its size.
        QVERIFY(Unspaced(PdfText(wrapped, true)).contains(QStringLiteral("一段放不下的很长的说明文字")));
        // U+2026 is the ellipsis; its absence shows the note was not elided.
        QVERIFY(!PdfText(wrapped).contains(QChar(0x2026)));
        // A figure does not wrap. "123,456,789" cannot fit 8 mm, so printing is refused and the
        // error quotes the figure.
        data.texts.insert(QStringLiteral("Sum"), QStringLiteral("123,456,789"));
        QPdfWriter sumWriter(dir.filePath(QStringLiteral("sum.pdf")));
        const Result<int> refused = RenderReport(*sums, QStringLiteral("P"), data, sumWriter);
        QVERIFY(!refused);
        QVERIFY2(refused.error().contains(QStringLiteral("123,456,789")), qPrintable(refused.error()));

        // The same checks ahead of any drawing, with the reason told in words.
        ReportRefusal why;
        // ReportFits runs the same checks without drawing and reports the cause and field in why.
        QVERIFY(!ReportFits(*sums, QStringLiteral("P"), data, sumWriter, &why));
        QCOMPARE(why.cause, ReportRefusal::Cause::TextTooLong);
        QCOMPARE(why.field, QStringLiteral("Sum"));
        // A 17 mm column accepts the nine-digit 999,999,999, so this layout parses and the first
        // row fits.
        const Result<ReportLayout> detail = ReportLayoutFile::Parse(
            R"({"pages":[{"name":"P","detail":{"top":0,"bottom":50,"rowHeight":7,)"
            R"("columns":[{"field":"TotalB","x":0,"width":17,"format":"#,###"}]}}]})",
            QString());
        QVERIFY2(detail, qPrintable(detail.error()));
        ReportData rows;
        rows.rows.fields = {QStringLiteral("TotalB")};
        rows.rows.rows = {{999999999.0}};
        QVERIFY(ReportFits(*detail, QStringLiteral("P"), rows, sumWriter, &why));
        // 1e13 formats as "10,000,000,000,000", which is wider than the column, so the check fails
        // with TooWide text for field TotalB.
        rows.rows.rows.append(QVariantList{1e13});
        QVERIFY(!ReportFits(*detail, QStringLiteral("P"), rows, sumWriter, &why));
        // The field is mapped through the given captions, so the message names the column "成交价"
        // rather than "TotalB".
        QCOMPARE(SettleSheet::CannotPrintMessage(why, SettleSide::Buyer, {{QStringLiteral("TotalB"), QStringLiteral("成交价")}}),
                 QStringLiteral("结算单不能打印！\n“10,000,000,000,000”比结算单的“成交价”栏宽，缩到最小字号也放不下。"));
        // A page name missing from the layout gives a message naming that page, with no captions
        // needed.
        QVERIFY(!ReportFits(*detail, QStringLiteral("Report1.Page1"), rows, sumWriter, &why));
        QCOMPARE(SettleSheet::CannotPrintMessage(why, SettleSide::Consignor, {}),
                 QStringLiteral("结算单不能打印！\n结算单格式文件中没有“Report1.Page1”页。"));
    }

    // Texts that need more lines than their box grow: rows to their tallest cell, texts of the
    // page below their box, pushing what stands below; sheets take whole rows, blank lines only
    // fill a sheet, and what cannot fit on any sheet is refused with the text that did not.
    void grownTextsMoveWhatIsBelow_data()
    {
        // The band runs from 20 to 240 mm at 10 mm a row, room for exactly 22 plain rows on one
        // sheet.
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("foot");
        QTest::addColumn<QStringList>("names");   // "" for a blank line
        QTest::addColumn<int>("sheets");           // 0: refused
        QTest::addColumn<QString>("tooTall");      // the item or column refused
        // 40 characters in the 60 mm name column; the expectations below rely on it needing three
        // lines or more.
        const QString name = Repeated(QStringLiteral("青花缠枝莲纹梅瓶"), 40);   // three lines at least
        // 22 single-line rows fill the band exactly; a 23rd row needs a second sheet.
        QTest::newRow("22 plain rows fill one sheet") << QString() << QString() << QStringList(22, QStringLiteral("瓷瓶")) << 1 << QString();
        QTest::newRow("the 23rd starts another") << QString() << QString() << QStringList(23, QStringLiteral("瓷瓶")) << 2 << QString();
        // 16 rows that each need several lines no longer fit one band.
        QTest::newRow("rows grow to their lines") << QString() << QString() << QStringList(16, name) << 2 << QString();
        // A head 300 characters long grows below its box, pushes the box and band down, and leaves
        // fewer than 22 rows of room.
        QTest::newRow("a grown head takes room from the band")
            << Repeated(QStringLiteral("拍卖会公告标题"), 300) << QString() << QStringList(22, QStringLiteral("瓷瓶")) << 2 << QString();
        // A 150-character foot cannot grow down past the paper, so it grows upward into the band
        // and takes rows from it.
        QTest::newRow("a foot grown past the paper lifts into the band")
            << QString() << Repeated(QStringLiteral("主办单位地址"), 150) << QStringList(22, QStringLiteral("瓷瓶")) << 2 << QString();
        // One real row followed by 30 blank lines prints on one sheet: blank lines fill the sheet
        // and are dropped, never carried onto a new one.
        QTest::newRow("blank lines never start a sheet")
            << QString() << QString() << (QStringList{name} + QStringList(30, QString())) << 1 << QString();
        // A single name 1500 characters long is taller than any sheet, so it is refused with its
        // column, "Name".
        QTest::newRow("a row taller than a sheet")
            << QString() << QString() << QStringList{Repeated(name, 1500)} << 0 << QStringLiteral("Name");
        // A 4000-character head leaves no room for even one row, so the refusal names the item
        // "Head".
        QTest::newRow("a head that leaves no row room")
            << Repeated(QStringLiteral("拍卖会公告标题"), 4000) << QString() << QStringList{QStringLiteral("瓷瓶")} << 0 << QStringLiteral("Head");
    }
    void grownTextsMoveWhatIsBelow()
    {
        QFETCH(QString, head);
        QFETCH(QString, foot);
        QFETCH(QStringList, names);
        QFETCH(int, sheets);
        QFETCH(QString, tooTall);
        const Result<ReportLayout> layout = ReportLayoutFile::Parse(FlowLayout, QString());
        QVERIFY2(layout, qPrintable(layout.error()));
        ReportData data;
        data.texts = {{QStringLiteral("Head"), head}, {QStringLiteral("Foot"), foot}};
        data.rows.fields = {QStringLiteral("Name"), QStringLiteral("Amount")};
        for (const QString& n : names)
            data.rows.rows.append(n.isEmpty() ? QVariantList{QVariant(), QVariant()} : QVariantList{n, 1234567.0});

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("flow.pdf"));
        QPdfWriter writer(pdf);
        ReportRefusal why;
        // ReportFits must say yes exactly when a sheet count is expected, so both paths must agree
        // on every case.
        QCOMPARE(ReportFits(*layout, QStringLiteral("P"), data, writer, &why), sheets > 0);
        const Result<int> printed = RenderReport(*layout, QStringLiteral("P"), data, writer);
        // A refused case checks the reason and the message wording, then stops before any sheet
        // count.
        if (sheets == 0) {
            QVERIFY(!printed);
            QCOMPARE(why.cause, ReportRefusal::Cause::TooTall);
            QCOMPARE(why.field, tooTall);
            // The message must quote the text that did not fit and say it is taller than a sheet
            // even after wrapping.
            const QString message = SettleSheet::CannotPrintMessage(why, SettleSide::Buyer, {});
            QVERIFY2(message.startsWith(QStringLiteral("结算单不能打印！\n“")) && message.endsWith(QStringLiteral("”折行后比一页结算单还高，放不下。")),
                     qPrintable(message));
            return;
        }
        QVERIFY2(printed, qPrintable(printed.error()));
        QCOMPARE(*printed, sheets);
    }

    // A house's layout from the first release loads and prints every long text whole.
    void earlierLayoutsPrintWhole_data()
    {
        QTest::addColumn<QString>("file");
        // Layout files kept from the first release under the test data, not the delivered ones.
        QTest::newRow("buyer") << QStringLiteral(PM_TEST_DATA_DIR "/settlement/earlier/JS_A.rav");
        QTest::newRow("consignor") << QStringLiteral(PM_TEST_DATA_DIR "/settlement/earlier/JS_B.rav");
    }
    void earlierLayoutsPrintWhole()
    {
        QFETCH(QString, file);
        const Result<ReportLayout> layout = ReportLayoutFile::Load(file);
        QVERIFY2(layout, qPrintable(layout.error()));
        const QString name = QStringLiteral("清乾隆粉彩描金缠枝莲纹赏瓶一对及民国时期紫檀木雕花底座两件附原装锦盒与收藏证书及历代名家题跋手卷一轴共计（第01件）拍品");
        const QString party = Repeated(QStringLiteral("北京某某国际艺术品投资管理有限公司"), 60);
        // The lot name is exactly 60 characters, the length the long texts here are built to.
        QCOMPARE(name.size(), 60);
        ReportData data;
        data.rows.fields = {QStringLiteral("ResCode"), QStringLiteral("ResName"), QStringLiteral("TotalB")};
        data.rows.rows.append({QStringLiteral("HD2026019-001"), name, 12345678.0});
        // One real row padded to a full sheet, which must still be one sheet.
        data.rows = SettleSheet::PaddedForPrint(data.rows);
        data.texts = {{QStringLiteral("Text3"), Repeated(QStringLiteral("秋季拍卖会"), 60)}, {QStringLiteral("Text9"), party}};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        {
            QPdfWriter writer(pdf);
            const Result<int> sheets = RenderReport(*layout, SettleSheet::SheetPageName, data, writer);
            QVERIFY2(sheets, qPrintable(sheets.error()));
            QCOMPARE(*sheets, 1);
        }
        // Drawn order with whitespace removed joins the lines of each wrapped text. A text found
        // whole here was printed in full, not cut.
        const QString text = Unspaced(PdfText(pdf, true));
        // The code and the name must be adjacent, showing that the name follows its own row's code
        // in drawn order.
        for (const QString& whole : {QStringLiteral("HD2026019-001") + name, party, Repeated(QStringLiteral("秋季拍卖会"), 60),
                                     QStringLiteral("12,345,678")})
            QVERIFY2(text.contains(whole), qPrintable(whole + QStringLiteral(" not whole in: ") + text));
    }

    void statisticsStatement()
    {
        // Level tags 1 and 4 group by year and lot type, as PreviewTitle below names them. The
        // expected SQL is compared word for word, column aliases included.
        const Result<QString> sql = SaleStats::Statement(1, 4);
        QVERIFY(sql);
        QCOMPARE(*sql, QStringLiteral("Select s.SaleYear as 年度,s.ResTYpe as 拍品类型,Count(*) as 宗数,Sum(s.Total) as "
                                      "成交总金额_万,Sum((s.DVPCustTotal+s.PRVCustTotal)) as 服务费_元 from TSaleSuccess s "
                                      "where s.SaleType=1 Group by 1,2 Order by 1,2"));
        // Tags 5 and 2 give a plain per-deal select over concluded deals, without grouping.
        QCOMPARE(*SaleStats::Statement(5, 2), QStringLiteral("Select s.ResID,s.SaleYear,s.Total,(s.DVPCustTotal+s.PRVCustTotal) "
                                                            "from TSaleSuccess s where s.SaleType=1"));
        const Result<QString> same = SaleStats::Statement(1, 2);
        // These tag pairs are refused as the same category, with the shared message, and yield no
        // SQL.
        QVERIFY(!same);
        QCOMPARE(same.error(), SaleStats::SameCategoryMessage);
        for (auto [l1, l2] : {std::pair{2, 4}, std::pair{3, 5}, std::pair{4, 6}, std::pair{5, 7}})
            QCOMPARE(SaleStats::Statement(l1, l2).error(), SaleStats::SameCategoryMessage);
        QVERIFY(SaleStats::Statement(1, 3));   // year and quarter
        // A second-level tag of 1 adds no second grouping, as the one-level title for 3 and 1
        // shows.
        QVERIFY(SaleStats::Statement(5, 1));   // one level
        QCOMPARE(SaleStats::PreviewTitle(1, 4), QStringLiteral("按[年度]和[拍品类型]统计的土地成交信息"));
        QCOMPARE(SaleStats::PreviewTitle(3, 1), QStringLiteral("按[竞得人]统计的土地成交信息"));
    }

    void statisticsCountOnlyConcludedDeals()
    {
        // S1 and S2 are concluded. S3 (type 2) and S4 (type 3) must be left out even though they
        // are larger.
        deal(lot(QStringLiteral("S1")), QStringLiteral("S1"), 1, 10, 100);
        deal(lot(QStringLiteral("S2")), QStringLiteral("S2"), 1, 20.555, 200);
        deal(lot(QStringLiteral("S3")), QStringLiteral("S3"), 1, 99, 999, 2);
        deal(lot(QStringLiteral("S4")), QStringLiteral("S4"), 1, 99, 999, 3);
        // Moving S2 into 2025 splits the year grouping into two rows: 2025 with 20.555 and 2026
        // with 10.
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set SaleYear='2025' where ResCode='S2'")));
        const Result<TRowSet> rows = SaleStats::Count(*DM, 1, 1);
        QVERIFY2(rows, qPrintable(rows.error()));
        QCOMPARE(rows->rows.size(), 2);
        double count = 0, total = 0;
        for (int r = 0; r < rows->rows.size(); ++r) {
            count += rows->value(r, SaleStats::CountColumn).toDouble();
            total += rows->value(r, SaleStats::TotalColumn).toDouble();
        }
        QCOMPARE(count, 2.0);
        QCOMPARE(total, 30.555);

        const auto points = SaleStats::ChartPoints(*rows, false, SaleStats::TotalColumn);
        QCOMPARE(points.size(), 2);
        QCOMPARE(points.at(0).label, QStringLiteral("2025"));
        // 20.555 shown as 20.56: chart values keep two decimal places.
        QCOMPARE(points.at(0).value, 20.56);   // rounded to 2 places, halves away from zero
        QCOMPARE(points.at(1).label, QStringLiteral("2026"));

        const Result<TRowSet> two = SaleStats::Count(*DM, 1, 4);
        QVERIFY(two);
        const auto labelled = SaleStats::ChartPoints(*two, true, SaleStats::CountColumn);
        // With labels joined, the year 2025 and the lot type 0 become "20250".
        QCOMPARE(labelled.at(0).label, QStringLiteral("20250"));   // year then type code, no separator
    }

    // Every pair of levels counts as the deal view would: names looked up where a level needs
    // them, a deal without a buyer or consignor under an empty name, two parties or announcements
    // of one name under that name once, the other results left out.
    void statisticsAgreeWithTheDealView()
    {
        // c1 and c3 share the name "甲委托", and b1 and b2 share "张三". pub2 and pub3 share a code.
        // Equal names must fall into one group.
        const int c1 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (1, '甲委托')")).toInt();
        const int c2 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (1, '乙委托')")).toInt();
        const int c3 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (1, '甲委托')")).toInt();
        const int b1 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (0, '张三')")).toInt();
        const int b2 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (0, '张三')")).toInt();
        const int b3 = app->insert(QStringLiteral("Insert into TBuy (UserType, Name) values (0, '李四')")).toInt();
        const int pub2 = app->insert(QStringLiteral("Insert into TPubMain (PubCode) values ('P2')")).toInt();
        const int pub3 = app->insert(QStringLiteral("Insert into TPubMain (PubCode) values ('P2')")).toInt();
        deal(lot(QStringLiteral("V1"), c1), QStringLiteral("V1"), 1, 10, 100, 1, 5);
        deal(lot(QStringLiteral("V2"), c2), QStringLiteral("V2"), 2, 20, 200, 1, 7);
        deal(lot(QStringLiteral("V3"), c1), QStringLiteral("V3"), 3, 30, 300, 2);
        deal(lot(QStringLiteral("V4")), QStringLiteral("V4"), 4, 40, 400);
        deal(lot(QStringLiteral("V5"), c3), QStringLiteral("V5"), 5, 12.5, 125, 1, 2.5);
        deal(lot(QStringLiteral("V6"), c3), QStringLiteral("V6"), 6, 7.25, 72.5, 1, 1.25);
        deal(lot(QStringLiteral("V7"), c1), QStringLiteral("V7"), 7, 3, 30, 3);
        // Consignor 999999 and, below, buyer and announcement 999999 match no rows, so V8 counts
        // under an empty name.
        deal(lot(QStringLiteral("V8"), 999999), QStringLiteral("V8"), 8, 1.5, 15);
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=?, SaleQuarter='2季', ResType=3 where ResCode in ('V1','V2')"), {b1}));
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set PubID=?, SaleYear='2025' where ResCode='V2'"), {pub2}));
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=?, PubID=?, ResType=5 where ResCode in ('V5','V7')"), {b2, pub3}));
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=?, SaleYear='2025', SaleQuarter='4季' where ResCode='V6'"), {b3}));
        QVERIFY(app->exec(QStringLiteral("Update TSaleSuccess set DvpID=999999, PubID=999999 where ResCode='V8'")));
        // Each pair of levels must either match a grouped query over V_Sale row for row, or be
        // refused with SameCategoryMessage. Exactly 30 pairs must produce rows.
        const auto compareAll = [] {
            int compared = 0;
            for (const SaleStats::Category& a : SaleStats::Level1())
                for (const SaleStats::Category& b : SaleStats::Level2()) {
                    const Result<TRowSet> rows = SaleStats::Count(*DM, a.tag, b.tag);
                    if (!rows) {
                        QCOMPARE(rows.error(), SaleStats::SameCategoryMessage);
                        continue;
                    }
                    // An empty second-level field means grouping by the first level alone.
                    const QString fields = b.field.isEmpty() ? a.field : a.field + u',' + b.field;
                    const Result<TRowSet> view = DM->SelectRows(
                        QStringLiteral("Select %1,Count(*),Sum(Total),Sum((DVPCustTotal+PRVCustTotal)) from V_Sale "
                                       "where SaleType=1 Group by %1 Order by %1").arg(fields));
                    QVERIFY(view);
                    // Whole rows are compared, so names, counts, totals and fees must all match
                    // the view.
                    QCOMPARE(rows->rows, view->rows);
                    ++compared;
                }
            QCOMPARE(compared, 5 * 7 - 5);
        };
        compareAll();
        if (QTest::currentTestFailed())
            return;

        // By consignor, as written down: the lot without one and the one whose consignor is gone
        // under no name, both "甲委托" together.
        const Result<TRowSet> byConsignor = SaleStats::Count(*DM, 5, 1);
        QVERIFY(byConsignor);
        // Null group: V4 (no consignor, 40 with fees 400) and V8 (1.5 with fees 15) give 2 deals,
        // 41.5 and 415. 乙委托: V2 gives 20 and 200 + 7. 甲委托: V1, V5 and V6 give 10 + 12.5 + 7.25 =
        // 29.75, with fees 105 + 127.5 + 73.75 = 306.25. V3 and V7 are not concluded and are left
        // out.
        const QList<QVariantList> expected = {{QVariant(), 2, 41.5, 415.0},
                                              {QStringLiteral("乙委托"), 1, 20.0, 207.0},
                                              {QStringLiteral("甲委托"), 3, 29.75, 306.25}};
        QCOMPARE(byConsignor->rows.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(byConsignor->rows.at(r).at(c).toString(), expected.at(r).at(c).toString());

        // A lot far beyond the others' IDs (moved in from elsewhere) counts the same way.
        app->insert(QStringLiteral("Insert into TRes (ID, PubID, ResCode, ProvID) values (900000000, ?, 'V9', ?)"), {pub, c2});
        // The deal uses the explicit lot ID directly, rather than one returned from lot().
        deal(900000000, QStringLiteral("V9"), 9, 4, 40, 1, 0.5);
        compareAll();
        if (QTest::currentTestFailed())
            return;

        // Few of many parties and announcements with deals: their names are searched, not read
        // with the whole table.
        QVERIFY(app->exec(QStringLiteral("With recursive n(i) as (Select 1 union all Select i+1 from n where i<200) "
                                         "Insert into TBuy (UserType, Name) Select 0, '无成交'||i from n")));
        QVERIFY(app->exec(QStringLiteral("With recursive n(i) as (Select 1 union all Select i+1 from n where i<200) "
                                         "Insert into TPubMain (PubCode) Select 'Q'||i from n")));
        compareAll();
    }

    void chartPointsCapped_data()
    {
        // Each row gives the point values labelled a, b, c, ..., the cap, and the labels and
        // values expected.
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("under the cap") << QList<double>{1, 2, 3} << 3 << QStringList{"a", "b", "c"} << QList<double>{1, 2, 3};
        // The largest two stay in their row order; the rest (0.005 rounds with them) is summed.
        QTest::newRow("over the cap") << QList<double>{5, 1, 9, 0.5, 7, 0.005} << 3 << QStringList{"c", "e", "其他"}
                                      << QList<double>{9, 7, 6.51};
        // Equal values: the earlier rows stay.
        QTest::newRow("ties") << QList<double>{2, 2, 2, 2} << 3 << QStringList{"a", "b", "其他"} << QList<double>{2, 2, 4};
    }

    void chartPointsCapped()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, limit);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, expected);
        QList<SaleStats::ChartPoint> points;
        for (int i = 0; i < values.size(); ++i)
            points.append({QString(QChar('a' + i)), values.at(i)});
        const auto capped = SaleStats::CapPoints(points, limit);
        QStringList gotLabels;
        QList<double> gotValues;
        for (const auto& p : capped) {
            gotLabels << p.label;
            gotValues << p.value;
        }
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotValues, expected);
    }
};

// QTEST_MAIN supplies main: it creates the application object and runs every private slot with its
// data rows.
QTEST_MAIN(TestSettlementRules)
#include "test_settlement_rules.moc"
