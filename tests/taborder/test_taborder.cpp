// Where the clerk's Tab and typing land: every window's Tab chain runs through its controls in
// reading order (a row left to right, then the next row; side-by-side columns one after the
// other), leaves grids, multi-line boxes and date pickers, reaches the window's confirm button
// and comes back round; Enter moves along the same chain; Ctrl+Tab does inside a grid or a memo
// what Tab did there; a click into a combo box's text gives the combo the focus.

#include "apppaths.h"
#include "attachmentstore.h"
#include "chinesedesktop.h"
#include "sharedstate.h"
#include "taborder.h"
#include "testsupport.h"
#include "twoscreens.h"
#include "windowlook.h"

#include "fixedloadin.h"
#include "gridpreview.h"
#include "mappedloadin.h"
#include "scandialogs.h"
#include "uAbout.h"
#include "uBMPToJPG.h"
#include "uCalcField.h"
#include "uCastRate.h"
#include "uChangePass.h"
#include "uClient.h"
#include "uClientList.h"
#include "uCustAreaSelect.h"
#include "uCustEditProv.h"
#include "uEditAPub.h"
#include "uEditARes.h"
#include "uEditASaleDetail.h"
#include "uExdPara.h"
#include "uFaceModelEdit.h"
#include "uFaceModelList.h"
#include "uHP.h"
#include "uInputAFloat.h"
#include "uJSQuery.h"
#include "uMain.h"
#include "uMastPriceEdit.h"
#include "uModelSelect.h"
#include "uModelShowForPub.h"
#include "uMsgSend.h"
#include "uPMCGList.h"
#include "uPara.h"
#include "uPassInput.h"
#include "uPreviewDoc.h"
#include "uProvider.h"
#include "uProviderList.h"
#include "uPubResSelect.h"
#include "uPubSelect.h"
#include "uReBulid.h"
#include "uRegZGEnsureEdit.h"
#include "uRegisterEdit.h"
#include "uResFJ.h"
#include "uResFJDocEdit.h"
#include "uResHPEdit.h"
#include "uSMSSend.h"
#include "uSaleCount.h"
#include "uSaleEnsureEdit.h"
#include "uServerCustDoc.h"
#include "uShowGG.h"
#include "uShowModel.h"
#include "uSucDataRepair.h"
#include "uTgtMobileEdit.h"
#include "uUserCfg.h"
#include "uWHBL.h"
#include "uWordModel.h"
#include "uWordModelEdit.h"
#include "uYiDiDownLoad.h"
#include "uYiDiUpLoad.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// ---------------------------------------------------------------------------------------------
// Reading order, judged from where the controls stand in their window's layouts.

struct Hop {
    QLayout* layout = nullptr;   // nullptr: a page of a tab widget or a scroll area's content
    // The position passed to layout->itemAt for the item that leads toward the target. Hops that
    // PathIn adds for a page, a scroll area's content or a hand-placed panel carry 0, so two such
    // hops match whenever both paths have them at the same depth.
    int index = -1;
};
using LayoutPath = QList<Hop>;

// Declared ahead because PathIn and PathInLayout call each other while they walk down through
// nested widgets and layouts.
bool PathIn(QWidget* container, QWidget* target, LayoutPath& path);

// Fills `path` with one hop per layout level between `layout` and `target` and returns true once
// an item that is or holds the target is found. A widget item is taken as found even when the
// descent below it adds no further hops. Items are scanned in index order, so the first item that
// matches wins.
bool PathInLayout(QLayout* layout, QWidget* target, LayoutPath& path)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A widget item either is the target or holds it; only then is a hop recorded and the
        // search continued inside that widget.
        if (QWidget* w = item->widget()) {
            if (w == target || w->isAncestorOf(target)) {
                path.append({layout, i});
                // When the item is the target itself the path ends here; otherwise the hops inside
                // the widget are appended after this one.
                if (w != target)
                    PathIn(w, target, path);
                return true;
            }
        } else if (QLayout* sub = item->layout()) {
            // The hop is pushed before recursing so the sub-layout's hops follow it in order. It
            // is popped again when the target is not under that sub-layout, which keeps `path`
            // clean for the next item.
            path.append({layout, i});
            if (PathInLayout(sub, target, path))
                return true;
            path.removeLast();
        }
    }
    // Neither any widget item nor any sub-layout leads to the target. `path` is left as it was on
    // entry.
    return false;
}

// Extends `path` from `container` down to `target`. A container with a layout is searched item by
// item. Without one, the single child that leads on is taken, and a layout-less hop is recorded
// for it. Returns false when the target cannot be reached without entering another window.
bool PathIn(QWidget* container, QWidget* target, LayoutPath& path)
{
    if (container->layout())
        return PathInLayout(container->layout(), target, path);
    // A page, a scroll area's content or a panel placed by hand: the child that holds the target.
    QWidget* inner = nullptr;
    // Only the current page of a tab widget is considered, so a target on a page that is not
    // showing yields false.
    if (auto* tabs = qobject_cast<QTabWidget*>(container))
        inner = tabs->currentWidget();
    else if (auto* area = qobject_cast<QScrollArea*>(container))
        inner = area->widget();
    else
        for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child == target || child->isAncestorOf(target))
                inner = child;
    // Rejects a child that is its own top-level window, such as a dialog parented to the
    // container, so a path never crosses into another window. Also rejects a tab page or scroll
    // content that does not hold the target.
    if (!inner || !(inner == target || inner->isAncestorOf(target)) || inner->isWindow())
        return false;
    // The nullptr hop has no layout geometry to compare. ReadingOrder therefore falls back to
    // window coordinates when two paths part at such a hop.
    path.append({nullptr, 0});
    // A page or content widget with no layout of its own is searched again through PathIn's child
    // lookup.
    return inner == target || PathIn(inner, target, path);
}

// The widget's rectangle in its top-level window's coordinates. Example: a 100x20 box at (30,40)
// inside a panel at (10,10) gives (40,50) with size 100x20.
QRect InWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Negative when `a` is read before `b`: on one row (one reaches the other's middle) the left one
// first, else the upper one.
int ByRows(const QRect& a, const QRect& b)
{
    // An editor laid over a cell of a grid comes right after the grid.
    if (a.contains(b) != b.contains(a))
        return a.contains(b) ? -1 : 1;
    // Two rectangles share a row when either one's vertical centre falls within the other's
    // top-to-bottom span. Example: (0,0,50,20) has centre (24,9), and (100,5,50,25) spans y 5..29.
    // The first centre lies in that span, so the result is 24-124 = -100 and the left box reads
    // first.
    const bool sameRow = (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
                         (b.center().y() >= a.top() && b.center().y() <= a.bottom());
    if (sameRow)
        return a.center().x() - b.center().x();
    // The rows differ, so the upper centre reads first. Equal centres return 0, which ChainFault
    // counts as going back.
    return a.center().y() - b.center().y();
}

// Negative when `a` comes before `b` in reading order. Where the two part ways in the layouts,
// the items that hold them are compared, so a column of controls beside another counts as one.
int ReadingOrder(QWidget* window, QWidget* a, QWidget* b)
{
    // Each control's hop list, taken from the window down to the control. A control that PathIn
    // cannot reach keeps a shorter or empty path.
    LayoutPath pa, pb;
    PathIn(window, a, pa);
    PathIn(window, b, pb);
    // `k` becomes the depth of the first hop where the two paths differ, or the length of the
    // shorter path.
    int k = 0;
    while (k < pa.size() && k < pb.size() && pa[k].layout == pb[k].layout && pa[k].index == pb[k].index)
        ++k;
    // When they part inside the same layout, the two items' geometries are compared, not the
    // controls'. Example: a QHBoxLayout holding two full-height column layouts puts a control at
    // the foot of the left column before one at the top of the right column. Both column
    // rectangles share a row, and the left one's centre is smaller.
    if (k < pa.size() && k < pb.size() && pa[k].layout && pa[k].layout == pb[k].layout)
        return ByRows(pa[k].layout->itemAt(pa[k].index)->geometry(), pb[k].layout->itemAt(pb[k].index)->geometry());
    // Otherwise the controls' own rectangles are compared. This covers one path running out, a
    // layout-less hop, or different layouts at the split.
    return ByRows(InWindow(a), InWindow(b));
}

// Builds the label used in failure messages and in name comparisons. It is the object name,
// followed by the button caption in double quotes when there is one. That is why callers cut at
// the first '"' to get the bare name.
QString Name(const QWidget* w)
{
    // A null focus widget prints as a placeholder instead of being dereferenced.
    if (!w)
        return QStringLiteral("(nothing)");
    // Starts from the object name; the two fallbacks below fill it in only when it is empty.
    QString name = w->objectName();
    // A list grid's view goes by the grid's name.
    if (name.isEmpty() && w->parentWidget() && w->parentWidget()->focusProxy() == w)
        name = w->parentWidget()->objectName();
    // A button's caption is appended after its name, for example cmdSave followed by its caption
    // in quotes.
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        name += QStringLiteral("\"%1\"").arg(b->text());
    // An unnamed control without a named parent proxy falls back to its class name, so the label
    // is not empty.
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

// A button's caption without its "(&S)" or "&".
QString Caption(const QAbstractButton* b)
{
    // Strips the accelerator marks so captions compare with the plain text in WindowRow::confirm.
    QString text = b->text();
    // Only a trailing "(&X)" with exactly one character after the ampersand is removed. "保存(&S)"
    // becomes "保存".
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)$")));
    // Any ampersands left in the caption are removed next, so "确&认" also becomes "确认".
    return text.remove(u'&');
}

// Walks the window's Tab chain by pressing Tab, from the control that has the focus, until the
// focus comes back to it. `stuck` names a control Tab did not leave.
QList<QWidget*> TabWalk(QWidget* window, QString* stuck, int limit = 120)
{
    // The chain lists each control the focus rested on, starting with the one that had it, without
    // repeating it at the end.
    QList<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    // A focus outside this window would walk some other window's chain, so an empty chain is
    // returned and ChainFault reports it.
    if (!first || first->window() != window)
        return chain;
    QWidget* w = first;
    // At most `limit` presses are made, 120 by default. Running out of presses counts as a chain
    // that never returns to its start.
    for (int i = 0; i < limit; ++i) {
        chain.append(w);
        // The key goes to the focused control itself, so that control's own key handling, a grid
        // or a memo for example, gets the first chance at it.
        QTest::keyClick(w, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // The focus stayed put even though NextInTabChain gives a next control. The control
        // swallowed Tab, so the walk stops and names it.
        if (next == w && NextInTabChain(w)) {
            if (stuck)
                *stuck = Name(w);
            return chain;
        }
        // The walk is complete when the focus returns to its start. A lost focus also ends it, and
        // in that case `stuck` stays empty.
        if (next == first || !next)
            return chain;
        w = next;
    }
    if (stuck)
        *stuck = QStringLiteral("(no way back to %1)").arg(Name(first));
    return chain;
}

// Joins the labels with arrows so a failure message shows the whole path the focus took.
QString ChainText(const QList<QWidget*>& chain)
{
    QStringList names;
    for (QWidget* w : chain)
        names << Name(w);
    return names.join(QStringLiteral(" → "));
}

// Why the window's Tab chain is not as the clerk reads the window ("" when it is).
QString ChainFault(QWidget* window, const QString& confirm)
{
    // `stuck` stays empty unless TabWalk stopped early or ran out of presses.
    QString stuck;
    const QList<QWidget*> chain = TabWalk(window, &stuck);
    if (chain.isEmpty())
        return QStringLiteral("nothing has the focus");
    if (!stuck.isEmpty())
        return QStringLiteral("Tab stays in %1: %2").arg(stuck, ChainText(chain));
    QStringList backwards;
    // Every consecutive pair is checked, including the wrap from the last control back to the
    // first through the modulo. Example: a chain of three gives 0→1, 1→2, 2→0, and a correct round
    // flags only 2→0. A single control gives 0→0, which compares as 0 and is the one step allowed.
    for (int i = 0; i < chain.size(); ++i) {
        QWidget* from = chain.at(i);
        QWidget* to = chain.at((i + 1) % chain.size());
        // Zero, meaning the same position, counts as a step back together with a real step
        // backwards.
        if (ReadingOrder(window, from, to) >= 0)
            backwards << QStringLiteral("%1 → %2").arg(Name(from), Name(to));
    }
    // Round the window once: only the step from the last control back to the first goes back.
    if (backwards.size() > 1)
        return QStringLiteral("goes back: %1; chain %2").arg(backwards.join(QStringLiteral(", ")), ChainText(chain));
    // Every control the clerk could reach by Tab is on the way round; the toolbar buttons behind
    // a document's font size box are not, as that box sends the focus into the page.
    QStringList missed;
    // Candidates are this window's own controls that are shown, enabled and take focus themselves
    // rather than through a proxy. They must also accept Tab focus and be absent from the walked
    // chain.
    for (QWidget* c : window->findChildren<QWidget*>()) {
        // StrongFocus and WheelFocus include the TabFocus bit, so the mask test accepts them as
        // well as plain TabFocus. ClickFocus and NoFocus controls are passed over.
        if (c->window() != window || !c->isVisibleTo(window) || !c->isEnabled() || c->focusProxy() ||
            (c->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || chain.contains(c))
            continue;
        if (c->parentWidget() && c->parentWidget()->objectName() == u"ToolPanel")
            continue;
        missed << Name(c);
    }
    if (!missed.isEmpty())
        return QStringLiteral("Tab never reaches %1: %2").arg(missed.join(QStringLiteral(", ")), ChainText(chain));
    // A button counts as the confirm button when its caption, without its accelerator marks,
    // equals the wanted one.
    const bool reachesConfirm = std::any_of(chain.begin(), chain.end(), [&](QWidget* w) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        return b && Caption(b) == confirm;
    });
    // Windows listed with an empty confirm caption skip this check.
    if (!confirm.isEmpty() && !reachesConfirm)
        return QStringLiteral("never reaches \"%1\": %2").arg(confirm, ChainText(chain));
    // An empty string tells the caller the chain is in order.
    return {};
}

// Returns false when the window is not exposed or not activated within QTest's wait. open() treats
// that as a window that failed to open.
bool ShowActive(QWidget* w)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        return false;
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return false;
    // Lets queued focus and show events run, so the focus a window sets while opening is in place
    // before the caller reads it.
    QCoreApplication::processEvents();
    return true;
}

// ---------------------------------------------------------------------------------------------
// A sale with one of everything the windows show, its names as long as real ones run.

const QString LongPubName =
    QStringLiteral("二〇二六年秋季大型艺术品及国有建设用地使用权公开拍卖会暨北京市朝阳区国有资产监督管理委员会委托资产第三期专场拍卖会上午场");
// A long lot name, used to stretch line edits and grid columns the same way a long announcement
// title does.
const QString LongLotName =
    QStringLiteral("上海市浦东新区世纪大道一百号环球金融中心七十二层至七十五层整层办公用房及地下车位十二个与配套设施使用权（商业办公用途）等");
const QString LongBuyer = QStringLiteral("深圳市前海新兴产业投资发展集团有限公司北京朝阳分公司");
const QString LongConsignor = QStringLiteral("上海市浦东新区国有资产监督管理委员会资产经营有限公司");

// Row IDs of the records MakeSale inserts. Each is -1 until filled, and the window factories pass
// them to the windows they open.
struct Sale {
    // Rows for the announcement, lot, consignor, buyer, registration, deal and bid that the sale
    // windows load.
    int pub = -1, lot = -1, consignor = -1, buyer = -1, registration = -1, deal = -1, bid = -1;
    // Rows for the templates, attribute lines, calculated field, fee band and paddle that the
    // settings windows load.
    int faceModel = -1, wordModel = -1, exdPara = -1, exdLine = -1, calcField = -1, castRate = -1, paddle = -1;
};

// Inserts the records in dependency order. The announcement, the consignor and buyer, and the
// screen template come before the lot, which refers to them. The lot comes before the
// registration's detail rows and the deal.
Sale MakeSale(TestAppDir& app)
{
    Sale s;
    // The value insert returns is taken as the new row's ID through toInt.
    s.pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values ('HDPM-2026-018', ?, ?, "
                       "'北京国际饭店会议中心第三多功能厅')",
                       {LongPubName, LongPubName})
                .toInt();
    s.consignor = app.insert("Insert into TBuy (UserType, Name, Code) values (1, ?, 'WT-000123')", {LongConsignor}).toInt();
    s.buyer = app.insert("Insert into TBuy (UserType, Name, Code) values (0, ?, 'B-000456')", {LongBuyer}).toInt();
    // Uses exec, not insert, because this row's ID is not needed later.
    app.exec("Insert into TBuyLinker (MainID, Name) values (?, '欧阳明')", {s.buyer});
    s.faceModel = app.insert("Insert into TFaceModel (ModelName, ModelType) values ('竞价', 5)").toInt();
    s.lot = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ProvID, ResType, PriceStyle, Qty, Unit, "
                       "MoneyStart, MoneyStep, ErnMoney, MoneyUnit, SaleStu, JJModelID, CJModelID, LPModelID) "
                       "values (?, 1, 'HD2026018-001', ?, ?, 3, 0, 12345.67, '平方米', 9876.5432, 123.4567, 1234.56, 0, "
                       "1, ?, ?, ?)",
                       {s.pub, LongLotName, s.consignor, s.faceModel, s.faceModel, s.faceModel})
                .toInt();
    app.exec("Insert into TResPara (ResID, ParaName, ParaType, ParaValue, FormatStr, Unit) values (?, '建筑面积', '数值', "
             "'1234.5', '999999999.99', '平方米')",
             {s.lot});
    app.exec("Insert into TPubModel (MainID, UseStep, ModelID, ModelName) values (?, 5, ?, '竞价')", {s.pub, s.faceModel});
    s.paddle = app.insert("Insert into THP (HPCode) values (888)").toInt();
    s.registration = app.insert("Insert into TRegisterMain (BillID, DvpID, PubID, PubNo, HPCode, EarnestMoney, AllPP) "
                                "values ('BM202601-0001', ?, ?, 'HDPM-2026-018', 888, 1234.56, 0)",
                                {s.buyer, s.pub})
                         .toInt();
    app.exec("Insert into TRegisterResDetail (MainID, ResID, PMSort, ResCode, ResName, EarnestMoney) "
             "values (?, ?, 1, 'HD2026018-001', ?, 1234.56)",
             {s.registration, s.lot, LongLotName});
    app.exec("Insert into TRegisterUnionDetail (MainID, DvpID, DvpName) values (?, ?, ?)", {s.registration, s.buyer, LongBuyer});
    // One timestamp, formatted as text, serves for both the bid's and the deal's OcrTime.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    app.exec("Insert into TSaleDetailed (PubID, ResID, PMSort, DvpID, OcrOrder, JPTimes, HPCode, Price, Total, OcrTime) "
             "values (?, ?, 1, ?, 1, 1, 888, 12345.6789, 12345.6789, ?)",
             {s.pub, s.lot, s.buyer, now});
    // The bid row is inserted through exec, so its ID is read back as the largest ID in
    // TSaleDetailed.
    s.bid = app.value("Select Max(ID) from TSaleDetailed").toInt();
    s.deal = app.insert("Insert into TSaleSuccess (BillID, PubID, PMSort, ResID, ResCode, ResTYpe, SaleType, DvpID, "
                        "HpCode, DvpName, Qty, Price, Total, OcrTime) values ('2026-0001', ?, 1, ?, 'HD2026018-001', 3, 1, "
                        "?, 888, ?, 1, 12345.6789, 12345.6789, ?)",
                        {s.pub, s.lot, s.buyer, LongBuyer, now})
                 .toInt();
    // The template name is the long announcement title plus a suffix, which makes it longer still.
    s.wordModel = app.insert("Insert into TWordModel (ModelName, UseType) values (?, 1)", {LongPubName + "成交确认书"}).toInt();
    s.exdPara = app.insert("Insert into TExdPara (UseForType, Title) values (3, '房产指标')").toInt();
    s.exdLine = app.insert("Insert into TExdParaDetail (MainID, SortIdx, PropertyName) values (?, 1, '建筑面积')", {s.exdPara})
                    .toInt();
    s.calcField = app.insert("Insert into TCalcField (PropertyName, CalcStr) values ('总价', '1+1')").toInt();
    s.castRate = app.insert("Insert into TCastRate (ResType, MinMoney, MaxMoney, Rate) values (3, 0, 100, 1)").toInt();
    return s;
}

// ---------------------------------------------------------------------------------------------
// Every window the console opens, made and loaded as its opener does.

struct WindowRow {
    // Matched by FindWindow, shown as the data row's tag, and used in screenshot file names.
    const char* name;
    QString confirm;     // the caption of the button the chain must reach ("" for none)
    QString firstFocus;  // the control the window opens in ("" when not checked)
    // A factory that opens and loads the window for the given sale. The caller takes ownership of
    // what it returns.
    std::function<QWidget*(const Sale&)> make;   // nullptr when it could not load
};

// Evaluated once, when the static window list is first built, so OffsiteEdition is read at that
// moment.
QString RegistrationConfirm()
{
    return OffsiteEdition ? QStringLiteral("取消") : QStringLiteral("保存");
}

// Runs the window's ReadyData. A window that fails to load is deleted and replaced by nullptr,
// which open() reports as not opened.
template <class T>
QWidget* Loaded(T* w)
{
    if (!w->ReadyData()) {
        delete w;
        return nullptr;
    }
    return w;
}

// The same as Loaded for list windows that load through Reload.
template <class T>
QWidget* Listed(T* w)
{
    if (!w->Reload()) {
        delete w;
        return nullptr;
    }
    return w;
}

// One store, created on first use and kept until the program ends. Every attachment window in
// every test shares it.
TAttachmentStore& Attachments()
{
    static TAttachmentStore files(AppFile(QStringLiteral("DB/FJImage")));
    return files;
}

// The console on one of its pages, the focus in the page's first control.
QWidget* ConsoleOn(void (TfrmMainPM::*page)())
{
    // A fresh console on each call. The page is chosen by calling the given click handler through
    // a member-function pointer before the console is shown.
    auto* console = new TfrmMainPM;
    (console->*page)();
    return console;
}

// A one-row, two-column print. `widths` and `alignments` have one entry per column, matching the
// two titles and the two cells of the row.
GridPrintData SmallPrint()
{
    GridPrintData d;
    d.caption = LongPubName;
    d.widths = {80, 200};
    d.alignments = {0, 0};
    d.titles = {{QStringLiteral("编号")}, {QStringLiteral("名称")}};
    d.rows = {{QStringLiteral("1"), LongLotName}};
    return d;
}

const QList<WindowRow>& Windows()
{
    // Built once and shared by every data function and by FindWindow. Rows whose `firstFocus` is
    // empty skip the first-focus check, and rows whose `confirm` is empty skip the confirm-button
    // check.
    static const QList<WindowRow> windows = {
        {"announcement editor", "保存", "EditPubCode", [](const Sale& s) { return Loaded(new TfrmEditAPub(s.pub)); }},
        {"new announcement", "保存", "EditPubCode", [](const Sale&) { return Loaded(new TfrmEditAPub(-1)); }},
        {"announcement picker", "选中", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmPubSelect); }},
        {"lot editor", "保存", "EditPubCode",
         [](const Sale& s) { return Loaded(new TfrmEditARes(s.lot, s.pub, "HDPM-2026-018")); }},
        {"new lot", "保存", "EditPubCode", [](const Sale& s) { return Loaded(new TfrmEditARes(-1, s.pub, "HDPM-2026-018")); }},
        {"lot view", "关闭", "EditPubCode",
         [](const Sale& s) { return Loaded(new TfrmEditARes(s.lot, s.pub, "HDPM-2026-018", true)); }},
        {"lot picture", "确认", "EditPath", [](const Sale&) { return new TfrmResFJ(-1, {}, {}, false, Attachments()); }},
        {"lot document", "保存", "EditPath",
         [](const Sale&) { return Loaded(new TfrmResFJDocEdit(-1, {}, {}, Attachments())); }},
        {"paddles", "退出", "DBGridEh1", [](const Sale&) { return Listed(new TfrmHP(ListMode::Manage, -1)); }},
        {"paddle picker", "选中", "DBGridEh1", [](const Sale& s) { return Listed(new TfrmHP(ListMode::Pick, s.pub)); }},
        {"paddle editor", "确认", "EditCode", [](const Sale& s) { return Loaded(new TfrmHPEdit(s.paddle)); }},
        {"paddles of a lot", "保存", "DBGrid", [](const Sale& s) { return Loaded(new TfrmResHPEdit(s.lot)); }},
        {"consignors", "退出", "DBGridEh1", [](const Sale&) { return Listed(new TfrmProviderList(ListMode::Manage)); }},
        {"consignor picker", "选中", "DBGridEh1", [](const Sale&) { return Listed(new TfrmProviderList(ListMode::Pick)); }},
        {"consignor editor", "确认", "EditName", [](const Sale& s) { return Loaded(new TfrmProvider(s.consignor)); }},
        {"bidders", "退出", "DBGridEh1",
         [](const Sale&) { return Listed(new TfrmCLientList(TfrmCLientList::Use::Manage)); }},
        {"bidder picker", "选中", "DBGridEh1",
         [](const Sale&) { return Listed(new TfrmCLientList(TfrmCLientList::Use::SelectOnly)); }},
        {"bidder editor", "确认", "EditName", [](const Sale& s) { return Loaded(new TfrmClient(s.buyer)); }},
        {"contact editor", "确认", "EditLinkName", [](const Sale&) { return Loaded(new TfrmEditALinker(TBuyLinkerRecord())); }},
        {"regions", "确认", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmCustAreaSelect); }},
        {"fee bands", "退出", "DBGridEh1", [](const Sale&) { return new TfrmCastRate; }},
        {"fee band editor", "确认", "EditMin", [](const Sale& s) { return Loaded(new TfrmCastRateEdit(3, 0, s.castRate)); }},
        // The off-site edition's registration editor only shows a registration: it has no "保存".
        {"registration editor", RegistrationConfirm(), "EditDvpName",
         [](const Sale& s) { return Loaded(new TfrmRegisterEdit(s.registration)); }},
        {"new registration", RegistrationConfirm(), "EditDvpName",
         [](const Sale&) { return Loaded(new TfrmRegisterEdit(-1)); }},
        {"lots of a registration", "确认", "DBGridEh2",
         [](const Sale& s) -> QWidget* {
             // This window's ReadyData takes an argument, so it is loaded by hand with the same
             // delete-on-failure rule as Loaded.
             auto* w = new TfrmPubResSelect(s.pub, "HDPM-2026-018");
             if (w->ReadyData({}))
                 return w;
             delete w;
             return nullptr;
         }},
        {"template choice", "确认", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmModelSelect); }},
        {"parameters", "保存", "EditEntName", [](const Sale&) { return Loaded(new Tfrmpara); }},
        {"attribute templates", "退出", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmExdPara(TExdParaMode::Manage)); }},
        {"attribute template picker", "选中", "DBGridEh1",
         [](const Sale&) { return Loaded(new TfrmExdPara(TExdParaMode::PickType, 3)); }},
        {"attribute line picker", "选中", "DBGridEh1",
         [](const Sale&) { return Loaded(new TfrmExdPara(TExdParaMode::PickProperty)); }},
        {"attribute template editor", "保存", "cmbResType",
         [](const Sale& s) { return Loaded(new TfrmExdParaTypeEdit(s.exdPara)); }},
        {"attribute line editor", "保存", "EditFieldName",
         [](const Sale& s) { return Loaded(new TfrmExdParaPropertyEdit(s.exdPara, s.exdLine)); }},
        {"calculated values", "退出", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmCalcField(ListMode::Manage)); }},
        {"calculated value picker", "选中", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmCalcField(ListMode::Pick)); }},
        {"calculated value editor", "保存", "EditFieldName",
         [](const Sale& s) { return Loaded(new TfrmCalcFieldEdit(s.calcField)); }},
        {"decimal prompt", "确认", "EditFloat", [](const Sale&) { return new TfrmInputAFloat; }},
        {"exchange rates", "保存", "EditUSD", [](const Sale&) { return Loaded(new TfrmWHBL); }},
        {"about", "关闭", "cmdClose", [](const Sale&) { return new TfrmAbout; }},
        {"screen templates", "退出", "DBGridEh1",
         [](const Sale&) { return Loaded(new TfrmFaceModelList(TFaceModelListMode::Manage)); }},
        {"screen template picker", "选中", "DBGridEh1",
         [](const Sale&) { return Loaded(new TfrmFaceModelList(TFaceModelListMode::PickOfType, 5)); }},
        {"template text", "确认", "EditText", [](const Sale&) { return new TfrmFaceModelEdit; }},
        {"template designer", "保存", "EditModelName",
         [](const Sale&) { return Loaded(new TfrmSHowModel(TShowMode::Designer)); }},
        {"display chooser", "关闭", "gridModel",
         [](const Sale& s) -> QWidget* {
             // Loaded by hand for the same reason, with the sale's announcement and lot passed in.
             auto* w = new TfrmModelShowForPub;
             if (w->ReadyData(s.pub, s.lot, 1, {}))
                 return w;
             delete w;
             return nullptr;
         }},
        {"bid row editor", "保存", "cmbHP",
         [](const Sale& s) {
             // A bid row filled with the same ID, paddle and amounts as the TSaleDetailed row that
             // MakeSale inserted.
             TBidRow row;
             row.ID = s.bid;
             row.PubID = s.pub;
             row.ResID = s.lot;
             row.HPCode = 888;
             row.Price = row.Total = 12345.6789;
             return Loaded(new TfrmEditASaleDetail(row, {"888"}, 1));
         }},
        {"deal correction", "确认", "EditTotal", [](const Sale& s) { return Loaded(new TfrmSucDataRepair(s.deal)); }},
        {"password change", "确认", "EditSouPass", [](const Sale&) { return new TfrmChangePass; }},
        {"password prompt", "确认", "EditPass", [](const Sale&) { return new TfrmPassInput; }},
        {"system rebuild", "系统重建", "Memo1", [](const Sale&) { return new TfrmReBulid; }},
        {"picture conversion", "开始转换", "EditPath", [](const Sale&) { return new TfrmBMPToJPG; }},
        {"advert slideshow", "大屏播放", "EditPath", [](const Sale&) { return new TfrmShowGG; }},
        {"document templates", "退出", "DBGridEh1", [](const Sale&) { return Listed(new TfrmWordModel(ListMode::Manage)); }},
        {"document template editor", "保存", "EditModelName",
         [](const Sale& s) { return Loaded(new TfrmWordModelEdit(s.wordModel)); }},
        {"highest-bid confirmation", "保存", "rve",
         [](const Sale& s) { return Loaded(new TfrmuMastPriceEdit(s.bid, "HD2026018-001", LongLotName, false)); }},
        {"deal confirmation", "保存", "rve", [](const Sale& s) { return Loaded(new TfrmSaleEnsureEdit(s.deal, false)); }},
        {"qualification notice", "保存", "rve",
         [](const Sale& s) { return Loaded(new TfrmRegZGEnsureEdit(s.registration, false)); }},
        {"service-fee sheet", "保存", "rve", [](const Sale& s) { return Loaded(new TfrmServerCustDoc(s.deal, false)); }},
        {"document preview", "打印", "",
         [](const Sale&) {
             // The preview is given a document holding the long lot name, then its Button1Click
             // handler runs before the window is returned.
             auto* w = new TfrmPreviewDoc;
             QTextDocument doc(LongLotName);
             w->SetSource(doc);
             w->Button1Click();
             return w;
         }},
        {"grid preview", "打印", "", [](const Sale&) { return new TfrmPreview(SmallPrint()); }},
        {"buyer settlement", "结算打印", "sbSelectPub", [](const Sale&) { return new TfrmJSQuery(SettleSide::Buyer); }},
        {"consignor settlement", "结算打印", "sbSelectPub",
         [](const Sale&) { return new TfrmJSQuery(SettleSide::Consignor); }},
        {"fee adjustment", "确认", "EditPrvCustTotal", [](const Sale& s) { return Loaded(new TfrmCustEditProv(s.deal)); }},
        {"results table", "打印", "DBGridEh1", [](const Sale&) { return Loaded(new TfrmPMCGList); }},
        {"deal statistics", "统计", "sbLevel1_1", [](const Sale&) { return new TfrmSaleCount; }},
        {"consignor import", "导入", "DBGridEh1", [](const Sale&) { return new TfrmFixedLoadIn(TFixedImport::Consignors); }},
        {"bidder import", "导入", "DBGridEh1", [](const Sale&) { return new TfrmFixedLoadIn(TFixedImport::Bidders); }},
        {"registration import", "导入", "DBGridEh1",
         [](const Sale&) { return new TfrmFixedLoadIn(TFixedImport::Registrations); }},
        {"paddle import", "退出", "qt_tabwidget_tabbar", [](const Sale&) { return new TfrmExcelLoadIn; }},
        {"lot import", "导入", "cmdOpen", [](const Sale& s) { return new TfrmPPLoadIn(s.pub); }},
        {"bulk e-mail", "发送", "le_smtp", [](const Sale&) { return new TfrmMsgSend; }},
        {"bulk SMS", "发送", "Button2", [](const Sale&) { return new TfrmSMSSend; }},
        {"SMS numbers", "保存", "Memo1", [](const Sale&) { return new TfrmTgtMobileEdit; }},
        {"SMS account", "保存", "EditEntID", [](const Sale&) { return new TfrmUserCfg; }},
        {"scanner choice", "确定", "",
         [](const Sale&) {
             // A single scanner entry made up here is the only choice the dialog gets.
             Sane::TDevice device;
             device.name = QStringLiteral("test:0");
             device.vendor = QStringLiteral("Noname");
             device.model = QStringLiteral("frontend-tester");
             return new TfrmScanDevices({device});
         }},
        {"off-site download", "", "EditServerNAME", [](const Sale&) { return new TfrmYiDiDownLoad; }},
        {"off-site upload", "", "EditServerNAME", [](const Sale&) { return new TfrmYiDiUpLoad; }},
        // The console's own pages; the live page's order is the live page's tests' business.
        {"catalogue page", "", "", [](const Sale&) { return ConsoleOn(&TfrmMainPM::cmdPMInputClick); }},
        {"results page", "", "", [](const Sale&) { return ConsoleOn(&TfrmMainPM::SpeedButton5Click); }},
        {"registration page", "", "", [](const Sale&) { return ConsoleOn(&TfrmMainPM::SpeedButton3Click); }},
    };
    // A reference into the static list. FindWindow's pointers stay valid for the whole run.
    return windows;
}

// A linear search by exact name. Returns nullptr for a name not in the list, and open() then
// fails.
const WindowRow* FindWindow(const QString& name)
{
    for (const WindowRow& row : Windows())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

// Matched on QScreen::name, so "A" and "B" must be screen names that exist. Returns nullptr when
// none matches.
QScreen* ScreenNamed(const QString& name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Shows the window centred on the screen, as the program opens it, or maximised, and active.
bool ShowOn(QWidget* w, const QString& screen, bool maximised)
{
    // An unknown screen name makes the test fail to open the window instead of showing it
    // elsewhere.
    QScreen* s = ScreenNamed(screen);
    if (!s)
        return false;
    w->setScreen(s);
    const QRect g = s->availableGeometry();
    // Centres within the available area, clamping negative offsets to 0. Example: an 800x600
    // window in a 1024x768 area at the origin lands at (112,84). A 1200-wide one starts at x 0.
    w->move(g.x() + std::max(0, (g.width() - w->width()) / 2), g.y() + std::max(0, (g.height() - w->height()) / 2));
    // The maximised state is set before showing, so the window is first shown already maximised.
    if (maximised)
        w->setWindowState(Qt::WindowMaximized);
    return ShowActive(w);
}

// The console opens without a control in focus: the clerk clicks into the page first.
void FocusFirstControl(QWidget* w)
{
    // A window that already holds the focus is left as it opened, so the Tab walk starts where the
    // window put the focus.
    if (QApplication::focusWidget() && QApplication::focusWidget()->window() == w)
        return;
    // Otherwise the control NextInTabChain gives for the window is focused, with the reason a
    // mouse click would carry.
    if (QWidget* first = NextInTabChain(w))
        first->setFocus(Qt::MouseFocusReason);
}

// Types the text, Chinese too, into the control that has the focus, key by key.
void Type(const QString& text)
{
    // One key event per QChar, with Key_unknown and the character as text, so Chinese characters
    // arrive as typed text. Each character goes to whatever has the focus at that moment.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// A click into a box's text, near its start, where the clerk clicks.
void ClickIntoText(QWidget* box)
{
    // Example: a 200-pixel-wide box is clicked at x 10; a 12-pixel one at x 6. The click lands at
    // half the box's height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::min(10, box->width() / 2), box->height() / 2));
}

// The names of the controls that Tab goes through from `from` until it reaches `last`.
QStringList TabFrom(QWidget* from, const QString& last, Qt::Key key = Qt::Key_Tab)
{
    // Starts by focusing `from` with a Tab reason, then presses `key` repeatedly. `last` is
    // included in the list when reached.
    QStringList names;
    from->setFocus(Qt::TabFocusReason);
    QWidget* w = from;
    // Stops after 60 controls, or when no control has the focus.
    for (int i = 0; i < 60 && w; ++i) {
        names << Name(w);
        // Compared on the bare object name, while the list holds full labels with button captions.
        if (w->objectName() == last)
            break;
        QTest::keyClick(w, key);
        // Enter moves on once the control has had the key.
        QCoreApplication::processEvents();
        // The focus stayed on the same control: the control kept the key or acted on it itself.
        // The list ends there.
        if (QApplication::focusWidget() == w)
            break;
        w = QApplication::focusWidget();
    }
    return names;
}

} // namespace

// Each `_data` slot feeds the slot of the same name with one row per window or case. init and
// cleanup run around every row.
class TestTabOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void everyWindowTabsInReadingOrder_data();
    void everyWindowTabsInReadingOrder();
    void clickIntoComboTextFocusesIt_data();
    void clickIntoComboTextFocusesIt();

    void editorsTabFromFirstFieldToSave_data();
    void editorsTabFromFirstFieldToSave();
    void enterGoesTheWayTabGoes_data();
    void enterGoesTheWayTabGoes();
    void venueTypedAfterMeetingNameIsStored();
    void attributeEditorLeftByTabKeepsItsValue();

    void tabLeavesMemoAndCtrlTabTypesTab_data();
    void tabLeavesMemoAndCtrlTabTypesTab();
    void tabLeavesGridAndCtrlTabMovesCell();
    void tabLeavesDatePicker();

private:
    // Opens a window from the table by name on the given screen, centred or maximised. The window
    // stays in m_window until cleanup or the next open.
    QWidget* open(const QString& window, const QString& screen = QStringLiteral("A"), bool maximised = false);

    // A fresh application directory per test row, holding the database that MakeSale fills.
    std::unique_ptr<TestAppDir> m_app;
    std::unique_ptr<MessageRecorder> m_msgs;
    // Owns the open window, so it is deleted at cleanup or when open replaces it.
    std::unique_ptr<QWidget> m_window;
    // The IDs of this row's sale, passed to each window factory.
    Sale m_sale;
};

void TestTabOrder::init()
{
    // Shared state is reset before the new application directory and sale are made, so no test row
    // sees another row's data.
    ResetSharedState();
    m_app = std::make_unique<TestAppDir>();
    QVERIFY(m_app->ok());
    // The sale must be inserted after the application directory exists, since it writes into that
    // directory's database.
    m_sale = MakeSale(*m_app);
    // Made last, after the data, and read by everyWindowTabsInReadingOrder for its failure
    // message.
    m_msgs = std::make_unique<MessageRecorder>(true);
}

void TestTabOrder::cleanup()
{
    // The window is closed and deleted first, then the recorder, then the application directory.
    // This is the reverse of the order they were made, so no window outlives the data it loaded.
    if (m_window)
        m_window->close();
    m_window.reset();
    m_msgs.reset();
    m_app.reset();
}

// Returns nullptr for an unknown name, a window that failed to load, an unknown screen, or a
// window that did not become active.
QWidget* TestTabOrder::open(const QString& window, const QString& screen, bool maximised)
{
    const WindowRow* row = FindWindow(window);
    if (!row)
        return nullptr;
    // Resetting deletes any window still held from before this one.
    m_window.reset(row->make(m_sale));
    if (!m_window || !ShowOn(m_window.get(), screen, maximised))
        return nullptr;
    return m_window.get();
}

void TestTabOrder::everyWindowTabsInReadingOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("maximised");
    // Four rows per window: each of the two screens, both centred and maximised. Example tag:
    // "about, screen B, maximised".
    for (const char* screen : {"A", "B"})
        for (bool maximised : {false, true})
            for (const WindowRow& row : Windows())
                QTest::addRow("%s, screen %s%s", row.name, screen, maximised ? ", maximised" : "")
                    << QString::fromUtf8(row.name) << QString::fromLatin1(screen) << maximised;
}

// Tab round every window as it opens and maximised on both screens: each step forward in
// reading order but the one back to the start, every control on the way, the confirm button
// among them; the window still opens where it always did.
void TestTabOrder::everyWindowTabsInReadingOrder()
{
    QFETCH(QString, window);
    QFETCH(QString, screen);
    QFETCH(bool, maximised);
    QWidget* w = open(window, screen, maximised);
    // On failure the recorded messages are printed, joined with '|'.
    QVERIFY2(w, qPrintable(m_msgs->texts().join(u'|')));
    const WindowRow* row = FindWindow(window);
    // The name is cut at the first '"' so a button's caption does not spoil the comparison.
    if (!row->firstFocus.isEmpty())
        QCOMPARE(Name(QApplication::focusWidget()).section(u'"', 0, 0), row->firstFocus);
    // Console pages open with nothing focused, so their first control is focused before the walk.
    FocusFirstControl(w);
    // Setting PM_TABORDER_SHOTS to a directory saves a picture of each window. Example: "lot
    // editor" on screen B, maximised, becomes lot-editor-B-max.png.
    if (const QString dir = qEnvironmentVariable("PM_TABORDER_SHOTS"); !dir.isEmpty())
        w->grab().save(QStringLiteral("%1/%2-%3%4.png").arg(dir, QString(window).replace(u' ', u'-'), screen,
                                                             maximised ? "-max" : ""));
    const QString fault = ChainFault(w, row->confirm);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

void TestTabOrder::clickIntoComboTextFocusesIt_data()
{
    QTest::addColumn<QString>("window");
    for (const WindowRow& row : Windows())
        QTest::newRow(row.name) << QString::fromUtf8(row.name);
}

// A click into the text of any editable combo box puts the focus there, and what the clerk
// types next lands in it, not in the box that had the focus.
void TestTabOrder::clickIntoComboTextFocusesIt()
{
    QFETCH(QString, window);
    QWidget* w = open(window);
    QVERIFY(w);
    FocusFirstControl(w);
    int tried = 0;
    // Checks each combo box in the window. Ones that cannot be typed into, hidden ones and
    // disabled ones are passed over.
    for (QComboBox* combo : w->findChildren<QComboBox*>()) {
        if (!combo->isEditable() || !combo->isVisible() || !combo->isEnabled() || combo->lineEdit()->isReadOnly())
            continue;
        // The control NextInTabChain gives for the combo holds the focus before the click. A combo
        // with no such control, or that gives itself, is skipped.
        QWidget* before = NextInTabChain(combo);
        if (before == combo || !before)
            continue;
        before->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), before);
        auto* beforeBox = qobject_cast<QLineEdit*>(before);
        // The other box's text is remembered only when it is a line edit, to show afterwards that
        // the typing did not land there.
        const QString beforeText = beforeBox ? beforeBox->text() : QString();
        ClickIntoText(combo->lineEdit());
        QVERIFY2(QApplication::focusWidget() == combo,
                 qPrintable(QStringLiteral("%1: the click left the focus in %2").arg(Name(combo), Name(QApplication::focusWidget()))));
        // The caret goes to the end, so the typed characters append and the endsWith check holds
        // whatever text the combo already had.
        combo->lineEdit()->end(false);
        Type(QStringLiteral("甲乙"));
        QVERIFY2(combo->currentText().endsWith(QStringLiteral("甲乙")), qPrintable(Name(combo) + u' ' + combo->currentText()));
        if (beforeBox)
            QCOMPARE(beforeBox->text(), beforeText);
        ++tried;
    }
    // Rows where no combo qualified report a skip, not a pass.
    if (tried == 0)
        QSKIP("no combo box here takes typing");
}

void TestTabOrder::editorsTabFromFirstFieldToSave_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("chain");
    // The expected Tab order, by object name, from the first field to the save button.
    QTest::newRow("announcement editor")
        << "announcement editor"
        << QStringList{"EditPubCode", "dtSaleDate", "EditPubTitle", "EditPMHName", "cmdSaleAddress", "EditFJ", "sbFJ",
                       "cmdViewFJ", "EditPubContent", "gridModel", "cmdSelectModel", "cmdImportModel", "cmdSave"};
    QTest::newRow("lot editor") << "lot editor"
                                << QStringList{"EditPubCode",     "EditPMSort",      "EditResCode",     "cmbResType",
                                               "EditResName",     "cmbProv",         "cmbPriceStyle",   "EditQty",
                                               "cmbUnit",         "cmbMoneyUnit",    "EditMoneyStart",  "EditMoneyStep",
                                               "EditErnMoney",    "EditMoneyLimit",  "EditServerCust",  "EditJJModelName",
                                               "EditCJModelName", "EditLPModelName", "Grid",            "gridFJ",
                                               "cmdAddFJ",        "cmdAddFJDoc",     "cmdEditFJ",       "cmdDelFJ",
                                               "Button1",         "cmdSave"};
    // Without "保存" (the off-site edition) the chain goes from the last field to "取消".
    QStringList registration{"EditDvpName", "EditPubNo", "EditEarnestmoney", "EditSaleSn", "SpeedButton2",
                             "SpeedButton4", "EditRegNo", "chkAllPP", "DBGridEh1", "SpeedButton6", "DBGridEh2",
                             "SpeedButton5", "SpeedButton7", "ScrollBox1", "Button1", "Button2"};
    // cmdSave is added only outside the off-site edition. There the chain ends at Button2.
    if (!OffsiteEdition)
        registration << QStringLiteral("cmdSave");
    QTest::newRow("registration editor") << "registration editor" << registration;
}

// From the first field to "保存" the way the editor reads, then "关闭"/"取消" and round again.
void TestTabOrder::editorsTabFromFirstFieldToSave()
{
    QFETCH(QString, window);
    QFETCH(QStringList, chain);
    QWidget* w = open(window);
    QVERIFY(w);
    // Tabs from the first named control until the last one, recording each stop.
    QStringList got = TabFrom(Child<QWidget>(*w, qPrintable(chain.first())), chain.last());
    // Button captions are cut off so the list compares with the plain object names.
    for (QString& name : got)
        name = name.section(u'"', 0, 0);
    QCOMPARE(got.join(QStringLiteral(" → ")), chain.join(QStringLiteral(" → ")));
    // One Tab past the save button must reach cmdCancel, and one more must wrap back to the first
    // field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdCancel"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), chain.first());
    // Shift+Tab goes the same way back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdCancel"));
}

void TestTabOrder::enterGoesTheWayTabGoes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("first");
    // Tab and Enter are compared only up to this control, where Enter no longer moves the focus.
    QTest::addColumn<QString>("last");   // where Enter acts itself (a button, a grid)
    QTest::newRow("announcement editor") << "announcement editor" << "EditPubCode" << "sbFJ";
    QTest::newRow("lot editor") << "lot editor" << "EditPubCode" << "Grid";
    QTest::newRow("registration editor") << "registration editor" << "EditDvpName" << "SpeedButton2";
}

void TestTabOrder::enterGoesTheWayTabGoes()
{
    QFETCH(QString, window);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QWidget* w = open(window);
    QVERIFY(w);
    QWidget* start = Child<QWidget>(*w, qPrintable(first));
    // The Tab path is recorded first and then used as the reference for Enter.
    const QStringList byTab = TabFrom(start, last);
    // Makes sure Tab really reached `last`, so a path cut short by a swallowed Tab is not taken as
    // the reference.
    QCOMPARE(byTab.last().section(u'"', 0, 0), last);
    // The same walk with Return instead of Tab must pass the same controls in the same order.
    QCOMPARE(TabFrom(start, last, Qt::Key_Return).join(QStringLiteral(" → ")), byTab.join(QStringLiteral(" → ")));
}

// The tester's road: the name of the meeting, Tab, the venue. The venue is stored as the venue
// and the sale's date stays what the picker showed.
void TestTabOrder::venueTypedAfterMeetingNameIsStored()
{
    QWidget* w = open(QStringLiteral("new announcement"));
    QVERIFY(w);
    auto* date = Child<QDateTimeEdit>(*w, "dtSaleDate");
    // Read before any typing, so the stored date can be compared with what the picker showed on
    // opening.
    const QDateTime shown = date->dateTime();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EditPubCode"));
    // The new announcement opens with the focus in the code field, as checked just above.
    Type(QStringLiteral("2026-18"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);   // the date, left as it is
    QCOMPARE(QApplication::focusWidget(), date);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(QStringLiteral("秋季专场"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(QStringLiteral("秋季拍卖会"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Type(QStringLiteral("国际饭店三楼"));
    QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    // Saving closes the editor, and the database is read only once the editor is hidden.
    QTRY_VERIFY(!w->isVisible());

    // Exactly one announcement with the typed code, so the checks below read that row.
    QCOMPARE(m_app->count("TPubMain", "PubCode='2026-18'"), 1);
    QCOMPARE(m_app->value("Select PubTitle from TPubMain where PubCode='2026-18'").toString(), QStringLiteral("秋季专场"));
    QCOMPARE(m_app->value("Select PMHName from TPubMain where PubCode='2026-18'").toString(), QStringLiteral("秋季拍卖会"));
    QCOMPARE(m_app->value("Select SaleAddress from TPubMain where PubCode='2026-18'").toString(),
             QStringLiteral("国际饭店三楼"));
    const QDateTime stored = m_app->value("Select SaleDate from TPubMain where PubCode='2026-18'").toDateTime();
    // Compared to the minute, so seconds lost in storage do not matter.
    QCOMPARE(stored.toString(QStringLiteral("yyyy-MM-dd hh:mm")), shown.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

// The attribute typed in the grid's editor is kept when Tab leaves it for the attachments.
void TestTabOrder::attributeEditorLeftByTabKeepsItsValue()
{
    QWidget* w = open(QStringLiteral("lot editor"));
    QVERIFY(w);
    auto* grid = Child<QTableWidget>(*w, "Grid");
    // The cell in row 0, column 2 is clicked at its centre to open the grid's cell editor.
    const QRect cell = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    auto* editor = Child<QLineEdit>(*w, "EditCell");
    // The editor must take the focus before typing, or the keys would go to the grid.
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, QStringLiteral("2345.6"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // Tab leaves the editor straight for the attachment grid.
    QCOMPARE(Name(QApplication::focusWidget()), QStringLiteral("gridFJ"));
    // The typed value must be in the cell after Tab, showing that it was committed and not
    // dropped.
    QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("2345.6"));
}

void TestTabOrder::tabLeavesMemoAndCtrlTabTypesTab_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("next");
    QTest::newRow("announcement remark") << "announcement editor" << "EditPubContent" << "gridModel";
    QTest::newRow("SMS numbers") << "SMS numbers" << "Memo1" << "cmdSave";
    QTest::newRow("document page") << "document template editor" << "rve" << "cmdPrint";
}

// Tab leaves a multi-line box, a document's page among them, without typing into it; Ctrl+Tab
// types the tab character there that Tab used to.
void TestTabOrder::tabLeavesMemoAndCtrlTabTypesTab()
{
    QFETCH(QString, window);
    QFETCH(QString, memo);
    QFETCH(QString, next);
    QWidget* w = open(window);
    QVERIFY(w);
    QWidget* box = Child<QWidget>(*w, qPrintable(memo));
    // Reads the text of either box type. The named control must be a QPlainTextEdit or a
    // QTextEdit.
    auto text = [box] {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
            return plain->toPlainText();
        return qobject_cast<QTextEdit*>(box)->toPlainText();
    };
    box->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), box);
    Type(QStringLiteral("甲"));
    // Ctrl+Tab between the two characters must put a tab character into the box.
    QTest::keyClick(box, Qt::Key_Tab, Qt::ControlModifier);
    Type(QStringLiteral("乙"));
    QVERIFY2(text().endsWith(QStringLiteral("甲\t乙")), qPrintable(text()));
    // A plain Tab must move on to `next` and leave the text as it was.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(Name(QApplication::focusWidget()).section(u'"', 0, 0), next);
    QVERIFY2(text().endsWith(QStringLiteral("甲\t乙")), qPrintable(text()));
    // Shift+Tab from the next control must come back to the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), box);
}

// Tab leaves the registration's list of lots; Ctrl+Tab steps through its cells as Tab did.
void TestTabOrder::tabLeavesGridAndCtrlTabMovesCell()
{
    QWidget* w = open(QStringLiteral("registration editor"));
    QVERIFY(w);
    auto* lots = Child<QTableWidget>(*w, "DBGridEh1");
    lots->setFocus(Qt::TabFocusReason);
    // Starting at column 0 gives a known column for the Ctrl+Tab steps.
    lots->setCurrentCell(0, 0);
    // Ctrl+Tab moves one cell right, to column 1, and the grid keeps the focus.
    QTest::keyClick(lots, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(lots->currentColumn(), 1);
    QCOMPARE(QApplication::focusWidget(), lots);
    // Ctrl+Shift+Backtab moves back to column 0.
    QTest::keyClick(lots, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(lots->currentColumn(), 0);
    // Plain Tab leaves the grid for SpeedButton6 without changing the current column.
    QTest::keyClick(lots, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SpeedButton6"));
    QCOMPARE(lots->currentColumn(), 0);
}

// Tab leaves the date picker for the next field, whichever part of the date the caret is in;
// the parts are reached with the arrow keys.
void TestTabOrder::tabLeavesDatePicker()
{
    QWidget* w = open(QStringLiteral("new announcement"));
    QVERIFY(w);
    auto* date = Child<QDateTimeEdit>(*w, "dtSaleDate");
    date->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), date);
    // The Right arrow moves the caret into another part of the date, to show that Tab leaves from
    // any part.
    QTest::keyClick(date, Qt::Key_Right);
    QTest::keyClick(date, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EditPubTitle"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), date);
    // A second Shift+Tab from the date goes back to the code field before it.
    QTest::keyClick(date, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("EditPubCode"));
}

int main(int argc, char* argv[])
{
    // The operator's screen "A" and a 1024 x 768 one "B" beside it.
    UseTwoOffscreenScreens();
    // The screens are set up before the application exists, and the desktop, look and Tab-key
    // installers run after it. The slots then run through qExec with the command line.
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavorin拍卖现场管理系统"));
    // As the program runs its windows.
    InstallChineseDesktop();
    InstallWindowLook();
    InstallTabKeys();
    // One test object runs every slot in declaration order, each data row separately.
    TestTabOrder tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_taborder.moc"
