/*
 * Takes one sale through the program's real windows. It writes the organiser, a bidder and a
 * paddle straight into the database, then drives each editor by clicking the console's buttons,
 * with a `WhenModal` handler queued first for every modal window. After each step it checks the
 * database, and it waits for the display to consume its hand-off files before reading the
 * display's texts. Each failing step returns through `fail`, which keeps only the first reason.
 * The shot callback is optional and is called at nine fixed points.
 */
#include "saleroad.h"

#include "datagrid.h"
#include "numberedit.h"
#include "richdoceditor.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uEditAPub.h"
#include "uEditARes.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uModelSelect.h"
#include "uRegisterEdit.h"
#include "uSaleEnsureEdit.h"
#include "uShowModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include "apppaths.h"
#include "uDM.h"

namespace {

// Runs the event loop until `done` holds or `ms` passed.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    // Checks `done` before each wait, so a condition already true returns at once. `qWait` keeps
    // events running so timers and the display can act between checks.
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Only a visible `TfrmSHowModel` counts. Returns null when none is open, and `shot` tolerates a
// null window.
TfrmSHowModel* display()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TfrmSHowModel*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The display took the update when both hand-off files are gone.
bool displayTookUpdate()
{
    // Uses the default 5000 ms limit. If either file is still there by then, it returns false.
    return waitFor([] {
        return !QFile::exists(AppFile(QStringLiteral("DisplayWork/ModelID.txt")))
               && !QFile::exists(AppFile(QStringLiteral("DisplayWork/Paras.txt")));
    });
}

// A control the road needs; a window that lost it ends the run with its name, not a crash.
template <class T>
T* child(QWidget* window, const char* name)
{
    // A null window also stops here, reported as "(no window)".
    T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("%s has no %s", window ? window->metaObject()->className() : "(no window)", name);
    return found;
}

} // namespace

QStringList TSaleRoad::ShotNames()
{
    // These must match the `shot()` calls in `Run`, which use the same nine names in the same
    // order.
    return {QStringLiteral("01-console"),      QStringLiteral("02-templates"), QStringLiteral("03-announcement"),
            QStringLiteral("04-lot"),          QStringLiteral("05-registration"), QStringLiteral("06-live"),
            QStringLiteral("07-display"),      QStringLiteral("08-results"),   QStringLiteral("09-confirmation")};
}

bool TSaleRoad::fail(const QString& why)
{
    // Keeps only the first reason and always returns false, so every step can end with `return
    // fail(...)`.
    if (Failure.isEmpty())
        Failure = why;
    return false;
}

void TSaleRoad::shot(const QString& name, QWidget* window)
{
    // Without a callback, or when `display()` found nothing, the step takes no picture.
    if (!m_shot || !window)
        return;
    QTest::qWait(50);   // let the window lay itself out and paint once
    m_shot(name, window);
}

bool TSaleRoad::Run(TfrmMainPM& console)
{
    // `DM` exists only once the program session has started.
    if (!DM)
        return fail(QStringLiteral("no database"));
    TDM& dm = *DM;
    // Generated data: the organiser, a bidder and a paddle of the pool.
    if (!dm.Exec(QStringLiteral("Update TPara Set EntName='华辰拍卖有限公司', EntAddress='滨江路88号', "
                                "BankName='工商银行滨江支行', BankNo='6222 0000 1234 5678', OrderCity='滨江市'")))
        return fail(QStringLiteral("organiser not stored"));
    QVariant id;
    // The inserted row's ID comes back through `id` and becomes `BidderID`, which the registration
    // picker hook hands back later.
    if (!dm.Exec(QStringLiteral("Insert into TBuy (UserType, Name, Code) values (0, ?, 'LXD')"), {BidderName}, nullptr,
                 &id))
        return fail(QStringLiteral("bidder not stored"));
    BidderID = id.toInt();
    if (!dm.Exec(QStringLiteral("Insert into THP (HPCode) values (?)"), {Paddle}))
        return fail(QStringLiteral("paddle not stored"));

    MessageRecorder messages(true);
    // Declines the immediate-print question, so saving the registration opens no printing.
    messages.answerAlways(QStringLiteral("是否立即打印报名资格确认通知书？"), false);
    console.ReadyPara();   // the banner and the documents take the organiser's name
    console.show();
    if (!QTest::qWaitForWindowExposed(&console))
        return fail(QStringLiteral("console not shown"));
    shot(QStringLiteral("01-console"), &console);

    // The announcement, its templates taken by "默认选择".
    int ticked = 0;
    // Queued before `cmdAddPub` is clicked, because the editor runs modally. The chooser handler
    // is nested in the same way, before `cmdSelectModel`. `ticked` keeps the grid's row count to
    // check after the modal loop ends.
    WhenModal<TfrmEditAPub>([&](TfrmEditAPub* ed) {
        child<QLineEdit>(ed, "EditPubCode")->setText(PubCode);
        child<QLineEdit>(ed, "EditPubTitle")->setText(QStringLiteral("2026年秋季文物艺术品拍卖公告"));
        child<QLineEdit>(ed, "EditPMHName")->setText(QStringLiteral("2026秋季拍卖会"));
        child<QComboBox>(ed, "cmdSaleAddress")->setEditText(QStringLiteral("滨江国际会展中心"));
        WhenModal<TfrmModelSelect>([&](TfrmModelSelect* sel) {
            child<QPushButton>(sel, "Button1")->click();
            shot(QStringLiteral("02-templates"), sel);
            child<QPushButton>(sel, "cmdOK")->click();
        });
        child<QPushButton>(ed, "cmdSelectModel")->click();
        ticked = child<DataGrid>(ed, "gridModel")->rowCount();
        shot(QStringLiteral("03-announcement"), ed);
        child<QPushButton>(ed, "cmdSave")->click();
    });
    child<QAbstractButton>(&console, "cmdAddPub")->click();
    // The modal editor returns nothing here, so the save is checked through the database: the
    // announcement is looked up by its code.
    PubID = dm.GetDataBySQL(QStringLiteral("Select ID from TPubMain where PubCode=?"), {PubCode}).toInt();
    if (PubID <= 0)
        return fail(QStringLiteral("announcement not saved; messages: ") + messages.texts().join(u'|'));
    if (ticked == 0)
        return fail(QStringLiteral("\"默认选择\" chose no template"));

    // The lot, its three templates taken from the announcement.
    QStringList templates;
    WhenModal<TfrmEditARes>([&](TfrmEditARes* ed) {
        child<QLineEdit>(ed, "EditResCode")->setText(LotCode);
        child<QLineEdit>(ed, "EditResName")->setText(QStringLiteral("青花缠枝莲纹瓶"));
        child<QComboBox>(ed, "cmbResType")->setCurrentIndex(5);
        child<NumberEdit>(ed, "EditQty")->setText(QStringLiteral("1"));
        child<QComboBox>(ed, "cmbUnit")->setEditText(QStringLiteral("件"));
        child<NumberEdit>(ed, "EditMoneyStart")->setText(QStringLiteral("50"));
        child<NumberEdit>(ed, "EditMoneyStep")->setText(QStringLiteral("5"));
        child<NumberEdit>(ed, "EditErnMoney")->setText(QStringLiteral("1"));
        // The three template names the lot took from the announcement are kept only for the
        // failure message.
        for (const char* name : {"EditJJModelName", "EditCJModelName", "EditLPModelName"})
            templates << child<QLineEdit>(ed, name)->text();
        shot(QStringLiteral("04-lot"), ed);
        child<QPushButton>(ed, "cmdSave")->click();
    });
    child<QAbstractButton>(&console, "cmdAddRes")->click();
    LotID = dm.GetDataBySQL(QStringLiteral("Select ID from TRes where ResCode=?"), {LotCode}).toInt();
    if (LotID <= 0)
        return fail(QStringLiteral("lot not saved (templates %1); messages: %2")
                        .arg(templates.join(u','), messages.texts().join(u'|')));

    // The registration: the pickers answer as the user would.
    TRegisterEditHooks& h = RegisterEditHooks();
    // `RegisterEditHooks()` returns the hooks by reference, so the assignments below change them
    // for the whole program. The copy is assigned back at the end.
    const TRegisterEditHooks savedHooks = h;
    h.SelectClient = [this](QWidget*, int& id, QString& name) {
        id = BidderID;
        name = BidderName;
        return true;
    };
    h.SelectPub = [this](QWidget*, int& id, QString& code) {
        id = PubID;
        code = PubCode;
        return true;
    };
    h.SelectHP = [this](QWidget*, int, QString& paddle) {
        paddle = QString::number(Paddle);
        return true;
    };
    // The registration editor is not run modally: `click()` returns with it open, so it is found
    // afterwards among the visible top-level windows.
    child<QToolButton>(&console, "SpeedButton3")->click();
    child<QAbstractButton>(&console, "cmdAdd")->click();
    TfrmRegisterEdit* reg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<TfrmRegisterEdit*>(w); e && e->isVisible())
            reg = e;
    if (!reg)
        return fail(QStringLiteral("registration editor not open"));
    // These three buttons open the pickers that the hooks above answer.
    child<QAbstractButton>(reg, "SpeedButton3")->click();
    child<QAbstractButton>(reg, "SpeedButton1")->click();
    child<QAbstractButton>(reg, "SpeedButton2")->click();
    shot(QStringLiteral("05-registration"), reg);
    // The spy is made before the save so the reload signal cannot be missed. It is given 2000 ms.
    QSignalSpy listed(&console, &TfrmMainPM::RegistrationListReloaded);
    child<QAbstractButton>(reg, "cmdSave")->click();
    if (!listed.wait(2000))
        return fail(QStringLiteral("registration not listed; messages: ") + messages.texts().join(u'|'));

    // The live page with the small display.
    child<QToolButton>(&console, "SpeedButton4")->click();
    auto* page = console.findChild<TLiveBidPage*>();
    if (!page || !page->ChoosePub(PubID))
        return fail(QStringLiteral("announcement not chosen on the live page"));
    // Each display step waits until both hand-off files are consumed before reading `ItemTexts()`,
    // so the stored texts belong to that update.
    child<QAction>(page, "N11")->trigger();
    if (!display() || !displayTookUpdate())
        return fail(QStringLiteral("display did not open"));
    DisplayTexts.insert(QStringLiteral("opening"), display()->ItemTexts());

    child<DataGrid>(page, "GridRes")->setCurrentRow(0);
    child<QPushButton>(page, "cmdStart")->click();
    if (!displayTookUpdate())
        return fail(QStringLiteral("display did not take the start"));
    DisplayTexts.insert(QStringLiteral("start"), display()->ItemTexts());

    child<QComboBox>(page, "cmbHP")->setEditText(QString::number(Paddle));
    NumberEdit* price = child<NumberEdit>(page, "EditPrice");
    // Keyed in with Return, as a user would submit it. Exactly one bid row must exist for the lot
    // afterwards.
    price->setText(QStringLiteral("60"));
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Return);
    if (dm.GetDataBySQL(QStringLiteral("Select count(*) from TSaleDetailed where ResID=?"), {LotID}).toInt() != 1)
        return fail(QStringLiteral("bid not stored; messages: ") + messages.texts().join(u'|'));
    if (!displayTookUpdate())
        return fail(QStringLiteral("display did not take the bid"));
    DisplayTexts.insert(QStringLiteral("bid"), display()->ItemTexts());
    shot(QStringLiteral("06-live"), &console);
    shot(QStringLiteral("07-display"), display());

    child<QPushButton>(page, "cmdCJ")->click();
    // The hammer must leave a `TSaleSuccess` row with `SaleType`=1 for the lot.
    DealID = dm.GetDataBySQL(QStringLiteral("Select ID from TSaleSuccess where ResID=? and SaleType=1"), {LotID}).toInt();
    if (DealID <= 0)
        return fail(QStringLiteral("no deal; messages: ") + messages.texts().join(u'|'));
    if (!displayTookUpdate())
        return fail(QStringLiteral("display did not take the hammer"));
    DisplayTexts.insert(QStringLiteral("hammer"), display()->ItemTexts());

    // The results page and the deal confirmation from the template it finds.
    child<QToolButton>(&console, "SpeedButton5")->click();
    DataGrid* deals = child<DataGrid>(&console, "DBGridEh6");
    if (!deals || deals->rowCount() != 1)
        return fail(QStringLiteral("the deal is not on the results page"));
    deals->setCurrentRow(0);
    shot(QStringLiteral("08-results"), &console);
    // Queued before `cmdCJQR` opens the window. The document is given up to 3000 ms to fill; if it
    // stays empty, `Confirmation` is empty and the step fails.
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        // "选择模版并生成成交确认书": the lone fitting template is taken without a choice.
        QTextDocument* doc = child<RichDocEditor>(w, "RichDocEditor1")->document();
        child<QToolButton>(w, "sbAutoProduct")->click();
        waitFor([doc] { return !doc->isEmpty(); }, 3000);
        Confirmation = doc->toPlainText();
        shot(QStringLiteral("09-confirmation"), w);
        child<QPushButton>(w, "cmdSave")->click();
    });
    child<QPushButton>(&console, "cmdCJQR")->click();
    if (Confirmation.isEmpty())
        return fail(QStringLiteral("the deal confirmation did not open; messages: ") + messages.texts().join(u'|'));

    // Closing the display before the console, as the operator does.
    if (TfrmSHowModel* d = display())
        d->close();
    // The hooks are put back as they were before the registration.
    h = savedHooks;
    return true;
}

bool AssembleProgramFolder(const QString& dir, const QString& edition, QString* error)
{
    QProcess tool;
    // The tool gets the folder and the edition, and has two minutes to finish. Any time-out, crash
    // or non-zero exit returns its standard error.
    tool.start(QStringLiteral(PM_ASSEMBLE_TOOL), {dir, edition});
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        *error = QStringLiteral("pm-assemble failed: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }
    // Opened `WriteOnly`, which replaces any `Update.ini` the tool wrote. The lines end in CRLF.
    QFile ini(dir + QStringLiteral("/Update.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Update]\r\nBaseURL=https://127.0.0.1:9\r\n") < 0) {
        *error = ini.errorString();
        return false;
    }
    return true;
}
