// A deal confirmation from the live page to paper: a lot is knocked down at the console, a
// template is written in the template editor opened from the console's menu, the confirmation is
// opened from the live page's print menu, generated from that template, saved, and the stored
// document laid out on PDF pages reads with the buyer's name and the amount in words.

#include "docpages.h"
#include "generateddoc.h"
#include "numberedit.h"
#include "richdoceditor.h"
#include "sharedstate.h"
#include "testsupport.h"
#include "uLiveBid.h"
#include "uMain.h"
#include "uSaleEnsureEdit.h"
#include "uWordModel.h"
#include "uWordModelEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "datagrid.h"

class TestConsoleDocs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dealConfirmationFromTheLivePage();
};

namespace {

QAction* menuItem(QMenu* menu, const QString& group, const QString& item)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == group)
            for (QAction* sub : a->menu()->actions())
                if (sub->text() == item)
                    return sub;
    return nullptr;
}

// The text of a PDF as pdftotext reads it; empty when the tool is missing.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

void TestConsoleDocs::dealConfirmationFromTheLivePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/install-deps.sh installs it");
    ResetSharedState();
    TestAppDir app;
    QVERIFY(app.ok());
    QVERIFY(app.exec("Update TPara Set EntName='华辰拍卖', CheckZCRInfo=0, JJHPNoReg=0"));
    const int pub = app.insert("Insert into TPubMain (PubCode, PubTitle, PMHName, SaleAddress) values "
                               "('GG-2026-07', '秋季公告', '秋季拍卖会', '拍卖大厅')").toInt();
    const int lot = app.insert("Insert into TRes (PubID, PMSort, ResCode, ResName, ResType, PriceStyle, Qty, Unit, "
                               "MoneyStart, MoneyStep, MoneyUnit, SaleStu) "
                               "values (?, 1, 'L-001', '青花瓷瓶', 5, 0, 1, '件', 100, 10, 0, 0)", {pub}).toInt();
    for (int code : {3, 5}) {
        QVERIFY(app.exec("Insert into THP (HPCode) values (?)", {code}));
        const int bidder = app.insert("Insert into TBuy (UserType, Name, Code) values (1, ?, ?)",
                                      {QStringLiteral("竞买人%1号").arg(code), QStringLiteral("B%1").arg(code)}).toInt();
        QVERIFY(app.exec("Insert into TRegisterMain (DvpID, PubID, HPCode, AllPP) values (?, ?, ?, 1)",
                         {bidder, pub, code}));
    }

    MessageRecorder msgs(true);
    TfrmMainPM console;
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));
    console.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console));
    auto* page = console.findChild<TLiveBidPage*>();
    QVERIFY(page);

    // The template, written in the editor the console's menu reaches through the list.
    WhenModal<TfrmWordModel>([](TfrmWordModel* list) {
        WhenModal<TfrmWordModelEdit>([](TfrmWordModelEdit* e) {
            Child<QLineEdit>(*e, "EditModelName")->insert(QStringLiteral("成交确认书"));
            Child<QComboBox>(*e, "cmbUseType")->setCurrentIndex(1);
            Child<QComboBox>(*e, "cmbResType")->setCurrentIndex(13);
            QTextEdit* text = Child<RichDocEditor>(*e, "RichDocEditor1")->textEdit();
            QMenu* menu = Child<QMenu>(*e, "PopupMenu1");
            text->setFocus();
            text->insertPlainText(QStringLiteral("竞得人："));
            menuItem(menu, QStringLiteral("成交确认书"), QStringLiteral("竞得人"))->trigger();
            text->insertPlainText(QStringLiteral("，成交价款："));
            menuItem(menu, QStringLiteral("成交确认书"), QStringLiteral("成交总价大写"))->trigger();
            QTest::mouseClick(Child<QPushButton>(*e, "cmdSaveForChecker"), Qt::LeftButton);
        });
        QTest::mouseClick(Child<QPushButton>(*list, "cmdAppend"), Qt::LeftButton);
        QCOMPARE(list->grid()->rowCount(), 1);
        QTest::mouseClick(Child<QPushButton>(*list, "cmdClose"), Qt::LeftButton);
    });
    Child<QAction>(console, "N4")->trigger();
    QCOMPARE(app.count("TWordModel", "UseType=1 and ResType=13 and NowUse=1"), 1);

    // The print menu's guards, from no announcement to a lot without bids or sale.
    QTest::mouseClick(console.findChild<QToolButton*>("SpeedButton4"), Qt::LeftButton);
    QAction* printDeal = Child<QAction>(*page, "MenuItem2");
    QAction* printBid = Child<QAction>(*page, "MenuItem3");
    printBid->trigger();
    QCOMPARE(msgs.last(), QStringLiteral("您没有选择用于交易的公告！"));
    printDeal->trigger();
    QCOMPARE(msgs.last(), QStringLiteral("没有可打印的记录！"));
    QVERIFY(page->ChoosePub(pub));
    DataGrid* lots = Child<DataGrid>(*page, "GridRes");
    lots->setCurrentRow(0);
    printDeal->trigger();
    QCOMPARE(msgs.last(), QStringLiteral("选定的拍品不是已成交状态！"));
    printBid->trigger();
    QCOMPARE(msgs.last(), QStringLiteral("还没有竞价记录！"));

    // The lot on the live page: started, one bid of 120.5 万元 by paddle 5, knocked down.
    QTest::mouseClick(Child<QPushButton>(*page, "cmdStart"), Qt::LeftButton);
    auto* paddle = Child<QComboBox>(*page, "cmbHP");
    paddle->setEditText(QStringLiteral("5"));
    auto* price = Child<NumberEdit>(*page, "EditPrice");
    price->setText(QStringLiteral("120.5"));
    price->setFocus();
    QTest::keyClick(price, Qt::Key_Return);
    QCOMPARE(app.count("TSaleDetailed", "ResID=? and HPCode=5 and Total=120.5", {lot}), 1);
    QTest::mouseClick(Child<QPushButton>(*page, "cmdCJ"), Qt::LeftButton);
    QCOMPARE(app.count("TSaleSuccess", "ResID=? and SaleType=1", {lot}), 1);
    const int deal = app.value("select ID from TSaleSuccess where ResID=?", {lot}).toInt();

    // "打印" -> "打印成交确认书": the lone template is taken and filled as the window opens.
    auto* printButton = Child<QPushButton>(*page, "cmdPrintXC");
    QVERIFY(printButton->isEnabled());
    QString shown;
    WhenModal<TfrmSaleEnsureEdit>([&](TfrmSaleEnsureEdit* w) {
        shown = Child<RichDocEditor>(*w, "RichDocEditor1")->document()->toPlainText();
        QTest::mouseClick(Child<QPushButton>(*w, "cmdSave"), Qt::LeftButton);
    });
    printDeal->trigger();
    QCOMPARE(shown, QStringLiteral("竞得人：竞买人5号，成交价款：壹佰贰拾万伍仟元"));
    QVERIFY(GeneratedDoc::Exists(TDocKind::SaleEnsure, deal));
    // The lot's sale is what is printed: an abandoned one leaves nothing to print.
    QVERIFY(app.exec("update TSaleSuccess set SaleType=3 where ID=?", {deal}));
    printDeal->trigger();
    QCOMPARE(msgs.last(), QStringLiteral("选定的拍品的成交记录不存在！"));
    QVERIFY(app.exec("update TSaleSuccess set SaleType=1 where ID=?", {deal}));

    // The stored document on paper.
    RichDoc stored;
    QCOMPARE(GeneratedDoc::Load(TDocKind::SaleEnsure, deal, stored), RichDocStatus::Ok);
    QTextDocument doc;
    RichDocIO::ToTextDocument(stored, doc);
    DocPages pages(doc, {}, stored.page);
    QCOMPARE(pages.pageCount(), 1);
    const QString pdf = app.file(QStringLiteral("deal.pdf"));
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QVERIFY(pages.print(writer));
    }
    const QString text = pdfText(pdf).simplified().remove(u' ');
    QVERIFY2(text.contains(QStringLiteral("竞买人5号")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("壹佰贰拾万伍仟元")), qPrintable(text));
}

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    TestConsoleDocs t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_console_docs.moc"
