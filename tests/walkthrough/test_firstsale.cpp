// A fresh program folder made by the assembly tool alone, as a newcomer gets it: every delivered
// file is there, the example templates ask only for what their step or document supplies, the
// help items of the console open their files, the manual's links stay inside Help/, one sale goes
// from announcement to a saved deal confirmation without a template designed by hand, and the
// walkthrough's pictures are made again by their tool.

#include "doctokens.h"
#include "facemodelfile.h"
#include "generateddoc.h"
#include "handoff.h"
#include "reportlayout.h"
#include "rtfreader.h"
#include "saleroad.h"
#include "sharedstate.h"
#include "startup.h"
#include "testsupport.h"
#include "uDM.h"
#include "uMain.h"
#include "wordmodelstore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Collects each distinct placeholder of the form "[<...>]", brackets included, so the result can
// be compared by set difference with what a step or document supplies; a placeholder used twice
// counts once.
QSet<QString> placeholdersIn(const QString& text)
{
    // The class excludes "]", so two placeholders side by side match separately instead of as one
    // span reaching from the first "[<" to the last "]".
    static const QRegularExpression re(QStringLiteral("\\[<[^\\]]*>\\]"));
    QSet<QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured(0));
    return out;
}

// Takes the text before the first "=" of each "key=value" line as its placeholder; a line without
// "=" gives indexOf -1, and left(-1) returns the whole line, so such a line counts whole.
QSet<QString> placeholdersOfLines(const QStringList& lines)
{
    QSet<QString> out;
    for (const QString& line : lines)
        out.insert(line.left(line.indexOf(u'=')));
    return out;
}

// The Placeholder of every token, as a set, so a document kind's token list can be compared with
// the placeholders its template uses.
QSet<QString> placeholdersOfTokens(const TDocTokens& tokens)
{
    QSet<QString> out;
    for (const TDocToken& t : tokens)
        out.insert(t.Placeholder);
    return out;
}

// True only when the file opened for writing, which truncates it, and every byte went in.
bool WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Gives an empty string when the file cannot be opened, which callers test with isEmpty.
QString readText(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A picture that shows something: not missing, not of one colour, not nearly so.
bool showsSomething(const QImage& img)
{
    // Pictures under 50 pixels on a side count as showing nothing.
    if (img.isNull() || img.width() < 50 || img.height() < 50)
        return false;
    QSet<QRgb> colours;
    // Only every seventh pixel in each direction is sampled: a 1024×768 picture gives 147×110
    // samples, and more than 20 distinct colours among them are required.
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            colours.insert(img.pixel(x, y));
    return colours.size() > 20;
}

} // namespace

// Each private slot is a QTest case, run in declaration order; initTestCase assembles one shared
// folder once, and tests that change a folder assemble their own temporary one so the shared
// folder stays as delivered.
class TestFirstSale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void assembledFolderHasEveryDeliveredFile();
    void assemblingAgainKeepsTheHousesFiles();
    void starterScreenTemplatesUseOnlyWhatTheirStepSupplies();
    void starterDocumentTemplatesUseOnlyWhatTheirDocumentFills();
    void offsiteDatabaseHasNoStarterTemplates();
    void helpItemsOpenTheirDeliveredFiles();
    void makerPagesNeedTheUpdateAddress_data();
    void makerPagesNeedTheUpdateAddress();
    void manualLinksAndPicturesStayInsideHelp();
    void firstSaleOnAFreshFolder();
    void walkthroughPicturesAreMadeAgain();

private:
    QTemporaryDir m_folder;   // assembled once; tests that change it make their own
    // Resolves a path relative to the shared assembled folder.
    QString file(const QString& relative) const { return m_folder.filePath(relative); }
};

void TestFirstSale::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QString error;
    // Every later test that reads m_folder relies on this assembly with the "standard" variant, so
    // a failure here stops the run with the tool's error text.
    QVERIFY2(AssembleProgramFolder(m_folder.path(), QStringLiteral("standard"), &error), qPrintable(error));
}

void TestFirstSale::init()
{
    // Runs before each test so that state left by one test does not carry into the next.
    ResetSharedState();
}

void TestFirstSale::assembledFolderHasEveryDeliveredFile()
{
    // QFileInfo::size gives 0 for a file that does not exist, so the size check covers both
    // absence and an empty file.
    QStringList expected = {"DB/ZYDB.dat", "Help/Help.htm", "Help/PMLC.htm", "Help/Produce.doc",
                            "BasicExcel/JS_A.rav", "BasicExcel/JS_B.rav", "BasicExcel/委托人信息.xls",
                            "BasicExcel/竞买人信息.xls", "BasicExcel/报名信息.xls", "Img/Skin.Skn",
                            "Img/MainBack.bmp"};
    // One picture per shot name of the sale road, so the folder holds exactly what the walkthrough
    // page shows.
    for (const QString& shot : TSaleRoad::ShotNames())
        expected << QStringLiteral("Help/shots/") + shot + QStringLiteral(".png");
    for (const QString& f : expected)
        QVERIFY2(QFileInfo(file(f)).size() > 0, qPrintable(f));

    // The settlement sheets print from the layouts the tool delivered.
    for (const char* layout : {"BasicExcel/JS_A.rav", "BasicExcel/JS_B.rav"}) {
        const Result<ReportLayout> loaded = ReportLayoutFile::Load(file(QLatin1String(layout)));
        QVERIFY2(loaded, qPrintable(loaded ? QString() : loaded.error()));
    }

    // "系统功能介绍": RTF under the .doc name, holding the manual's overview and nothing past it.
    QFile doc(file("Help/Produce.doc"));
    QVERIFY(doc.open(QIODevice::ReadOnly));
    const QByteArray rtf = doc.readAll();
    // The RTF signature is checked before parsing, so a binary document under the .doc name fails
    // here rather than inside the reader.
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QTextDocument read;
    QString error;
    QVERIFY2(Rtf::Read(rtf, read, &error), qPrintable(error));
    const QString text = read.toPlainText();
    // On failure the first 200 characters of the text are shown.
    QVERIFY2(text.contains(QStringLiteral("系统功能")), qPrintable(text.left(200)));
    QVERIFY(text.contains(QStringLiteral("现场竞价")));
    QVERIFY(!text.contains(QStringLiteral("提示信息及处理办法")));
}

// Simulates a house's changes to an assembled folder, then assembles again: the program's manual
// is restored, a deleted layout comes back, the house's xls stays, an unedited earlier layout is
// replaced, an edited one stays, and deleted step 8 screen templates are not put back.
void TestFirstSale::assemblingAgainKeepsTheHousesFiles()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(AssembleProgramFolder(dir.path(), QStringLiteral("standard"), &error), qPrintable(error));
    const QString manual = dir.filePath("Help/Help.htm");
    // Kept before overwriting so the manual can be compared with what reassembly brings back.
    const QByteArray delivered = ReadAllBytes(manual);
    QVERIFY(WriteBytes(manual, "<html>old</html>"));
    QVERIFY(WriteBytes(dir.filePath("BasicExcel/报名信息.xls"), "house copy"));
    QVERIFY(QFile::remove(dir.filePath("BasicExcel/JS_B.rav")));
    // The buyer's layout as the first release delivered it, never edited: this release's
    // replaces it. An edited one is the house's and stays (below).
    const QByteArray deliveredLayout = ReadAllBytes(dir.filePath("BasicExcel/JS_A.rav"));
    const QByteArray earlierLayout = ReadAllBytes(QStringLiteral(PM_TEST_DATA_DIR "/settlement/earlier/JS_A.rav"));
    // The earlier layout must exist and differ from this release's, or the replacement check below
    // would prove nothing.
    QVERIFY(!earlierLayout.isEmpty() && earlierLayout != deliveredLayout);
    QVERIFY(WriteBytes(dir.filePath("BasicExcel/JS_A.rav"), earlierLayout));
    {
        // The block ends dm's life before the folder is assembled again.
        TDM dm;
        QVERIFY(dm.OpenFile(dir.filePath("DB/ZYDB.dat")));
        // Templates of step 8 are removed here; the last check shows reassembly leaves their count
        // at 0.
        QVERIFY(dm.Exec("Delete from TFaceModel where ModelType=8"));
    }
    QVERIFY2(AssembleProgramFolder(dir.path(), QStringLiteral("standard"), &error), qPrintable(error));
    QCOMPARE(ReadAllBytes(manual), delivered);                     // the program's files follow it
    QVERIFY(QFileInfo::exists(dir.filePath("BasicExcel/JS_B.rav")));
    QCOMPARE(ReadAllBytes(dir.filePath("BasicExcel/报名信息.xls")), QByteArray("house copy"));
    QCOMPARE(ReadAllBytes(dir.filePath("BasicExcel/JS_A.rav")), deliveredLayout);
    // The edited copy differs from the earlier delivered layout, so reassembly must treat it as
    // the house's; the inequality check makes sure replace actually changed a byte.
    const QByteArray edited = QByteArray(earlierLayout).replace("拍卖会：", "拍卖专场：");
    QVERIFY(edited != earlierLayout);
    QVERIFY(WriteBytes(dir.filePath("BasicExcel/JS_A.rav"), edited));
    QVERIFY2(AssembleProgramFolder(dir.path(), QStringLiteral("standard"), &error), qPrintable(error));
    QCOMPARE(ReadAllBytes(dir.filePath("BasicExcel/JS_A.rav")), edited);
    TDM dm;
    QVERIFY(dm.OpenFile(dir.filePath("DB/ZYDB.dat")));
    QCOMPARE(dm.GetDataBySQL("Select count(*) from TFaceModel where ModelType=8"), QStringLiteral("0"));
}

// Builds, for each screen step, the placeholder keys the console's line builders produce, then
// checks that every starter screen template's text items use only those plus the display's own.
void TestFirstSale::starterScreenTemplatesUseOnlyWhatTheirStepSupplies()
{
    // What the console sends with each step, and what the display adds for any template.
    const QDateTime now = QDateTime::currentDateTime();
    const Handoff::TOrganiser org;
    Handoff::TLiveContext live;
    live.Now = now;
    // The display fills these three for any template, whatever the step.
    const QSet<QString> display = {QStringLiteral("[<起始价>]"), QStringLiteral("[<增价幅度>]"),
                                   QStringLiteral("[<竟价单位>]")};
    // Only the keys matter, so the builders are called with empty data.
    const QSet<QString> general = placeholdersOfLines(Handoff::PushTemplateLines(now, org, 1, {}, {}, {}, {}, {}));
    const QSet<QString> opening = placeholdersOfLines(Handoff::OpeningLines(now, org, {}));
    // A bidding screen is shown at start, on refresh and on price cut, so only the keys all three
    // builders supply are safe; the intersection keeps just those.
    QSet<QString> bidding = placeholdersOfLines(Handoff::StartLines(live));
    bidding &= placeholdersOfLines(Handoff::RefreshLines(live, std::nullopt, {}));
    bidding &= placeholdersOfLines(Handoff::PriceCutLines(live, 1));
    // Step 0 gets the intersection of the opening and general keys because its screen is also
    // pushed from the chooser; step 4 gets the keys of a push that carries lot data.
    const QMap<int, QSet<QString>> supplied = {
        {0, opening & general},   // the opening screen, also pushed from the chooser
        {1, general}, {2, general}, {3, general}, {8, general},
        {4, placeholdersOfLines(Handoff::PushTemplateLines(now, org, 1, {}, {}, {}, {}, TLotInfo()))},
        {5, bidding},
        {6, placeholdersOfLines(Handoff::NoSaleLines(now, 0))},
        {7, placeholdersOfLines(Handoff::HammerLines(now, 1, 1, 0, std::nullopt))}};

    TDM dm;
    QVERIFY(dm.OpenFile(file("DB/ZYDB.dat")));
    // Ordering by ModelType then ModelName makes the first row of each step the alphabetically
    // first name, the one firstOfStep records and compares below.
    const Result<TRowSet> rows = dm.SelectRows("Select ID, ModelName, ModelType, IncludePIC from TFaceModel "
                                               "Order by ModelType, ModelName");
    QVERIFY(rows);
    QSet<int> steps;
    QMap<int, QString> firstOfStep;
    for (int r = 0; r < int(rows->rows.size()); ++r) {
        const int id = rows->value(r, "ID").toInt();
        const int step = rows->value(r, "ModelType").toInt();
        const QString name = rows->value(r, "ModelName").toString();
        // Every starter screen template carries the example prefix.
        QVERIFY2(name.startsWith(QStringLiteral("示例-")), qPrintable(name));
        steps.insert(step);
        if (!firstOfStep.contains(step))
            firstOfStep.insert(step, name);
        QList<TDisplayText> items;
        QString error;
        // Each template's text items and background picture sit under DB/ModelFile, named by its
        // ID with .TXT and .JPG.
        QVERIFY2(FaceModelFile::Load(file(QStringLiteral("DB/ModelFile/%1.TXT").arg(id)), items, &error),
                 qPrintable(error));
        QVERIFY(!items.isEmpty());
        const QImage back(file(QStringLiteral("DB/ModelFile/%1.JPG").arg(id)));
        // Backgrounds are 1024×768, and every text item must end inside that area.
        QCOMPARE(back.size(), QSize(1024, 768));
        for (const TDisplayText& item : items) {
            // supplied.value gives an empty set for a step not in the map, so every placeholder of
            // such a template would count as unsupplied.
            const QSet<QString> unsupplied = placeholdersIn(item.Text) - supplied.value(step) - display;
            QVERIFY2(unsupplied.isEmpty(), qPrintable(name + ": " + QStringList(unsupplied.values()).join(u' ')));
            QVERIFY(item.Right <= 1024 && item.Bottom <= 768);
        }
    }
    // Together the templates cover all nine steps, 0 to 8.
    QCOMPARE(steps, QSet<int>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // "默认选择" takes the first of each step: a bidding screen without a picture area, so a lot
    // without a picture can be saved; the lot's data screen shows the picture.
    QCOMPARE(firstOfStep.value(5), QStringLiteral("示例-竞价"));
    QCOMPARE(dm.GetDataBySQL("Select IncludePIC from TFaceModel where ModelName='示例-竞价'"), QStringLiteral("0"));
    QCOMPARE(dm.GetDataBySQL("Select IncludePIC from TFaceModel where ModelName='示例-拍品资料'"), QStringLiteral("1"));
    QCOMPARE(dm.GetDataBySQL("Select IncludePIC from TFaceModel where ModelName='示例-竞价（带图片）'"),
             QStringLiteral("1"));
    // No fee bands: they are the house's prices.
    QCOMPARE(dm.GetDataBySQL("Select count(*) from TCastRate"), QStringLiteral("0"));
}

// Calls each document kind's token builder with empty data to get the placeholders it fills, then
// checks that each stored document template uses at least five placeholders and only filled ones.
void TestFirstSale::starterDocumentTemplatesUseOnlyWhatTheirDocumentFills()
{
    const TSysPara para;
    const QDate today = QDate::currentDate();
    const QMap<int, QSet<QString>> filled = {
        {int(TDocKind::HighPrice), placeholdersOfTokens(HighPriceTokens({}, para, today))},
        {int(TDocKind::SaleEnsure), placeholdersOfTokens(SaleEnsureTokens({}, para, today, today))},
        {int(TDocKind::RegisterNotice), placeholdersOfTokens(RegisterNoticeTokens({}, para, today, {}))},
        {int(TDocKind::ServerCust), placeholdersOfTokens(ServerCustTokens({}, para, today, [] { return true; }))}};

    TDM dm;
    QVERIFY(dm.OpenFile(file("DB/ZYDB.dat")));
    const Result<TRowSet> rows = WordModelStore::ReadList(dm);
    QVERIFY(rows);
    // Exactly four templates, and the kinds set below shows one of each of 0 to 3.
    QCOMPARE(int(rows->rows.size()), 4);
    QSet<int> kinds;
    for (int r = 0; r < int(rows->rows.size()); ++r) {
        const int id = rows->value(r, "ID").toInt();
        const int kind = rows->value(r, "UseType").toInt();
        kinds.insert(kind);
        // Each template is stored for any ResType and marked as in use.
        QCOMPARE(rows->value(r, "ResType").toInt(), WordModelStore::AnyResType);
        QCOMPARE(rows->value(r, "NowUse").toInt(), 1);
        const Result<RichDoc> content = WordModelStore::ReadDocument(dm, id);
        QVERIFY2(content, qPrintable(content ? QString() : content.error()));
        QTextDocument doc;
        // Converting to a QTextDocument decodes the HTML entities, so placeholders are found in
        // the plain text as written.
        RichDocIO::ToTextDocument(*content, doc);
        const QString text = doc.toPlainText();
        const QSet<QString> used = placeholdersIn(text);
        // The minimum of five keeps an empty or placeholder-free template from passing with
        // nothing to check.
        QVERIFY2(used.size() >= 5, qPrintable(text));
        const QSet<QString> unfilled = used - filled.value(kind);
        QVERIFY2(unfilled.isEmpty(), qPrintable(QStringList(unfilled.values()).join(u' ')));
    }
    QCOMPARE(kinds, QSet<int>({0, 1, 2, 3}));
    // The commission in words carries no unit: the template writes it.
    const Result<RichDoc> deal = WordModelStore::ReadDocument(
        dm, dm.GetDataBySQL("Select ID from TWordModel where UseType=1").toInt());
    QVERIFY(deal);
    // In stored HTML the angle brackets are escaped, hence the entities; the unit must follow the
    // placeholder in the template itself.
    QVERIFY(deal->html.contains(QStringLiteral("[&lt;竞买人佣金金额大写&gt;]元")));
}

// The "offsite" variant creates its own database file, YDZYDB.dat, with no screen or document
// templates, yet still delivers the help files.
void TestFirstSale::offsiteDatabaseHasNoStarterTemplates()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(AssembleProgramFolder(dir.path(), QStringLiteral("offsite"), &error), qPrintable(error));
    TDM dm;
    QVERIFY(dm.OpenFile(dir.filePath("DB/YDZYDB.dat")));
    QCOMPARE(dm.GetDataBySQL("Select count(*) from TFaceModel"), QStringLiteral("0"));
    QCOMPARE(dm.GetDataBySQL("Select count(*) from TWordModel"), QStringLiteral("0"));
    QVERIFY(QFileInfo::exists(dir.filePath("Help/Help.htm")));
}

void TestFirstSale::helpItemsOpenTheirDeliveredFiles()
{
    MessageRecorder messages(true);
    ProgramSession session;
    StartupOptions options;
    options.programFolder = m_folder.path();
    options.showSplash = false;
    // The console is started on the shared folder without a splash screen.
    QVERIFY(session.Start(options));
    TfrmMainPM& console = *session.Console();
    QStringList reached;
    // OpenExternal is replaced so the test records each target instead of opening it.
    console.OpenExternal = [&](const QString& target, bool) {
        reached << target;
        return true;
    };
    for (const char* item : {"N30", "N27", "dd1"})
        Child<QAction>(console, item)->trigger();
    // No message shown means each help file was found before being opened.
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(reached.size(), 3);
    // Targets come in trigger order, so each action is paired with its own file.
    QCOMPARE(reached, QStringList({file("Help/Produce.doc"), file("Help/Help.htm"), file("Help/PMLC.htm")}));
}

void TestFirstSale::makerPagesNeedTheUpdateAddress_data()
{
    // Rows give the update address, the page expected to open, and the message expected instead:
    // an address with or without a trailing slash yields the same page, and an empty or blank one
    // opens nothing and shows NoMakerSiteText.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("address set") << "https://update.example.org" << "https://update.example.org/PMJSfiles/PMXC.htm"
                                 << "";
    QTest::newRow("address with slash") << "https://update.example.org/"
                                        << "https://update.example.org/PMJSfiles/PMXC.htm" << "";
    QTest::newRow("no address") << "" << "" << NoMakerSiteText;
    QTest::newRow("blank address") << "  " << "" << NoMakerSiteText;
}

void TestFirstSale::makerPagesNeedTheUpdateAddress()
{
    QFETCH(QString, base);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    TestAppDir app;
    QVERIFY(app.ok());
    MessageRecorder messages(true);
    TfrmMainPM console;
    // The address is set after the console exists, so the action must read UpdateBaseURL when it
    // is triggered.
    UpdateBaseURL = base;
    QStringList reached;
    console.OpenExternal = [&](const QString& target, bool) {
        reached << target;
        return true;
    };
    Child<QAction>(console, "N40")->trigger();
    // An empty expectation stands for nothing opened and no message shown.
    QCOMPARE(reached, opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

// For each manual page, collects the id anchors, then checks every href and src: a fragment-only
// link must name an id on the same page, and any other must be relative and resolve to an existing
// file under Help.
void TestFirstSale::manualLinksAndPicturesStayInsideHelp()
{
    static const QRegularExpression ref(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
    static const QRegularExpression anchor(QStringLiteral("id=\"([^\"]+)\""));
    const QDir help(file("Help"));
    // The trailing slash keeps a sibling folder whose name merely begins with "Help" from passing
    // the prefix check.
    const QString helpRoot = help.canonicalPath() + u'/';
    for (const char* page : {"Help.htm", "PMLC.htm"}) {
        const QString html = readText(help.filePath(QLatin1String(page)));
        QVERIFY(!html.isEmpty());
        QSet<QString> ids;
        for (auto it = anchor.globalMatch(html); it.hasNext();)
            ids.insert(it.next().captured(1));
        int links = 0;
        // Fragment links are counted too, since continue still runs the increment; more than three
        // links are required so a nearly empty page fails.
        for (auto it = ref.globalMatch(html); it.hasNext(); ++links) {
            const QString target = it.next().captured(1);
            const QString where = QLatin1String(page) + QStringLiteral(": ") + target;
            if (target.startsWith(u'#')) {
                QVERIFY2(ids.contains(target.mid(1)), qPrintable(where));
                continue;
            }
            // A colon excludes schemes such as http: or file: and drive letters; a leading slash
            // would leave the folder.
            QVERIFY2(!target.contains(u':') && !target.startsWith(u'/'), qPrintable(where));
            // The fragment after "#" is cut off before resolving; canonicalFilePath then resolves
            // "..", so a link climbing out of Help fails the prefix check.
            const QFileInfo resolved(help.filePath(target.section(u'#', 0, 0)));
            QVERIFY2(resolved.isFile(), qPrintable(where));
            QVERIFY2(resolved.canonicalFilePath().startsWith(helpRoot), qPrintable(where));
        }
        QVERIFY(links > 3);
    }
    // The walkthrough shows every picture its tool makes, in the road's order.
    static const QRegularExpression shot(QStringLiteral("src=\"shots/([^\"]+)\\.png\""));
    QStringList shown;
    for (auto it = shot.globalMatch(readText(help.filePath("PMLC.htm"))); it.hasNext();)
        shown << it.next().captured(1);
    // Both the order and the count of pictures must equal the road's shot names.
    QCOMPARE(shown, TSaleRoad::ShotNames());
}

void TestFirstSale::firstSaleOnAFreshFolder()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY2(AssembleProgramFolder(dir.path(), QStringLiteral("standard"), &error), qPrintable(error));
    ProgramSession session;
    StartupOptions options;
    options.programFolder = dir.path();
    options.showSplash = false;
    QVERIFY(session.Start(options));
    TSaleRoad road;
    QVERIFY2(road.Run(*session.Console()), qPrintable(road.Failure));
    TDM& dm = *DM;

    // "默认选择" took one template of each step, and the lot the three it needs.
    QCOMPARE(dm.GetDataBySQL("Select count(*) from TPubModel where MainID=?", {road.PubID}), QStringLiteral("9"));
    QCOMPARE(dm.GetDataBySQL("Select ModelName from TFaceModel where ID=(Select JJModelID from TRes where ID=?)",
                             {road.LotID}),
             QStringLiteral("示例-竞价"));
    QCOMPARE(dm.GetDataBySQL("Select ModelName from TFaceModel where ID=(Select CJModelID from TRes where ID=?)",
                             {road.LotID}),
             QStringLiteral("示例-成交"));
    QCOMPARE(dm.GetDataBySQL("Select ModelName from TFaceModel where ID=(Select LPModelID from TRes where ID=?)",
                             {road.LotID}),
             QStringLiteral("示例-流拍"));

    // The audience saw every step filled in.
    const QStringList steps = {"opening", "start", "bid", "hammer"};
    // The expected keys are listed alphabetically, not in the road's order.
    QCOMPARE(road.DisplayTexts.keys(), QStringList({"bid", "hammer", "opening", "start"}));
    for (const QString& step : steps) {
        const QString shown = road.DisplayTexts.value(step).join(u'\n');
        // No "[<" left means every placeholder on that screen was replaced.
        QVERIFY2(!shown.isEmpty() && !shown.contains(QStringLiteral("[<")), qPrintable(step + ":\n" + shown));
    }
    QVERIFY(road.DisplayTexts.value("opening").contains(QStringLiteral("华辰拍卖有限公司")));
    QVERIFY(road.DisplayTexts.value("start").join(u'\n').contains(road.LotCode));
    QVERIFY(road.DisplayTexts.value("bid").contains(QStringLiteral("号牌：8")));
    QVERIFY(road.DisplayTexts.value("hammer").contains(QStringLiteral("恭喜8号竞买人")));

    // The deal confirmation from the example template, every placeholder filled, and saved.
    const QString doc = road.Confirmation;
    // The confirmation must hold no unreplaced placeholder and must carry the bidder, lot, sale
    // code, amount in words and house name.
    QVERIFY2(!doc.contains(QStringLiteral("[<")), qPrintable(doc));
    for (const QString& part : {road.BidderName, road.LotCode, road.PubCode, QStringLiteral("陆拾万元"),
                                QStringLiteral("华辰拍卖有限公司")})
        QVERIFY2(doc.contains(part), qPrintable(part + "\n" + doc));
    // The document was saved for the deal, not only shown.
    QVERIFY(GeneratedDoc::Exists(TDocKind::SaleEnsure, road.DealID));
}

void TestFirstSale::walkthroughPicturesAreMadeAgain()
{
    QDir out(QStringLiteral(PM_HELPSHOTS_OUT));
    // Either the old output was removed or none was there, so earlier pictures cannot pass as new
    // ones.
    QVERIFY(out.removeRecursively() || !out.exists());
    QProcess tool;
    tool.start(QStringLiteral(PM_HELPSHOTS_TOOL), {out.path()});
    // waitForFinished returns false after 180000 ms, three minutes, failing the test if the tool
    // hangs.
    QVERIFY(tool.waitForFinished(180000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(tool.readAllStandardError())));
    for (const QString& name : TSaleRoad::ShotNames()) {
        const QImage img(out.filePath(name + QStringLiteral(".png")));
        QVERIFY2(showsSomething(img), qPrintable(name));
    }
}

int main(int argc, char** argv)
{
    // The tests create widgets, so a QApplication is needed rather than a core application.
    QApplication a(argc, argv);
    TestFirstSale t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_firstsale.moc"
