// Times the road of one bid to the room: the live page and the audience display run in one
// process, bids are confirmed through the page's own code, and each is timed from the moment the
// operator confirms until the display has repainted the new price.
//   total:   confirm ("确认") -> the display's paper copied to the screen with the new price
//   display: hand-off files written -> repainted (the display's own share)
// The bidding template has a 1024 x 768 JPEG background, a picture area with the lot's main picture
// and 20 text items. Prints the median and the 99th percentile in milliseconds.
//
//   bench_display [bids] [--screenshot file.png]
// Without QT_QPA_PLATFORM it runs offscreen with two screens (1280 x 1024 and 1024 x 768 right of
// it). Under an X server with two screens (e.g. Xvfb +xinerama) the screenshot is taken from the
// server, as the room would see it.

#include "benchsupport.h"
#include "datagrid.h"
#include "facemodelfile.h"
#include "fontsubst.h"
#include "gbktext.h"
#include "numberedit.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uDM.h"
#include "uLiveBid.h"
#include "uShowModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int LabelWidth = 52;

// A background with gradients and fine detail, so that its JPEG is as heavy as a real one.
QImage makeBackground()
{
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 1024, 768);
    g.setColorAt(0, QColor(120, 10, 10));
    g.setColorAt(1, QColor(20, 10, 80));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(7);
    for (int i = 0; i < 4000; ++i) {
        p.setPen(QColor(rng.bounded(256), rng.bounded(256), rng.bounded(256), 90));
        p.drawLine(rng.bounded(1024), rng.bounded(768), rng.bounded(1024), rng.bounded(768));
    }
    p.setPen(QPen(QColor(230, 190, 60), 6));
    p.drawRect(20, 20, 984, 728);
    return img;
}

QImage makeLotPicture()
{
    QImage img(800, 600, QImage::Format_RGB32);
    QPainter p(&img);
    QRadialGradient g(400, 300, 420);
    g.setColorAt(0, QColor(250, 240, 200));
    g.setColorAt(1, QColor(60, 110, 60));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(QColor(40, 40, 40), 8));
    p.setBrush(QColor(180, 60, 40));
    p.drawEllipse(QPoint(400, 330), 220, 160);
    p.setFont(QFont(QStringLiteral("楷体_GB2312"), 60));
    p.drawText(img.rect().adjusted(0, 0, 0, -40), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("清代青花瓷瓶"));
    return img;
}

TDisplayText text(const QString& t, int x, int y, int size, int color, bool shadow = false, bool centre = false)
{
    TDisplayText d = TDisplayText::NewItem(x, y);
    d.Text = t;
    d.FontName = QStringLiteral("黑体");
    d.FontSize = size;
    d.FontColor = color;
    d.FontBold = size >= 28;
    d.UseShadow = shadow;
    d.ShadowColor = 0x202020;
    d.HShowCenter = centre;
    d.Selected = false;
    return d;
}

QList<TDisplayText> bidTemplateItems()
{
    const int white = 0xFFFFFF, gold = 0x3CBEE6, yellow = 0x00FFFF;
    return {text(QStringLiteral("[<拍卖会名称>]"), 0, 34, 30, gold, true, true),
            text(QStringLiteral("公告号：[<公告号>]"), 60, 96, 16, white),
            text(QStringLiteral("[<公告标题>]"), 520, 96, 16, white),
            text(QStringLiteral("第[<交易序号>]号 / 共[<拍品总数>]件"), 60, 130, 16, white),
            text(QStringLiteral("拍品：[<拍品名称>]"), 500, 170, 28, white, true),
            text(QStringLiteral("编码：[<拍品编码>]"), 500, 220, 18, white),
            text(QStringLiteral("类型：[<拍品类型>]"), 500, 255, 18, white),
            text(QStringLiteral("单位：[<单位>]"), 500, 290, 18, white),
            text(QStringLiteral("起拍价：[<起拍价>] 万元"), 500, 325, 20, white),
            text(QStringLiteral("增价幅度：[<增价幅度>]"), 500, 362, 20, white),
            text(QStringLiteral("当前价"), 500, 420, 26, yellow, true),
            text(QStringLiteral("[<总价>] 万元"), 500, 462, 48, yellow, true),
            text(QStringLiteral("单价：[<单价>]"), 500, 540, 18, white),
            text(QStringLiteral("号牌 [<号牌>]"), 780, 402, 36, 0x0000FF, true),
            text(QStringLiteral("美元：[<美圆总价>]"), 500, 585, 16, white),
            text(QStringLiteral("港币：[<港币总价>]"), 500, 615, 16, white),
            text(QStringLiteral("欧元：[<欧圆总价>]"), 500, 645, 16, white),
            text(QStringLiteral("[<主办单位名称>]"), 60, 700, 18, gold),
            text(QStringLiteral("[<所属地市>] [<当前日期>]"), 700, 700, 16, white),
            text(QStringLiteral("举牌请清晰示意"), 60, 660, 14, white)};
}

bool setUp(TDM& dm, const QString& root, int& pubId, int& lotId)
{
    QString error;
    auto exec = [&](const QString& sql, const SqlParams& p = {}) {
        QVariant id;
        if (!dm.Exec(sql, p, &error, &id)) {
            std::fprintf(stderr, "setup failed: %s\n%s\n", qPrintable(sql), qPrintable(error));
            return QVariant();
        }
        return id.isValid() ? id : QVariant(0);
    };
    if (!exec(QStringLiteral("Update TPara Set EntName='华辰拍卖有限公司', OrderCity='北京市', OrderCitySmp='京'")).isValid())
        return false;
    SysPara.EntName = QStringLiteral("华辰拍卖有限公司");
    SysPara.OrderCity = QStringLiteral("北京市");
    SysPara.OrderCitySmp = QStringLiteral("京");
    exec(QStringLiteral("Update TWHBL Set USD=680, HKD=88, EUR=780"));
    const int opening = exec(QStringLiteral("Insert into TFaceModel (ModelName, ModelType) values ('系统名称', 0)")).toInt();
    const int bidding = exec(QStringLiteral("Insert into TFaceModel (ModelName, ModelType, IncludePIC, PICLeft, PICTop, "
                                            "PICWidth, PICHeight) values ('竞价显示', 5, 1, 60, 170, 400, 470)"))
                            .toInt();
    if (!opening || !bidding)
        return false;
    WriteFileAtomic(FaceModelFile::BackFileName(opening), ImageBytes(makeBackground(), "JPG"));
    FaceModelFile::Save(FaceModelFile::ItemFileName(opening),
                        {text(QStringLiteral("[<主办单位名称>]"), 0, 300, 40, 0x3CBEE6, true, true),
                         text(QStringLiteral("[<拍卖会名称>]"), 0, 380, 30, 0xFFFFFF, true, true)});
    const QByteArray background = ImageBytes(makeBackground(), "JPG");
    WriteFileAtomic(FaceModelFile::BackFileName(bidding), background);
    FaceModelFile::Save(FaceModelFile::ItemFileName(bidding), bidTemplateItems());
    std::printf("bidding template: background 1024 x 768 JPEG of %lld KB, %lld text items\n",
                (long long)background.size() / 1024, (long long)bidTemplateItems().size());

    pubId = exec(QStringLiteral("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values "
                                "('GG-2025-018', '2025年春季艺术品拍卖公告', '2025春季艺术品拍卖会', '拍卖大厅')"))
                .toInt();
    lotId = exec(QStringLiteral("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                                "MoneyStart, MoneyStep, MoneyLimit, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                                "values (?, 1, 'YS-0001', '清代青花瓷瓶', 5, 0, 1, '件', 100, 1, 150, 0, 0, ?, ?, ?)"),
                 {pubId, bidding, bidding, bidding})
                .toInt();
    makeLotPicture().save(root + QStringLiteral("DB/FJImage/20250301093000.JPG"), "JPG");
    exec(QStringLiteral("Insert into TResFJ (MainID, FJType, FJName, FileName, AsMainMap) values (?, 0, '主图', "
                        "'20250301093000.JPG', 1)"),
         {lotId});
    for (int code = 1; code <= 20; ++code) {
        const int buyer = exec(QStringLiteral("Insert into TBuy (UserType, Name, Code) values (0, ?, ?)"),
                               {QStringLiteral("竞买人%1").arg(code), QStringLiteral("B%1").arg(code)})
                              .toInt();
        exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {code});
        exec(QStringLiteral("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)"),
             {buyer, pubId, code});
    }
    return pubId > 0 && lotId > 0 && dm.ReadPara();
}

// Spins the event loop until `done` holds after a repaint of the display, or the time runs out.
// `at` receives the clock's reading at that repaint: the event loop may go on with other windows'
// work before it returns, which the room does not wait for.
bool waitForPaint(TfrmSHowModel* d, const std::function<bool()>& done, const QElapsedTimer* clock = nullptr,
                  qint64* at = nullptr, int timeoutMs = 3000)
{
    if (done()) {
        if (clock && at)
            *at = clock->nsecsElapsed();
        return true;
    }
    QEventLoop loop;
    bool ok = false;
    const auto c = QObject::connect(d, &TfrmSHowModel::PaperPainted, &loop, [&] {
        if (!ok && done()) {
            if (clock && at)
                *at = clock->nsecsElapsed();
            ok = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(c);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    static QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/pm-bench-screens-XXXXXX.json"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && screens.open()) {
        screens.write(R"({"screens":[{"name":"A","x":0,"y":0,"width":1280,"height":1024},)"
                      R"({"name":"B","x":1280,"y":0,"width":1024,"height":768}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens.fileName()).toLocal8Bit());
    }
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    int bids = 300;
    QString screenshot;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--screenshot" && i + 1 < argc)
            screenshot = QString::fromLocal8Bit(argv[++i]);
        else
            bids = std::max(10, a.toInt());
    }

    BenchAppDir folder({"DB", "DB/FJImage", "DB/ModelFile", "DisplayWork"});
    if (!folder.ok())
        return 1;
    const QString root = folder.root();
    int pubId = 0, lotId = 0;
    if (!setUp(folder.dm(), root, pubId, lotId))
        return 1;
    std::printf("platform %s, %lld screens\n", qPrintable(QGuiApplication::platformName()),
                (long long)QGuiApplication::screens().size());

    BenchMessages messages;

    TLiveBidPage page;
    page.setGeometry(0, 0, 1280, 900);
    page.show();
    QCoreApplication::processEvents();
    if (!page.ChoosePub(pubId)) {
        std::fprintf(stderr, "announcement not chosen: %s\n", qPrintable(messages.joined()));
        return 1;
    }
    // The operator opens the large display the way the console does it.
    page.N12Click();
    TfrmSHowModel* display = TfrmSHowModel::DisplayWindow();
    if (!display) {
        std::fprintf(stderr, "display not opened: %s\n", qPrintable(messages.joined()));
        return 1;
    }
    std::printf("display on screen \"%s\" at %d,%d %dx%d\n", qPrintable(display->screen()->name()), display->x(),
                display->y(), display->width(), display->height());
    const QString modelFile = root + QStringLiteral("DisplayWork/ModelID.txt");
    auto consumed = [&] { return !QFile::exists(modelFile); };
    if (!waitForPaint(display, consumed)) {
        std::fprintf(stderr, "opening template not shown\n");
        return 1;
    }
    page.GridRes->setFocus();
    page.cmdStartClick();
    if (!waitForPaint(display, consumed) || !display->PanelPIC->isVisible()) {
        std::fprintf(stderr, "bidding template not shown: %s\n", qPrintable(messages.joined()));
        return 1;
    }

    const int priceItem = 11;   // "[<总价>] 万元"
    BenchStats total, displayOnly, consoleOnly;
    const QStringList paddles = page.AdmittedPaddles();
    for (int b = 0; b < bids; ++b) {
        const double price = 101 + b;
        const QString expected = QString::number(price, 'f', 4) + QStringLiteral(" 万元");
        page.cmbHP->setEditText(paddles.at(b % paddles.size()));
        page.EditPrice->setText(QString::number(price, 'f', 4));
        const int before = page.Bids().size();
        QElapsedTimer t;
        t.start();
        page.sbPubClick();   // "确认"
        const qint64 written = t.nsecsElapsed();
        if (page.Bids().size() != before + 1) {
            std::fprintf(stderr, "bid not taken: %s\n", qPrintable(messages.joined()));
            return 1;
        }
        qint64 end = 0;
        const bool shown = waitForPaint(
            display,
            [&] {
                return consumed() && display->Items.size() > priceItem && display->Items.at(priceItem).Text == expected;
            },
            &t, &end);
        if (!shown) {
            std::fprintf(stderr, "bid %d not shown (%s)\n", b, qPrintable(display->ItemTexts().value(priceItem)));
            return 1;
        }
        total.add(end);
        consoleOnly.add(written);
        displayOnly.add(end - written);
    }

    std::printf("\n%d bids on one lot\n", bids);
    total.print("confirm -> display repainted with the new price", LabelWidth);
    consoleOnly.print("  console: confirm -> hand-off written", LabelWidth);
    displayOnly.print("  display: hand-off written -> repainted", LabelWidth);
    messages.report();

    if (!screenshot.isEmpty()) {
        QCoreApplication::processEvents();
        QImage shot;
        if (QGuiApplication::platformName() == u"xcb") {
            // What the X server shows on the second screen, the room's view.
            shot = display->screen()->grabWindow(0, display->x() - display->screen()->geometry().x(),
                                                 display->y() - display->screen()->geometry().y(), display->width(),
                                                 display->height())
                       .toImage();
        } else {
            shot = display->grab().toImage();
        }
        if (shot.save(screenshot))
            std::printf("screenshot: %s (%dx%d)\n", qPrintable(screenshot), shot.width(), shot.height());
        else
            std::fprintf(stderr, "screenshot not written\n");
    }
    display->close();
    QCoreApplication::processEvents();
    return 0;
}
