// The audience display fed through the hand-off files, on an offscreen desktop with two screens.

#include "notifier.h"
#include "facemodelfile.h"
#include "gbktext.h"
#include "handoff.h"
#include "richdoc.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "uShowModel.h"

#include "celltext.h"
#include "datagrid.h"
#include "designmetrics.h"
#include "resultsgrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One-colour RGB32 image, used for backgrounds and lot pictures whose colour the tests look for on
// screen.
QImage solid(int w, int h, const QColor& c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// A template item at the given position with the given text, unselected, on top of NewItem's
// defaults.
TDisplayText item(const QString& text, int left, int top)
{
    TDisplayText t = TDisplayText::NewItem(left, top);
    t.Text = text;
    t.Selected = false;
    return t;
}

// A template row with its background and items; returns its ID.
int makeTemplate(TestAppDir& app, const QList<TDisplayText>& items, const QImage& background = QImage(),
                 bool includePic = false, const QRect& pic = QRect(88, 208, 313, 441))
{
    // ModelType 5 and the picture area are stored on the template's row, with IncludePIC written
    // as 0 or 1.
    const int id = app.insert(QStringLiteral("insert into TFaceModel (ModelName, ModelType, IncludePIC, PICLeft, PICTop, "
                                             "PICWidth, PICHeight) values ('t', 5, ?, ?, ?, ?, ?)"),
                              {includePic ? 1 : 0, pic.left(), pic.top(), pic.width(), pic.height()})
                       .toInt();
    // A null background writes no file, so a template can have none;
    // templateWithoutBackgroundKeepsPrevious relies on that.
    if (!background.isNull())
        WriteFileAtomic(FaceModelFile::BackFileName(id), ImageBytes(background, "JPG"));
    FaceModelFile::Save(FaceModelFile::ItemFileName(id), items);
    return id;
}

QString line(const char* name, const QString& value)
{
    // Builds one name/value line of the parameter file, with the name converted from UTF-8.
    return Handoff::Line(QString::fromUtf8(name), value);
}

// An update counts as applied once both of its files are gone: the template-and-lot file and the
// parameter file.
bool handoffGone()
{
    return !QFile::exists(Handoff::FilePath(Handoff::ModelIDFile)) && !QFile::exists(Handoff::FilePath(Handoff::ParasFile));
}


// The display's controls, found by their object names.
class Controls : public ControlFinder {
public:
    using ControlFinder::ControlFinder;
    // Every test checks this before using the fields below.
    bool ok() const { return missing.isEmpty(); }
    // The paper as a full repaint draws it.
    QImage paper() const { return Paper->grab().toImage(); }

    QWidget* const Paper = named<QWidget>("Paper");
    QWidget* const PanelPIC = named<QWidget>("PanelPIC");
    QWidget* const PanelCG = named<QWidget>("PanelCG");
    QLabel* const PanelCGTitle = named<QLabel>("PanelCGTitle");
    QTableView* const Grid = named<QTableView>("Grid");
    QWidget* const PanelFJDoc = named<QWidget>("PanelFJDoc");
    QTextBrowser* const rve = named<QTextBrowser>("rve");
    QWidget* const Panel1 = named<QWidget>("Panel1");
    // The poll that reads the hand-off files. writerWakesTheDisplayWithoutThePoll stops it to show
    // that updates also arrive without it.
    QTimer* const TimerReadyPara = named<QTimer>("TimerReadyPara");
};

// The regions the paper is asked to paint.
class PaintSpy : public QObject {
public:
    // Starts watching the paper as soon as it is built; the counters then grow with every paint
    // event.
    explicit PaintSpy(QWidget* paper) { paper->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            // The union of all regions painted since the counters were last cleared, so a test can
            // tell whether a repaint covered the whole paper.
            painted += static_cast<QPaintEvent*>(e)->region();
            ++paints;
        }
        // Returning false lets the paint go ahead.
        return false;
    }
};

// What the window shows on its screen, as the platform holds it.
QImage onScreen(QWidget* w)
{
    // Grabbing from the screen gives what was last painted, unlike QWidget::grab, which paints the
    // widget afresh. Comparing the two shows whether partial repaints left stale pixels, and the
    // conversion lets them compare pixel for pixel.
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestDisplay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void twoScreensArePresent();
    void fullSizeDisplayOnSecondScreenWithoutFocus();
    void smallWindowAtTopRight();
    void bidFromConsoleAppearsInTexts();
    void placeholderSourcesInOrder();
    void noLotGivesZeroStartPrice();
    void loneModelIdWaitsForParas();
    void writerWakesTheDisplayWithoutThePoll();
    void bidOnTheSameLotReadsNoTemplateOrLot();
    void backgroundDecodedOncePerTemplate();
    void templateWithoutBackgroundKeepsPrevious();
    void mainPictureFitsAndFollowsTheLot();
    void mainPictureOutsideLotFolderIsNotShown();
    void attachmentPictureReplacesTemplate();
    void attachmentDocumentIsShown();
    void documentOfAnotherFormatOpensEmptyWithMessage();
    void resultsTableIsShown();
    void resultsTableFitsTheRoomsScreen_data();
    void resultsTableFitsTheRoomsScreen();
    void garbageIsIgnored_data();
    void garbageIsIgnored();
    void oneErrorPerUpdate();
    void templateErrorOnTheConsoleScreen();
    void unfilledPlaceholdersShowEmpty_data();
    void unfilledPlaceholdersShowEmpty();
    void partialRepaintsShowWhatAWholePaintShows_data();
    void partialRepaintsShowWhatAWholePaintShows();
    void drawingCentresAndShadows();
    void boxCentringAtWindowScale_data();
    void boxCentringAtWindowScale();
    void closeRequestClosesAndResetsCaption();
    void smallWindowAsksBeforeClosing();

private:
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_messages;
    // ID of lot P001, created in init under announcement GG-001.
    int m_lot = 0;
    // The nine-item template init builds; indexes into ItemTexts refer to its item order.
    int m_bidTemplate = 0;
    TfrmSHowModel* openLarge();
    // The display at template `m_bidTemplate`, small or on the second screen; null when it did not open.
    TfrmSHowModel* openBySize(bool small);
    static void bothDisplaySizes();
};

void TestDisplay::init()
{
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    m_messages = std::make_unique<MessageRecorder>();
    // The meeting name 春季拍卖会 reappears in the results title.
    const int pub = m_app->insert(QStringLiteral("insert into TPubMain (PubCode, PMHName) values ('GG-001', '春季拍卖会')")).toInt();
    // Lot P001 has start 12.5 and step 1 in money unit 0. The expected texts show these in 万元 with
    // four decimals: 12.5000万元 and 1.0000万元.
    m_lot = m_app->insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, MoneyUnit, MoneyStart, MoneyStep) "
                                         "values (?, 1, 'P001', '住宅', 0, 12.5, 1)"),
                          {pub})
                .toInt();
    // Parameter 面积, 120 平方米, which fills [<面积>].
    m_app->insert(QStringLiteral("insert into TResPara (ResID, ParaName, ParaValue, Unit) values (?, '面积', '120', '平方米')"),
                  {m_lot});
    // A calculated field. With a price of 15.0000 and an area of 120, 15 * 10000 / 120 = 1250,
    // formatted 0.00 with unit 元 as 1250.00元.
    m_app->insert(QStringLiteral("insert into TCalcField (PropertyName, PropertyType, FormatStr, Unit, CalcStr) "
                                 "values ('每平米价', 1, '0.00', '元', '[<总价>]*10000/[<面积>]')"));
    QList<TDisplayText> items;
    // Item 0 is centred on the window horizontally.
    TDisplayText code = item(QStringLiteral("[<公告号>]"), 0, 20);
    code.HShowCenter = true;
    // Items in the order tests index them: 0 announcement, 1 paddle, 2 price, 3 step twice, 4
    // start price, 5 area, 6 unit price, 7 a name no source supplies, 8 the paddle twice with no
    // text between.
    items << code << item(QStringLiteral("号牌：[<号牌>]"), 100, 100) << item(QStringLiteral("当前价：[<总价>]"), 100, 160)
          << item(QStringLiteral("[<增价幅度>] / [<增价幅度>]"), 100, 220) << item(QStringLiteral("起始价 [<起始价>]"), 100, 280)
          << item(QStringLiteral("面积：[<面积>]"), 100, 340) << item(QStringLiteral("单价估算：[<每平米价>]"), 100, 400)
          << item(QStringLiteral("[<未提供>]"), 100, 460) << item(QStringLiteral("[<号牌>][<号牌>]"), 100, 520);
    // Dark blue full-size background and a 400 x 400 picture area at (600, 100).
    m_bidTemplate = makeTemplate(*m_app, items, solid(1024, 768, QColor(0, 0, 90)), true, QRect(600, 100, 400, 400));
}

void TestDisplay::cleanup()
{
    // Closing and waiting for the window to go keeps one test's display out of the next.
    if (TfrmSHowModel* d = TfrmSHowModel::DisplayWindow())
        d->close();
    QTRY_VERIFY(!TfrmSHowModel::DisplayWindow());
    m_messages.reset();
    m_app.reset();
}

TfrmSHowModel* TestDisplay::openLarge()
{
    // Opens the second-screen display with argument 2 and waits until it is exposed; returns null
    // when either step fails.
    if (!ShowFaceModelScreen2(2))
        return nullptr;
    TfrmSHowModel* d = TfrmSHowModel::DisplayWindow();
    if (d && !QTest::qWaitForWindowExposed(d))
        return nullptr;
    return d;
}

void TestDisplay::twoScreensArePresent()
{
    // Every screen test depends on the offscreen desktop providing A as primary and B beside it.
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::primaryScreen()->name(), QStringLiteral("A"));
}

void TestDisplay::fullSizeDisplayOnSecondScreenWithoutFocus()
{
    // A console window with a focused line edit stands in for the operator's paddle field.
    QWidget console;
    auto* layout = new QVBoxLayout(&console);
    auto* paddle = new QLineEdit(&console);
    layout->addWidget(paddle);
    console.setGeometry(100, 100, 400, 300);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    paddle->setFocus();

    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QCOMPARE(d->geometry(), QRect(1280, 0, 1024, 768));
    QCOMPARE(d->screen()->name(), QStringLiteral("B"));
    // The display is flagged not to take focus. Opening it therefore leaves activation and the
    // focused field alone, and keys typed afterwards still reach the paddle field.
    QVERIFY(d->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(ShowWindowOpen);
    QTest::qWait(100);
    QTRY_COMPARE(QApplication::activeWindow(), &console);
    QCOMPARE(QApplication::focusWidget(), paddle);
    QVERIFY(!d->isActiveWindow());

    // The room's window keeps out of the operator's way when it changes, too.
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("7"))}, m_bidTemplate, m_lot));
    // The console stays active even after an update; the typed text shows the keys went to it.
    QTRY_VERIFY(handoffGone());
    QTest::qWait(50);
    QCOMPARE(QApplication::activeWindow(), &console);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("18+"));
    QCOMPARE(paddle->text(), QStringLiteral("18+"));
}

void TestDisplay::smallWindowAtTopRight()
{
    QVERIFY(ShowFaceModelSmall(m_bidTemplate));
    TfrmSHowModel* d = TfrmSHowModel::DisplayWindow();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(QTest::qWaitForWindowExposed(d));
    // The small window is a third of 1024 x 768, giving 341 x 256. It sits at the top right of the
    // 1280-wide screen A, so x = 1280 - 341 = 939.
    QCOMPARE(d->geometry(), QRect(1280 - 341, 0, 341, 256));
    QCOMPARE(d->screen()->name(), QStringLiteral("A"));
    QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(d->ScaleDiv, 3);
    // The picture area and the background take the window's scale.
    QCOMPARE(c.PanelPIC->geometry(), QRect(200, 33, 133, 133));
    QCOMPARE(d->GetBackRect(), QRect(0, 0, 341, 256));
    QVERIFY(!c.Panel1->isVisible());
}

void TestDisplay::bidFromConsoleAppearsInTexts()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    // Paint count before the update, to show the update led to a repaint.
    const quint64 painted = d->PaintCount();
    QVERIFY(Handoff::WriteUpdate({line("公告号", QStringLiteral("GG-001")), line("号牌", QStringLiteral("18")),
                                  line("总价", QStringLiteral("15.0000"))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    // The display takes the template and lot from the update.
    QCOMPARE(d->CurModelID, m_bidTemplate);
    QCOMPARE(d->CurResID, m_lot);
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：18"));
    QCOMPARE(d->ItemTexts().at(2), QStringLiteral("当前价：15.0000"));
    QTRY_VERIFY(d->PaintCount() > painted);

    // The next bid replaces the values in a fresh copy of the template.
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("21")), line("总价", QStringLiteral("16.0000"))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：21"));
    QCOMPARE(d->ItemTexts().at(2), QStringLiteral("当前价：16.0000"));
    QCOMPARE(m_messages->size(), 0);
}

void TestDisplay::placeholderSourcesInOrder()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    // The console's 增价幅度 keeps its trailing space, which is why two spaces precede the slash in
    // the expected text.
    QVERIFY(Handoff::WriteUpdate({line("公告号", QStringLiteral("GG-001")), line("号牌", QStringLiteral("18")),
                                  line("总价", QStringLiteral("15.0000")), line("增价幅度", QStringLiteral("2、5、8 "))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    // The unit price comes from init's calculated field: 15.0000 * 10000 / 120 gives 1250.00元.
    const QStringList expected = {QStringLiteral("GG-001"),
                                  QStringLiteral("号牌：18"),
                                  QStringLiteral("当前价：15.0000"),
                                  // the console's value takes the first, the lot's own the second
                                  QStringLiteral("2、5、8  / 1.0000万元"),
                                  QStringLiteral("起始价 12.5000万元"),
                                  QStringLiteral("面积：120平方米"),
                                  QStringLiteral("单价估算：1250.00元"),
                                  // what no source supplied is not shown to the room
                                  QString(),
                                  QStringLiteral("18")};
    QCOMPARE(d->ItemTexts(), expected);
}

void TestDisplay::noLotGivesZeroStartPrice()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QVERIFY(Handoff::WriteUpdate({line("当前日期", QStringLiteral("2025年01月2日"))}, m_bidTemplate, 0));
    QTRY_VERIFY(handoffGone());
    // With no lot the step is 0.0000万元. With no console value it fills the first occurrence, and
    // the second stays empty.
    QCOMPARE(d->ItemTexts().at(3), QStringLiteral("0.0000万元 / "));
    QCOMPARE(d->ItemTexts().at(4), QStringLiteral("起始价 0.0000万元"));
    // A calculated value without its inputs evaluates with zeros: 0/0 is NULL in SQLite, shown as 0.
    QCOMPARE(d->ItemTexts().at(6), QStringLiteral("单价估算：0.00元"));
}

void TestDisplay::loneModelIdWaitsForParas()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("5"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    // Only the template-and-lot file is written. Because it is still there 250 ms later and the
    // texts are unchanged, the display waits for the parameter file before applying either.
    QVERIFY(Handoff::WriteLines(Handoff::ModelIDFile, {QString::number(m_bidTemplate), QString::number(m_lot)}));
    QTest::qWait(250);
    QVERIFY(QFile::exists(Handoff::FilePath(Handoff::ModelIDFile)));
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：5"));
    // Once the parameters arrive both files are consumed and the new paddle shows.
    QVERIFY(Handoff::WriteLines(Handoff::ParasFile, {line("号牌", QStringLiteral("6"))}));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：6"));
}

void TestDisplay::writerWakesTheDisplayWithoutThePoll()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // The poll is stopped and its interval set to an hour so that nothing but the writer's own
    // wake-up can apply the update.
    c.TimerReadyPara->stop();
    c.TimerReadyPara->setInterval(60 * 60 * 1000);
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("33"))}, m_bidTemplate, m_lot));
    // Applied once the writer's handler has returned to the event loop, not inside it.
    QVERIFY(!handoffGone());
    // Delivering posted events and processing events is enough: after these both files are gone
    // without any timer firing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(handoffGone());
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：33"));
}

void TestDisplay::bidOnTheSameLotReadsNoTemplateOrLot()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("1"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    const QStringList first = d->ItemTexts();
    // With the template's row and the lot's tables refused, a bid still shows, without an error:
    // nothing of them is read again until the template or the lot changes.
    m_app->dm().SetFailPattern(QStringLiteral("from T"));
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("2"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    m_app->dm().SetFailPattern(QString());
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：2"));
    // The item count matches the first update, so the cached template was used rather than an
    // empty one.
    QCOMPARE(d->ItemTexts().size(), first.size());
    QVERIFY(m_messages->texts().isEmpty());
}

void TestDisplay::backgroundDecodedOncePerTemplate()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("1"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    // The cache key identifies the decoded image. It stays the same over three bids, so the
    // background was not decoded again for the same template.
    const qint64 key = d->ImageBack.cacheKey();
    QCOMPARE(d->ImageBack.size(), QSize(1024, 768));
    for (int i = 2; i < 5; ++i) {
        QVERIFY(Handoff::WriteUpdate({line("号牌", QString::number(i))}, m_bidTemplate, m_lot));
        QTRY_VERIFY(handoffGone());
        QCOMPARE(d->ImageBack.cacheKey(), key);
    }
    // A background saved again is decoded again.
    QTest::qWait(20);
    // Rewriting the file with a different 800 x 600 picture must give a new decoded background on
    // the next update.
    QVERIFY(WriteFileAtomic(FaceModelFile::BackFileName(m_bidTemplate),
                            ImageBytes(solid(800, 600, Qt::green), "JPG")));
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("9"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->ImageBack.size(), QSize(800, 600));
}

void TestDisplay::templateWithoutBackgroundKeepsPrevious()
{
    // A template with one plain item and no background file.
    const int bare = makeTemplate(*m_app, {item(QStringLiteral("中场休息"), 10, 10)});
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QVERIFY(Handoff::WriteUpdate({}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    const qint64 key = d->ImageBack.cacheKey();
    // Switching to it replaces the items but keeps the previous template's image, checked through
    // its cache key.
    QVERIFY(Handoff::WriteUpdate({}, bare, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->ItemTexts(), QStringList{QStringLiteral("中场休息")});
    QCOMPARE(d->ImageBack.cacheKey(), key);
}

void TestDisplay::mainPictureFitsAndFollowsTheLot()
{
    // Template with a 625 x 400 picture area at (100, 100) and no background.
    const int tpl = makeTemplate(*m_app, {item(QStringLiteral("[<号牌>]"), 10, 10)}, QImage(), true,
                                 QRect(100, 100, 625, 400));
    QVERIFY(solid(1000, 500, Qt::red).save(m_app->file(QStringLiteral("DB/FJImage/main.jpg")), "JPG"));
    QVERIFY(solid(100, 80, Qt::blue).save(m_app->file(QStringLiteral("DB/FJImage/other.jpg")), "JPG"));
    // The update carries absolute paths under the app's DB/FJImage folder.
    const QString mainPath = AppPath + QStringLiteral("DB/FJImage/main.jpg");
    const QString otherPath = AppPath + QStringLiteral("DB/FJImage/other.jpg");
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());

    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", mainPath)}, tpl, m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(c.PanelPIC->isVisible());
    // 1000 x 500 into 625 x 400: factor 0.625, height 312.5 goes to the even 312, centred.
    QCOMPARE(c.PanelPIC->geometry(), QRect(100, 144, 625, 312));
    QCOMPARE(d->PictureDesp.size(), QSize(625, 312));

    // Same template and lot: the picture stays as loaded.
    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", otherPath)}, tpl, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->PictureDesp.size(), QSize(625, 312));
    QVERIFY(c.PanelPIC->isVisible());

    // Another lot: the area goes back to its stored bounds; a small picture is not enlarged.
    const int lot2 = m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode) values (1, 'P002')")).toInt();
    // The 100 x 80 picture is centred unscaled in 625 x 400: (625 - 100) / 2 = 262 and (400 - 80)
    // / 2 = 160.
    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", otherPath)}, tpl, lot2));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(c.PanelPIC->geometry(), QRect(100 + 262, 100 + 160, 100, 80));

    // An attachment picture in between makes the same template and lot load the picture again.
    QVERIFY(Handoff::WriteLines(Handoff::FJIDFile, {QStringLiteral("main.jpg")}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::FJIDFile)));
    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", mainPath)}, tpl, lot2));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->PictureDesp.size(), QSize(625, 312));

    // An empty value hides the area.
    const int lot3 = m_app->insert(QStringLiteral("insert into TRes (PubID, ResCode) values (1, 'P003')")).toInt();
    // An empty MainMapFile for a new lot hides the area.
    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", QString())}, tpl, lot3));
    QTRY_VERIFY(handoffGone());
    QVERIFY(!c.PanelPIC->isVisible());
}

void TestDisplay::mainPictureOutsideLotFolderIsNotShown()
{
    const int tpl = makeTemplate(*m_app, {item(QStringLiteral("x"), 10, 10)}, QImage(), true);
    QVERIFY(solid(50, 50, Qt::red).save(m_app->file(QStringLiteral("Img/secret.jpg")), "JPG"));
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // The path climbs out of DB/FJImage with .. to a file under Img. It must not be shown, and no
    // picture is kept.
    QVERIFY(Handoff::WriteUpdate({line("MainMapFile", AppPath + QStringLiteral("DB/FJImage/../../Img/secret.jpg"))}, tpl,
                                 m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(!c.PanelPIC->isVisible());
    QVERIFY(d->PictureDesp.isNull());
}

void TestDisplay::attachmentPictureReplacesTemplate()
{
    // The attachment sits in DB/FJImage with an upper-case extension and is asked for in lower
    // case below.
    QVERIFY(solid(640, 480, QColor(0, 200, 0)).save(m_app->file(QStringLiteral("DB/FJImage/20250101120000.JPG")), "JPG"));
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // The bid template is loaded first so there are items for the attachment to clear.
    QVERIFY(Handoff::WriteUpdate({}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(!d->Items.isEmpty());
    // Names from outside are found without regard to case.
    QVERIFY(Handoff::WriteLines(Handoff::FJIDFile, {QStringLiteral("20250101120000.jpg")}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::FJIDFile)));
    // Showing an attachment drops the template: model ID -1, no items, and the picture area
    // hidden.
    QCOMPARE(d->CurModelID, -1);
    QVERIFY(d->Items.isEmpty());
    QCOMPARE(d->ImageBack.size(), QSize(640, 480));
    QVERIFY(!c.PanelPIC->isVisible());
    // The 640 x 480 picture is centred on the 1024 x 768 paper at ((1024 - 640) / 2, (768 - 480) /
    // 2) = (192, 144). The paper's centre pixel must be its green.
    QCOMPARE(d->GetBackRect(), QRect(192, 144, 640, 480));
    const QColor centre = c.paper().pixelColor(512, 384);
    QVERIFY(centre.green() > 150 && centre.red() < 60);
}

void TestDisplay::attachmentDocumentIsShown()
{
    // The document is saved in the rich document format the display reads.
    RichDoc doc;
    doc.html = QStringLiteral("<p>拍品说明：<b>三室两厅</b></p>");
    QVERIFY(RichDocIO::Save(m_app->file(QStringLiteral("DB/FJImage/20250101120001.RVF")), doc));
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(Handoff::WriteLines(Handoff::FJDocIDFile, {QStringLiteral("20250101120001.RVF")}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::FJDocIDFile)));
    // The document panel covers the whole 1024 x 768 window and, like an attachment picture, drops
    // the template.
    QVERIFY(c.PanelFJDoc->isVisible());
    QCOMPARE(c.PanelFJDoc->geometry(), QRect(0, 0, 1024, 768));
    QVERIFY(c.rve->toPlainText().contains(QStringLiteral("三室两厅")));
    QCOMPARE(d->CurModelID, -1);
    QCOMPARE(m_messages->size(), 0);

    // The next template update hides the document.
    QVERIFY(Handoff::WriteUpdate({}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(!c.PanelFJDoc->isVisible());
}

void TestDisplay::documentOfAnotherFormatOpensEmptyWithMessage()
{
    // A file with the RVF name but another format.
    QVERIFY(WriteFileAtomic(m_app->file(QStringLiteral("DB/FJImage/old.RVF")), "-8 1 4\r\n0 1 0\r\n"));
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(Handoff::WriteLines(Handoff::FJDocIDFile, {QStringLiteral("old.RVF")}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::FJDocIDFile)));
    QVERIFY(c.PanelFJDoc->isVisible());
    // The panel still opens, empty, with the other-format status message, and the file is not
    // rewritten.
    QVERIFY(c.rve->toPlainText().isEmpty());
    QCOMPARE(m_messages->texts(), QStringList{RichDocIO::StatusMessage(RichDocStatus::OtherFormat)});
    // The file is left as it was.
    QCOMPARE(ReadAllBytes(m_app->file(QStringLiteral("DB/FJImage/old.RVF"))), QByteArray("-8 1 4\r\n0 1 0\r\n"));
}

void TestDisplay::resultsTableIsShown()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(Handoff::WriteLines(Handoff::PMCGFile, {QStringLiteral("1")}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::PMCGFile)));
    QVERIFY(c.PanelCG->isVisible());
    // The title is the meeting name from TPubMain followed by 拍卖成果汇总表.
    QCOMPARE(c.PanelCGTitle->text(), QStringLiteral("春季拍卖会拍卖成果汇总表"));
    const QAbstractItemModel* grid = c.Grid->model();
    // One row for lot P001 and a totals row, 合计.
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("P001"));
    QCOMPARE(grid->index(1, 0).data().toString(), QStringLiteral("合计"));
    // One page: no page mark.
    QCOMPARE(ResultsTable::PageCount(c.Grid), 1);
    // The page mark is a label inside the title label; with one page it stays hidden.
    auto* mark = c.PanelCGTitle->findChild<QLabel*>();
    QVERIFY(mark && !mark->isVisible());
    // A template update hides it again.
    QVERIFY(Handoff::WriteUpdate({}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(!c.PanelCG->isVisible());
}

namespace {

// The view's own item option, as its delegate gets it when painting.
struct ViewOptionOf : QTableView {
    using QTableView::initViewItemOption;
};

// Calls the protected initViewItemOption through a pointer to member taken via ViewOptionOf, which
// makes it public, so the option matches what the view gives its delegate. The text then comes
// from CellTextDelegate, or a marker when the view uses another delegate.
QString shownInCell(const QTableView* grid, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    (grid->*&ViewOptionOf::initViewItemOption)(&option);
    auto* delegate = qobject_cast<CellTextDelegate*>(grid->itemDelegate());
    return delegate ? delegate->shownText(index, option) : QStringLiteral("(no delegate)");
}

// Twenty-five lots with long names (60 characters) and buyers (26), large amounts in both units,
// odd quantities.
int longResultsAnnouncement(TestAppDir& app)
{
    // The long meeting name exercises the title's shrinking to one line.
    const QString meeting = QStringLiteral("2026年秋季国有资产及司法委托资产综合拍卖会");
    const int pub = app.insert(QStringLiteral("insert into TPubMain (PubCode, PMHName) values ('GG-2026-Q', ?)"),
                               {meeting}).toInt();
    const QString longName = QStringLiteral("位于滨江新区临江大道东侧、规划三路北侧的国有建设用地使用权及地上在建工程"
                                            "（含附属设施、设备与绿化）整体转让项目");
    // Odd lots are in money unit 0 and even ones in unit 1, and every third uses price style 1.
    // Every fourth has SaleStu 2 and no sale, buyer or details, but still has a row in the table.
    for (int i = 1; i <= 25; ++i) {
        const bool wan = i % 2 == 1;
        // Prefixing the number and cutting at 60 characters keeps every name different but equally
        // long.
        const QString name = QStringLiteral("%1号%2").arg(i).arg(longName).left(60);
        const int lot = app.insert(QStringLiteral("insert into TRes (PubID, PMSort, ResCode, ResName, Qty, Unit, PriceStyle, "
                                                  "MoneyStart, MoneyStep, MoneyUnit, SaleStu) "
                                                  "values (?, ?, ?, ?, ?, '平方米', ?, ?, 1, ?, ?)"),
                                   {pub, i, QStringLiteral("HD2026018-%1").arg(i, 3, 10, QLatin1Char('0')), name,
                                    123456.789 + i, i % 3 == 0 ? 1 : 0, 123456789.123 + i, wan ? 0 : 1, i % 4 == 0 ? 2 : 1})
                            .toInt();
        if (i % 4 == 0)
            continue;   // unsold: no result row
        // Buyer names are numbered with two digits so each is distinct.
        const int buyer = app.insert(QStringLiteral("insert into TBuy (Name) values (?)"),
                                     {QStringLiteral("华东某省国有资本运营控股集团有限责任公司第%1分公司").arg(i, 2, 10, QLatin1Char('0'))})
                              .toInt();
        app.insert(QStringLiteral("insert into TSaleSuccess (PubID, ResID, DvpID, SaleType, Price, Total) "
                                  "values (?, ?, ?, 1, ?, ?)"),
                   {pub, lot, buyer, 4.0 + i, 987654321.1234 + i});
        // Twelve detail rows per sold lot.
        for (int b = 0; b < 12; ++b)
            app.insert(QStringLiteral("insert into TSaleDetailed (ResID, Price, Total) values (?, 1, 1)"), {lot});
    }
    // The announcement ID, for the PMCG file.
    return pub;
}

} // namespace

void TestDisplay::resultsTableFitsTheRoomsScreen_data()
{
    // Both room screens and the operator's 341 x 256 small window.
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("small window") << QSize(341, 256);
}

void TestDisplay::resultsTableFitsTheRoomsScreen()
{
    QFETCH(QSize, screen);
    // The forms' face, as the program sets it at start.
    const QFont appFont = QApplication::font();
    // The guard puts the application font back even when a check fails.
    QApplication::setFont(DefaultFormFont());
    const auto restoreFont = qScopeGuard([&] { QApplication::setFont(appFont); });
    const int pub = longResultsAnnouncement(*m_app);

    // Widths under 1024 open the small window; otherwise the second-screen display opens. It is
    // resized when the screen size differs from its own, as for 1280 x 1024.
    TfrmSHowModel* d = openBySize(screen.width() < 1024);
    QVERIFY(d);
    if (d->size() != screen)
        d->setGeometry(QRect(d->geometry().topLeft(), screen));
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(Handoff::WriteLines(Handoff::PMCGFile, {QString::number(pub)}));
    QTRY_VERIFY(!QFile::exists(Handoff::FilePath(Handoff::PMCGFile)));
    QVERIFY(c.PanelCG->isVisible());
    QCOMPARE(c.PanelCG->size(), screen);
    QTableView* grid = c.Grid;
    const QAbstractItemModel* model = grid->model();
    // 25 lots, sold or not, plus the totals row.
    QCOMPARE(model->rowCount(), 26);

    // The room reads the body in the grid's own face, rows at least as high as designed; only the
    // operator's third-size copy shrinks.
    const bool room = screen.width() >= 1024;
    const int designPixels = QFontInfo(DefaultFormFont()).pixelSize();
    // Only on a room screen must the grid's font keep the designed pixel size.
    if (room)
        QCOMPARE(QFontInfo(grid->font()).pixelSize(), designPixels);

    // The title stays on one line, shrunk to the room beside the page mark.
    QLabel* title = c.PanelCGTitle;
    QVERIFY(!title->wordWrap());
    // The title is at most 33 pixels on a room screen and 12 in the small window, and its text is
    // no wider than its contents rect.
    QVERIFY(QFontInfo(title->font()).pixelSize() <= (room ? 33 : 12));
    QVERIFY2(QFontMetricsF(title->font()).horizontalAdvance(title->text()) <= title->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px in %2").arg(QFontMetricsF(title->font()).horizontalAdvance(title->text()))
                            .arg(title->contentsRect().width())));
    QVERIFY(title->width() <= screen.width());
    auto* mark = title->findChild<QLabel*>();
    QVERIFY(mark);

    // The headings span the view exactly, each one whole.
    const QRect view = grid->viewport()->rect();
    auto* header = qobject_cast<StackedHeaderView*>(grid->horizontalHeader());
    QVERIFY(header);
    // Each section must start where the one before ended, and together they must fill the viewport
    // exactly. No heading may be elided, and a shown heading, once its line breaks are dropped,
    // must read as the heading with its '|' parts joined.
    int right = 0;
    for (int col = 0; col < ResultsTable::ColumnCount; ++col) {
        QCOMPARE(header->sectionViewportPosition(col), right);
        right += header->sectionSize(col);
        const QString shown = header->shownTitle(col);
        QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
        QCOMPARE(QString(shown).remove(u'\n'), ResultsTable::Headings().at(col).split(u'|').join(QString()));
    }
    QCOMPARE(right, view.width());

    // The room cannot scroll: every lot and the totals come into view, page by page when they
    // do not fit at once, every cell whole and inside the view.
    // Twenty-five lots with names over several lines do not go on one page: the mark says so.
    const int pages = ResultsTable::PageCount(grid);
    QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
    // A short page interval lets the loop see each page in turn within the polling timeout.
    if (auto* timer = grid->findChild<QTimer*>(QStringLiteral("ResultsPageTimer")))
        timer->setInterval(20);
    QSet<int> seen;
    // When PM_WINDOWFIT_SHOTS names a folder, each page is saved there as a PNG for inspection.
    const QString shots = qEnvironmentVariable("PM_WINDOWFIT_SHOTS");
    for (int page = 0; page < pages; ++page) {
        QTRY_COMPARE(ResultsTable::CurrentPage(grid), page);
        if (!shots.isEmpty() && QDir().mkpath(shots))
            d->grab().save(QStringLiteral("%1/room-results-%2x%3-page%4.png")
                               .arg(shots).arg(screen.width()).arg(screen.height()).arg(page + 1));
        // The mark reads 第n/m页 and sits right of the title's text, inside the title label.
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->text(), QStringLiteral("第%1/%2页").arg(page + 1).arg(pages));
        QVERIFY(mark->geometry().left() >= title->contentsRect().right());
        QVERIFY(mark->geometry().right() < title->width());
        for (int r = 0; r < model->rowCount(); ++r) {
            // Rows hidden on this page belong to another.
            if (grid->isRowHidden(r))
                continue;
            seen.insert(r);
            // On room screens each row is at least the design height of 36 for the form font.
            if (room)
                QVERIFY2(grid->rowHeight(r) >= DesignHeight(36, DefaultFormFont()),
                         qPrintable(QStringLiteral("row %1: %2 px").arg(r).arg(grid->rowHeight(r))));
            for (int col = 0; col < ResultsTable::ColumnCount; ++col) {
                const QModelIndex index = model->index(r, col);
                const QString text = index.data().toString();
                const QRect cell = grid->visualRect(index);
                // Every cell lies wholly in the viewport and shows its full text, line breaks
                // aside. Columns other than 1, 2 and 11 stay on one line.
                QVERIFY2(view.contains(cell), qPrintable(QStringLiteral("row %1 column %2 at %3,%4 %5x%6")
                                                             .arg(r).arg(col).arg(cell.x()).arg(cell.y())
                                                             .arg(cell.width()).arg(cell.height())));
                const QString shown = shownInCell(grid, index);
                QVERIFY2(QString(shown).remove(u'\n') == text,
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(col).arg(shown)));
                // An amount, quantity or unit is never broken over lines.
                if (col != 1 && col != 2 && col != 11)
                    QVERIFY2(!shown.contains(u'\n'), qPrintable(shown));
            }
        }
    }
    // Every row, the totals included, appeared on some page.
    QCOMPARE(seen.size(), model->rowCount());
    QCOMPARE(model->index(25, 0).data().toString(), QStringLiteral("合计"));
    // Column 6 of the first row starts with 123456789.123 + 1 = 123456790.123 shown to four
    // decimals, so large amounts are neither cut nor shortened.
    QVERIFY(model->index(0, 6).data().toString().startsWith(QStringLiteral("123456790.1230")));
}

void TestDisplay::garbageIsIgnored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    // Each row puts one malformed hand-off file in place: non-numeric or overflowing IDs, a single
    // line, empty or binary content, attachment names that leave the attachment folder or are
    // blank, and a results request that is not a whole number.
    QTest::newRow("ModelID text") << Handoff::ModelIDFile << QByteArray("abc\r\n1\r\n");
    QTest::newRow("ModelID injection") << Handoff::ModelIDFile << QByteArray("1; delete from TRes\r\n1\r\n");
    QTest::newRow("ModelID one line") << Handoff::ModelIDFile << QByteArray("1\r\n");
    QTest::newRow("ModelID overflow") << Handoff::ModelIDFile << QByteArray("99999999999999\r\n1\r\n");
    QTest::newRow("ModelID empty") << Handoff::ModelIDFile << QByteArray();
    QTest::newRow("ModelID binary") << Handoff::ModelIDFile << QByteArray("\xFF\xFE\x00\x81\r\n\x01", 6);
    QTest::newRow("FJID parent") << Handoff::FJIDFile << QByteArray("..\\..\\ZYDB.dat\r\n");
    QTest::newRow("FJID absolute") << Handoff::FJIDFile << QByteArray("/etc/passwd\r\n");
    QTest::newRow("FJID dotdot") << Handoff::FJIDFile << QByteArray("..\r\n");
    QTest::newRow("FJID empty") << Handoff::FJIDFile << QByteArray();
    QTest::newRow("FJDocID subfolder") << Handoff::FJDocIDFile << QByteArray("../DB/ZYDB.dat\r\n");
    QTest::newRow("FJDocID blank") << Handoff::FJDocIDFile << QByteArray("   \r\n");
    QTest::newRow("PMCG text") << Handoff::PMCGFile << QByteArray("1 or 1=1\r\n");
    QTest::newRow("PMCG float") << Handoff::PMCGFile << QByteArray("1.5\r\n");
    QTest::newRow("PMCG empty") << Handoff::PMCGFile << QByteArray();
}

void TestDisplay::garbageIsIgnored()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // A good update first. Its texts, template, background and lot count must survive the garbage.
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("8"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    const QStringList before = d->ItemTexts();
    const int lots = m_app->count(QStringLiteral("TRes"));

    QVERIFY(WriteFileAtomic(Handoff::FilePath(file), content));
    // A template file only counts with its parameters, so the pair is completed with a paddle of
    // 666 that must not appear.
    if (file == Handoff::ModelIDFile)
        QVERIFY(Handoff::WriteLines(Handoff::ParasFile, {line("号牌", QStringLiteral("666"))}));
    // A fixed wait, since nothing observable marks a rejected file.
    QTest::qWait(200);
    QCOMPARE(d->ItemTexts(), before);
    QCOMPARE(d->CurModelID, m_bidTemplate);
    QCOMPARE(d->ImageBack.size(), QSize(1024, 768));
    QVERIFY(!c.PanelCG->isVisible());
    QVERIFY(!c.PanelFJDoc->isVisible());
    // The injection row must not have deleted any lot.
    QCOMPARE(m_app->count(QStringLiteral("TRes")), lots);
    QCOMPARE(m_messages->size(), 0);

    // A garbage file does not hold up the files behind it.
    QVERIFY(Handoff::WriteLines(Handoff::PMCGFile, {QStringLiteral("1")}));
    QTRY_VERIFY(c.PanelCG->isVisible());
    // Files the display left in place are removed so they do not reach the next row.
    QFile::remove(Handoff::FilePath(file));
    QFile::remove(Handoff::FilePath(Handoff::ParasFile));
}

void TestDisplay::oneErrorPerUpdate()
{
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    // A template row with only a name, a background that is not an image, and an item file whose
    // second line is malformed.
    const int broken = m_app->insert(QStringLiteral("insert into TFaceModel (ModelName) values ('坏')")).toInt();
    QVERIFY(WriteFileAtomic(FaceModelFile::BackFileName(broken), "not a picture"));
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(broken),
                          {FaceModelFile::ItemLine(item(QStringLiteral("好的 [<号牌>]"), 1, 1)), QStringLiteral("Top=x\t")}));
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("3"))}, broken, m_lot));
    QTRY_VERIFY(handoffGone());
    // Exactly one database error message appears, and the good first item is still shown with the
    // bid's paddle.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("读取数据库发生错误！")});
    // The update went on with what was loaded.
    QCOMPARE(d->ItemTexts(), QStringList{QStringLiteral("好的 3")});

    // Told once per template: the next bids on it show their values without another box.
    for (const QString paddle : {QStringLiteral("4"), QStringLiteral("5")}) {
        // Further bids on the broken template reuse what was loaded and add no message.
        QVERIFY(Handoff::WriteUpdate({line("号牌", paddle)}, broken, m_lot));
        QTRY_VERIFY(handoffGone());
        QCOMPARE(d->ItemTexts(), QStringList{QStringLiteral("好的 ") + paddle});
    }
    QCOMPARE(m_messages->size(), 1);
    // A good template in between does not make the broken one new again.
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("6"))}, m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("7"))}, broken, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(m_messages->size(), 1);
}

// The box goes where the operator works: on the console's screen, not on the projector where
// the confined mouse cannot reach its button.
void TestDisplay::templateErrorOnTheConsoleScreen()
{
    QWidget console;
    console.setGeometry(100, 100, 400, 300);
    console.show();
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    QCOMPARE(d->screen()->name(), QStringLiteral("B"));
    const int broken = m_app->insert(QStringLiteral("insert into TFaceModel (ModelName) values ('坏')")).toInt();
    QVERIFY(WriteGbkLines(FaceModelFile::ItemFileName(broken), {QStringLiteral("Top=x\t")}));

    // Without the recorder the real message box appears; WhenModal records its screen and text and
    // accepts it.
    m_messages.reset();   // the real box
    QString boxScreen, boxText;
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        boxScreen = box->screen()->name();
        boxText = box->text();
        box->accept();
    });
    QVERIFY(Handoff::WriteUpdate({line("号牌", QStringLiteral("3"))}, broken, m_lot));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(boxText, QStringLiteral("读取数据库发生错误！"));
    QCOMPARE(boxScreen, QStringLiteral("A"));
    // A new recorder for cleanup, which resets it.
    m_messages = std::make_unique<MessageRecorder>();
}

// Before the bidding starts the display shows the first template with the opening's few values;
// after a pass the no-sale template gets two. Neither may show its markup to the room, on either
// display; the designer keeps it for the template's author.
void TestDisplay::unfilledPlaceholdersShowEmpty_data()
{
    // Runs once for each display size.
    bothDisplaySizes();
}

void TestDisplay::unfilledPlaceholdersShowEmpty()
{
    QFETCH(bool, small);
    TfrmSHowModel* d = openBySize(small);
    QVERIFY(d);
    // Not even before the first update arrives.
    for (const QString& text : d->ItemTexts())
        QVERIFY2(!text.contains(QStringLiteral("[<")), qPrintable(text));

    // Two templates that are alike except for the markup.
    const QList<TDisplayText> bare = {item(QStringLiteral("号牌："), 100, 100), item(QStringLiteral("当前价："), 100, 160)};
    QList<TDisplayText> marked = bare;
    marked[0].Text += QStringLiteral("[<号牌>]");
    marked[1].Text += QStringLiteral("[<总价>]");
    const int markedId = makeTemplate(*m_app, marked, solid(1024, 768, QColor(0, 0, 90)));
    const int bareId = makeTemplate(*m_app, bare, solid(1024, 768, QColor(0, 0, 90)));

    // The opening lines fill neither 号牌 nor 总价, so both items must show only their fixed text.
    QVERIFY(Handoff::WriteUpdate(Handoff::OpeningLines(QDateTime::currentDateTime(), {}, QStringLiteral("春季拍卖会")),
                                 markedId, 0));
    QTRY_VERIFY(handoffGone());
    QCOMPARE(d->ItemTexts(), (QStringList{QStringLiteral("号牌："), QStringLiteral("当前价：")}));
    QCoreApplication::processEvents();
    // The screen image of the marked template, to compare with the bare one.
    const QImage shown = onScreen(d);
    // What the room sees is what a template without the markup paints.
    QVERIFY(Handoff::WriteUpdate(Handoff::NoSaleLines(QDateTime::currentDateTime(), 5), bareId, 0));
    QTRY_VERIFY(handoffGone());
    QCoreApplication::processEvents();
    QCOMPARE(onScreen(d), shown);
    QVERIFY(m_messages->texts().isEmpty());
}

void TestDisplay::bothDisplaySizes()
{
    // One boolean column, small, with a row for the large and the small display.
    QTest::addColumn<bool>("small");
    QTest::newRow("second screen") << false;
    QTest::newRow("small window") << true;
}

TfrmSHowModel* TestDisplay::openBySize(bool small)
{
    // Uses template m_bidTemplate either way; returns null when the window did not open or was not
    // exposed.
    if (!(small ? ShowFaceModelSmall(m_bidTemplate) : ShowFaceModelScreen2(m_bidTemplate)))
        return nullptr;
    TfrmSHowModel* d = TfrmSHowModel::DisplayWindow();
    return d && QTest::qWaitForWindowExposed(d) ? d : nullptr;
}

void TestDisplay::partialRepaintsShowWhatAWholePaintShows_data()
{
    bothDisplaySizes();
}

// A bid paints only the texts that changed: what is left on screen must be what a paint of the
// whole paper gives, with no trace of a longer text before it or of a centred text that moved.
void TestDisplay::partialRepaintsShowWhatAWholePaintShows()
{
    QFETCH(bool, small);
    TfrmSHowModel* d = openBySize(small);
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // The whole paper, to tell a partial repaint from a full one.
    const QRegion wholePaper(c.Paper->rect());

    // Long values come first, so the later, shorter ones must erase what extended past them. This
    // includes the centred announcement, which moves as it shrinks.
    QVERIFY(Handoff::WriteUpdate({line("公告号", QStringLiteral("GG-2025-SPRING-0001")), line("号牌", QStringLiteral("188888")),
                                  line("总价", QStringLiteral("123456.0000"))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QCoreApplication::processEvents();
    // After the first update the screen matches a fresh paint of the paper.
    QCOMPARE(onScreen(d), c.paper().convertToFormat(QImage::Format_RGB32));

    // Counting starts only now, so only the second bid's paints are recorded.
    PaintSpy spy(c.Paper);
    QVERIFY(Handoff::WriteUpdate({line("公告号", QStringLiteral("G")), line("号牌", QStringLiteral("7")),
                                  line("总价", QStringLiteral("9.0000"))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QCoreApplication::processEvents();
    QCOMPARE(d->ItemTexts().at(1), QStringLiteral("号牌：7"));
    QVERIFY(spy.paints > 0);
    // The paints cover something, but not the whole paper.
    QVERIFY(!(wholePaper - spy.painted).isEmpty());
    const QImage afterBid = onScreen(d);

    // The same values again change nothing on the paper and paint nothing.
    spy.painted = QRegion();
    spy.paints = 0;
    QVERIFY(Handoff::WriteUpdate({line("公告号", QStringLiteral("G")), line("号牌", QStringLiteral("7")),
                                  line("总价", QStringLiteral("9.0000"))},
                                 m_bidTemplate, m_lot));
    QTRY_VERIFY(handoffGone());
    QCoreApplication::processEvents();
    // Unchanged values cause no paint at all.
    QCOMPARE(spy.paints, 0);

    // The screen after the partial repaint matches a full paint, so no trace of the longer texts
    // remained.
    QCOMPARE(afterBid, c.paper().convertToFormat(QImage::Format_RGB32));
}

void TestDisplay::drawingCentresAndShadows()
{
    // An empty template, so only the items set below are drawn.
    const int tpl = makeTemplate(*m_app, {});
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    QVERIFY(Handoff::WriteUpdate({}, tpl, 0));
    QTRY_VERIFY(handoffGone());
    TDisplayText centred = item(QStringLiteral("居中标题"), 0, 10);
    centred.HShowCenter = true;
    TDisplayText boxed = item(QStringLiteral("框"), 100, 300);
    // Centred in the box from 100 to 500, with a shadow.
    boxed.HAlign = true;
    boxed.Right = 500;
    boxed.Bottom = 380;
    boxed.UseShadow = true;
    boxed.ShadowColor = 0xFF0000;   // blue in the Windows colour value
    boxed.FontColor = 0x0000FF;     // red
    TDisplayText hidden = item(QStringLiteral("不画"), 600, 600);
    hidden.LabelType = 1;
    // Items are replaced directly and drawn without an update.
    d->Items = {centred, boxed, hidden};
    d->DrawPaper();
    const QImage paper = c.paper();

    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(43);   // 32 points at 96 dpi
    // The centred title's drawn box starts at 512 - w / 2 on the 1024-wide window and ends one
    // pixel past its text, which is the Right value drawing stores.
    const int w = QFontMetrics(f).horizontalAdvance(QStringLiteral("居中标题"));
    // A text without its own box gets the box of what was drawn, here centred on the window.
    QCOMPARE(d->Items.at(0).Right, (512 - w / 2) + w + 1);
    // A box centred text keeps its stored box.
    QCOMPARE(d->Items.at(1).Right, 500);
    QCOMPARE(d->Items.at(1).Bottom, 380);

    auto countColour = [&](const QRect& r, auto pred) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (pred(paper.pixelColor(x, y)))
                    ++n;
        return n;
    };
    const auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    const int wBox = QFontMetrics(f).horizontalAdvance(QStringLiteral("框"));
    // The text is centred in the box's 400 pixels, one pixel in from its left edge.
    const int left = 100 + 1 + (400 - wBox) / 2;
    QVERIFY(countColour(QRect(left, 301, wBox, 44), red) > 20);
    // The shadow shows a few blue pixels in the same rect widened and heightened by four pixels.
    QVERIFY(countColour(QRect(left, 301, wBox + 4, 48), blue) > 5);
    // Nothing of the text sits at the left edge of its box.
    QCOMPARE(countColour(QRect(100, 300, 60, 50), red), 0);
    // An item with another LabelType is carried but not drawn.
    const QColor bg = paper.pixelColor(620, 620);
    // Every pixel of the LabelType 1 item's area must equal the background sampled there.
    QVERIFY(countColour(QRect(600, 600, 100, 50), [&](const QColor& c) { return c != bg; }) == 0);
}

void TestDisplay::boxCentringAtWindowScale_data()
{
    // `wider`: the text is wider than the box at the window's scale.
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("boxWidth");
    QTest::addColumn<bool>("wider");
    QTest::newRow("small, text wider than its third of the box") << true << 150 << true;
    QTest::newRow("small, text narrower than its third of the box") << true << 300 << false;
    QTest::newRow("large, text wider than the box") << false << 150 << true;
    QTest::newRow("large, text narrower than the box") << false << 400 << false;
}

// A box-centred text: whether to centre is decided on the stored box, the offset at the window's
// scale, so in the small window a text a little wider than its third of the box sits centred over
// it (shifted left), while in the large window a text wider than its box starts at the box's edge.
void TestDisplay::boxCentringAtWindowScale()
{
    QFETCH(bool, small);
    QFETCH(int, boxWidth);
    QFETCH(bool, wider);
    const int tpl = makeTemplate(*m_app, {});
    QVERIFY(small ? ShowFaceModelSmall(tpl) : ShowFaceModelScreen2(tpl));
    TfrmSHowModel* d = TfrmSHowModel::DisplayWindow();
    QVERIFY(d);
    const Controls c(d);
    QVERIFY(c.ok());
    // The small window divides by 3.
    const int scale = small ? 3 : 1;
    QCOMPARE(d->ScaleDiv, scale);

    TDisplayText t = item(QStringLiteral("框框框框框"), 150, 30);
    t.FontSize = 30;
    t.FontColor = 0x0000FF;   // red
    t.Right = t.Left + boxWidth;
    QFont f(t.FontName);
    // The scaled font size goes through the same conversion. In the small window 30 points become
    // 10, and (10 * 96 + 36) / 72 = 13 pixels; at full size the result is 40 pixels.
    f.setPixelSize((t.FontSize / scale * 96 + 36) / 72);
    const int w = QFontMetrics(f).horizontalAdvance(t.Text);
    // Overflow is checked against the box at the window's scale: 150 / 3 = 50 or 300 / 3 = 100 in
    // the small window.
    QCOMPARE(w > boxWidth / scale, wider);
    // The small window's case only shows its rule while the text still fits the stored box.
    if (small && wider)
        QVERIFY(w < boxWidth);
    // Offset of the text from the box's left edge: half the room left at the window's scale,
    // negative when the text overflows there; nothing when it overflows the stored box.
    const int e = boxWidth > w ? boxWidth / scale - w : 0;
    // In the small window with a 150 box, e = 50 - w with w over 50, so the expected shift is
    // negative.
    if (small && wider)
        QVERIFY(e / 2 < 0);

    // Leftmost red column of the item as drawn, with and without centring in its box.
    auto leftmostInk = [&](bool hAlign) {
        // Draws a copy of the item alone, with or without centring, and scans columns left to
        // right for the first strongly red pixel.
        TDisplayText probe = t;
        probe.HAlign = hAlign;
        d->Items = {probe};
        d->DrawPaper();
        const QImage paper = c.paper();
        for (int x = 0; x < paper.width(); ++x)
            for (int y = 0; y < paper.height(); ++y) {
                const QColor ink = paper.pixelColor(x, y);
                if (ink.red() > 200 && ink.green() < 120 && ink.blue() < 120)
                    return x;
            }
        return -1;
    };
    const int plain = leftmostInk(false);
    QVERIFY(plain >= 0);
    // Centring must move the text by half the offset.
    QCOMPARE(leftmostInk(true) - plain, e / 2);
}

void TestDisplay::closeRequestClosesAndResetsCaption()
{
    // The spy sees each change of the display's shown state: true on opening, false on closing.
    QSignalSpy shown(&Notifier(), &TNotifier::displayShownChanged);
    TfrmSHowModel* d = openLarge();
    QVERIFY(d);
    // QPointer turns null once the window is deleted, which is how the close is detected.
    QPointer<TfrmSHowModel> guard(d);
    QVERIFY(ShowWindowOpen);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.last().at(0).toBool(), true);
    // Closing on request also clears ShowWindowOpen and the pending request flag.
    Notifier().RequestDisplayClose();
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 1000);
    QVERIFY(!ShowWindowOpen);
    QVERIFY(!ShowWindowCloseReq);
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.last().at(0).toBool(), false);
}

void TestDisplay::smallWindowAsksBeforeClosing()
{
    // Opened with argument 2.
    QVERIFY(ShowFaceModelSmall(2));
    QPointer<TfrmSHowModel> d = TfrmSHowModel::DisplayWindow();
    QVERIFY(QTest::qWaitForWindowExposed(d));
    const Controls c(d);
    QVERIFY(c.ok());
    // Declining the confirmation after a click on the paper keeps the window open; accepting it
    // closes the window and clears ShowWindowOpen.
    m_messages->answerNext(false);
    QTest::mouseClick(c.Paper, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("您确认退出拍卖显示吗？")});
    QVERIFY(!d.isNull());
    m_messages->answerNext(true);
    QTest::mouseClick(c.Paper, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_VERIFY(d.isNull());
    QVERIFY(!ShowWindowOpen);
}

PM_TWO_SCREEN_TEST_MAIN(TestDisplay)
#include "test_display.moc"
