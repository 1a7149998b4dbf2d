// The example screen templates of a new program folder, as the room sees them on a 1024 x 768
// projector: with names of sixty characters every text stays whole and on the screen (and off
// the lot's picture), and every amount shows whether it is in 万元 or in 元.

#include "facemodelfile.h"
#include "handoff.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uDM.h"
#include "uShowModel.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Long name material for every name field; sixty() puts a lead in front of it and cuts it, so each
// field gets its own long name.
const QString Name60 = QStringLiteral("2026年秋季国有资产及司法委托资产综合拍卖会暨滨江新区临江大道东侧规划三路北侧国有建设用地使用权整体转让项目");

// Puts lead before Name60 and keeps at most the first 60 characters. For example, sixty("拍品")
// starts with "拍品" followed by Name60, so the lot name and the auction name differ from their
// first character.
QString sixty(const QString& lead)
{
    return (lead + Name60).left(60);
}

// Placeholders whose text shows a money amount; the list is built once on the first call and
// shared by every later call.
const QStringList& amountPlaceholders()
{
    static const QStringList p = {QStringLiteral("[<起拍价>]"), QStringLiteral("[<增价幅度>]"), QStringLiteral("[<总价>]"),
                                  QStringLiteral("[<成交价>]"), QStringLiteral("[<单价>]"), QStringLiteral("[<起始价>]")};
    return p;
}

// Matches substrings, so a label with "[<总价>]" among other words counts as an amount; a text with
// none of the listed placeholders gives false.
bool holdsAmount(const QString& text)
{
    for (const QString& p : amountPlaceholders())
        if (text.contains(p))
            return true;
    return false;
}

} // namespace

class TestStarterTemplates : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyTextStaysOnTheScreen_data();
    void everyTextStaysOnTheScreen();

private:
    // Program folder made by the assembly tool; it lives for the whole run because AppPath points
    // into it until cleanup.
    QTemporaryDir m_dir;
    // Owns the database opened on the folder's DB/ZYDB.dat; the global DM only borrows it.
    std::unique_ptr<TDM> m_dm;
    // Global values replaced in initTestCase and put back in cleanupTestCase.
    QString m_previousAppPath;
    TDM* m_previousDM = nullptr;
    // IDs of the two TRes lots, with MoneyUnit 0 and 1; they stay 0 until initTestCase inserts
    // them.
    int m_lotWan = 0;
    int m_lotYuan = 0;
};

void TestStarterTemplates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QProcess tool;
    // Builds a fresh program folder in m_dir with the "standard" argument. waitForFinished allows
    // it two minutes, and a non-zero exit puts the tool's error output into the failure.
    tool.start(QStringLiteral(PM_ASSEMBLE_TOOL), {m_dir.path(), QStringLiteral("standard")});
    QVERIFY(tool.waitForFinished(120000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());
    // Shared state is reset first, then AppPath and DM are switched to the new folder; both old
    // values are kept for cleanup.
    ResetSharedState();
    m_previousAppPath = AppPath;
    AppPath = m_dir.path() + u'/';
    m_dm = std::make_unique<TDM>();
    QString error;
    QVERIFY2(m_dm->OpenFile(m_dir.filePath(QStringLiteral("DB/ZYDB.dat")), &error), qPrintable(error));
    m_previousDM = DM;
    // From here, code that reads the global DM works on the new folder's database.
    DM = m_dm.get();
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("DisplayWork")));

    // Runs one statement and returns the new row's ID as an int. On failure it only warns, and if
    // no ID comes back toInt gives 0, which the callers' "> 0" checks catch.
    auto insert = [this](const QString& sql, const SqlParams& params) {
        QVariant id;
        QString why;
        if (!m_dm->Exec(sql, params, &why, &id))
            qWarning() << why;
        return id.toInt();
    };
    const int pub = insert(QStringLiteral("insert into TPubMain (PubCode, PMHName) values ('GG-2026-Q', ?)"),
                           {sixty(QString())});
    QVERIFY(pub > 0);
    // Adds one lot per money unit under the same publication. The ResCode ends in the unit, so
    // moneyUnit 0 gives "HD2026018-000" and 1 gives "HD2026018-001".
    auto lot = [&](int moneyUnit) {
        return insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, MoneyUnit, "
                                     "MoneyStart, MoneyStep) values (?, 18, ?, ?, 12345.6789, '平方米', ?, 123456.789, 5)"),
                      {pub, QStringLiteral("HD2026018-00%1").arg(moneyUnit), sixty(QStringLiteral("拍品")), moneyUnit});
    };
    m_lotWan = lot(0);
    m_lotYuan = lot(1);
    QVERIFY(m_lotWan > 0 && m_lotYuan > 0);
    // The display window opens only after the database and folders are ready; each data row then
    // reuses this one window.
    QVERIFY(ShowFaceModelScreen2(2));
    QVERIFY(TfrmSHowModel::DisplayWindow());
    QVERIFY(QTest::qWaitForWindowExposed(TfrmSHowModel::DisplayWindow()));
}

void TestStarterTemplates::cleanupTestCase()
{
    // Closing may finish later, so QTRY_VERIFY polls until no display window is left.
    if (TfrmSHowModel* d = TfrmSHowModel::DisplayWindow())
        d->close();
    QTRY_VERIFY(!TfrmSHowModel::DisplayWindow());
    // Globals are restored before m_dm is freed, so DM never points at a deleted TDM.
    DM = m_previousDM;
    AppPath = m_previousAppPath;
    m_dm.reset();
}

void TestStarterTemplates::everyTextStaysOnTheScreen_data()
{
    QTest::addColumn<int>("moneyUnit");
    QTest::newRow("lot in 万元") << 0;
    QTest::newRow("lot in 元") << 1;
}

void TestStarterTemplates::everyTextStaysOnTheScreen()
{
    QFETCH(int, moneyUnit);
    // Picks the lot inserted for this row's money unit.
    const int lotId = moneyUnit == 0 ? m_lotWan : m_lotYuan;
    // The amounts follow MoneyStart 123456.789: for 万元 it shows as 123456.7890, and for 元 as
    // 123456.789 × 10000 = 1234567890.00.
    const QString unit = moneyUnit == 0 ? QStringLiteral("万元") : QStringLiteral("元");
    // Every value any step may send, the names at their longest, the amounts as the console
    // formats them for the lot's unit.
    const QString price = moneyUnit == 0 ? QStringLiteral("123456.7890") : QStringLiteral("1234567890.00");
    QStringList paras;
    // Each pair becomes one Handoff line of name and value; the whole list is sent for every
    // template.
    auto add = [&paras](const char* name, const QString& value) { paras << Handoff::Line(QString::fromUtf8(name), value); };
    add("当前日期", QStringLiteral("2026年10月18日"));
    add("主办单位名称", sixty(QStringLiteral("主办")));
    add("主办单位地址", sixty(QStringLiteral("地址")));
    add("开户银行", sixty(QStringLiteral("银行")));
    add("银行帐号", QStringLiteral("6222 0210 0101 2345 678"));
    add("所属地市", QStringLiteral("滨江市"));
    add("地市简称", QStringLiteral("滨"));
    add("拍卖会名称", sixty(QString()));
    add("公告号", QStringLiteral("GG-2026-Q"));
    add("公告标题", sixty(QStringLiteral("公告")));
    add("交易序号", QStringLiteral("18"));
    add("拍品类型", QStringLiteral("国有建设用地使用权"));
    add("拍品编码", QStringLiteral("HD2026018-001"));
    add("拍品名称", sixty(QStringLiteral("拍品")));
    add("数量", QStringLiteral("12345.6789"));
    add("单位", QStringLiteral("平方米"));
    add("起拍价", price);
    add("增价幅度", QStringLiteral("5"));
    add("总价", price);
    add("单价", price);
    add("成交价", price);
    add("号牌", QStringLiteral("888"));

    TfrmSHowModel* d = TfrmSHowModel::DisplayWindow();
    QVERIFY(d);
    QCOMPARE(d->size(), QSize(1024, 768));
    // Rectangle of the window in its own coordinates, with the origin at the top left, 1024 × 768.
    const QRect screen = d->rect();
    const Result<TRowSet> rows = m_dm->SelectRows(QStringLiteral(
        "Select ID, ModelName, IncludePIC, PICLeft, PICTop, PICWidth, PICHeight from TFaceModel Order by ID"));
    QVERIFY(rows);
    // The standard folder is expected to hold at least nine templates; each one is checked in
    // turn, ordered by ID.
    QVERIFY(rows->rows.size() >= 9);
    for (int r = 0; r < int(rows->rows.size()); ++r) {
        const int id = rows->value(r, "ID").toInt();
        const QString name = rows->value(r, "ModelName").toString();
        QList<TDisplayText> source;
        // The item file gives the item count and the source texts with their placeholders.
        // holdsAmount needs these because the shown texts have the placeholders filled in.
        QVERIFY(FaceModelFile::Load(FaceModelFile::ItemFileName(id), source));
        QVERIFY(Handoff::WriteUpdate(paras, id, lotId));
        // Waits until the model-ID handoff file is gone, the sign that the display took the
        // update; processEvents then lets the window finish before its texts are read.
        QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::ModelIDFile)));
        QCoreApplication::processEvents();

        const QStringList texts = d->ItemTexts();
        const QList<TfrmSHowModel::TDrawnText> drawn = d->DrawnTexts();
        QCOMPARE(texts.size(), source.size());
        QCOMPARE(drawn.size(), source.size());
        // Only a template with IncludePIC 1 has a picture to keep clear of; otherwise the null
        // rectangle makes the overlap check pass.
        const QRect picture = rows->value(r, "IncludePIC").toInt() == 1
                                  ? QRect(rows->value(r, "PICLeft").toInt(), rows->value(r, "PICTop").toInt(),
                                          rows->value(r, "PICWidth").toInt(), rows->value(r, "PICHeight").toInt())
                                  : QRect();
        for (int i = 0; i < drawn.size(); ++i) {
            const QString where = name + u':' + texts.at(i);
            // Whole, inside the screen, legible, and not under the lot's picture.
            QCOMPARE(drawn.at(i).lines.join(QString()), texts.at(i));
            QVERIFY2(screen.contains(drawn.at(i).ink), qPrintable(where));
            // 12 pixels is the smallest font size counted as legible.
            QVERIFY2(QFontInfo(drawn.at(i).font).pixelSize() >= 12, qPrintable(where));
            QVERIFY2(picture.isNull() || !picture.intersects(drawn.at(i).ink), qPrintable(where));
            // An amount shows its unit, on its own line or on the label just above it.
            if (holdsAmount(source.at(i).Text)) {
                // The unit may sit on the label item just before the amount; i > 0 keeps the first
                // item from looking before the start of the list.
                const bool withUnit = texts.at(i).contains(unit) || (i > 0 && texts.at(i - 1).contains(unit));
                QVERIFY2(withUnit, qPrintable(where));
                // "万元" contains "元", so the check above would also pass a 元 lot shown in 万元; this
                // rules that out on the amount's own text.
                if (moneyUnit == 1)
                    QVERIFY2(!texts.at(i).contains(QStringLiteral("万元")), qPrintable(where));
            }
        }
    }
}

PM_TWO_SCREEN_TEST_MAIN(TestStarterTemplates)
#include "test_startertemplates.moc"
