/*
 * Builds the three-page download wizard: connect to the central database, empty the local tables
 * and list the central announcements, then download the ticked ones. One TOffsiteDownload object,
 * held in m_download, lives from the connection step until the download ends, the user goes back
 * or the wizard is cancelled. Resetting it on those paths is how the emptied tables are given up.
 * Each step that waits for the central database checks closeIfCancelled afterwards, so that a "取消"
 * pressed meanwhile closes the wizard instead of going on. A finished download ends the program.
 */
#include "uYiDiDownLoad.h"

#include "messages.h"
#include "offsiteexchange.h"
#include "uDM.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Sets the object name as well as the caption, so each button can be found by name.
QPushButton* Button(const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    return b;
}

// The leading stretch pushes the buttons to the right edge, in the order given.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// The repaint draws the new text at once, because the database steps that report progress through
// this keep the event loop from running until they return.
void Show(QLabel* label, const QString& text)
{
    label->setText(text);
    label->repaint();
}
}

TfrmYiDiDownLoad::TfrmYiDiDownLoad(QWidget* parent) : TOffsiteWizard(parent)
{
    setWindowTitle(QStringLiteral("异地拍卖数据下载"));

    // Page 1: the connection.
    const auto [test, next, cancel1] = addConnectionPage(QStringLiteral("下一步(清除本地数据)"));

    // Page 2: emptying and the choice of announcements.
    auto* choicePage = new QWidget;
    choicePage->setObjectName(QStringLiteral("TabSheet2"));
    choicePage->setWindowTitle(QStringLiteral("清除本地数据"));
    auto* v2 = new QVBoxLayout(choicePage);
    auto* hint = new QHBoxLayout;
    hint->addWidget(new QLabel(QStringLiteral("数据处理进度：")));
    lblHint = progressLabel(QStringLiteral("lblHint"));
    hint->addWidget(lblHint, 1);
    v2->addLayout(hint);
    auto* group = new QGroupBox(QStringLiteral("选择需要交易的公告"));
    auto* gv = new QVBoxLayout(group);
    DBGrid1 = new QTableWidget(0, 3);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("选中状态"), QStringLiteral("公告编号"), QStringLiteral("拍卖会名称")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    gv->addWidget(DBGrid1);
    v2->addWidget(group, 1);
    Button4 = Button(QStringLiteral("下一步(下载数据)"), "Button4");
    cmdBack = Button(QStringLiteral("上一步(设置SQL 连接参数)"), "Button5");
    QPushButton* cancel2 = Button(QStringLiteral("取消"), "Button6");
    v2->addLayout(ButtonRow({cmdBack, Button4, cancel2}));
    PageControl1->addWidget(choicePage);

    // Page 3: the download.
    auto* downPage = new QWidget;
    downPage->setObjectName(QStringLiteral("TabSheet3"));
    downPage->setWindowTitle(QStringLiteral("下载数据"));
    auto* v3 = new QVBoxLayout(downPage);
    v3->addWidget(new QLabel(QStringLiteral("数据下载提示：")));
    lblDown = progressLabel(QStringLiteral("lblDown"));
    v3->addWidget(lblDown);
    v3->addStretch();
    QPushButton* finish = Button(QStringLiteral("完成"), "Button7");
    finish->setEnabled(false);
    QPushButton* cancel3 = Button(QStringLiteral("取消"), "Button8");
    v3->addLayout(ButtonRow({finish, cancel3}));
    PageControl1->addWidget(downPage);

    // The test button reports a successful connection through LinkTest1; "下一步" uses LinkTest2.
    // Both then go on to the same emptying step.
    connect(test, &QPushButton::clicked, this, [this] { goToChoice(true); });
    connect(next, &QPushButton::clicked, this, [this] { goToChoice(false); });
    connect(Button4, &QPushButton::clicked, this, &TfrmYiDiDownLoad::Button4Click);
    connect(cmdBack, &QPushButton::clicked, this, &TfrmYiDiDownLoad::backToConnection);
    for (QPushButton* c : {cancel1, cancel2, cancel3})
        connect(c, &QPushButton::clicked, this, &TfrmYiDiDownLoad::reject);

    ReadyPara();
}

TfrmYiDiDownLoad::~TfrmYiDiDownLoad() = default;

void TfrmYiDiDownLoad::reject()
{
    if (m_central.Busy()) {
        TOffsiteWizard::reject();  // the running step fails and rolls back first
        return;
    }
    // Cancelling leaves the workstation as it was before the tables were emptied.
    m_download.reset();
    QDialog::reject();
}

// Ignored while a central step runs. Otherwise it drops the download, and with it the emptied
// tables, before showing page 1 again.
void TfrmYiDiDownLoad::backToConnection()
{
    if (m_central.Busy())
        return;
    m_download.reset();
    PageControl1->setCurrentIndex(0);
}

// `announce` chooses LinkTest1 for the test button or LinkTest2 for "下一步". A failed connection, or
// a click while busy, leaves the wizard on page 1 without a download object.
void TfrmYiDiDownLoad::goToChoice(bool announce)
{
    if (m_central.Busy() || !(announce ? LinkTest1() : LinkTest2()))
        return;
    // Made before the unsent-results check, because that count is read through it; every early
    // return below resets it again.
    m_download = std::make_unique<TOffsiteDownload>(*DM, m_central.db(), m_central.Dialect());
    // Results of the last auction that never reached the central database would be lost.
    Result<int> unsent = m_download->CountUnsentResults();
    // Counting waits for the central database, so a "取消" pressed during it is handled here before
    // any result is shown.
    if (closeIfCancelled())
        return;
    if (!unsent) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("读取主数据库发生错误！"), unsent.error(), this);
        m_download.reset();
        return;
    }
    // Only a positive count needs confirmation; for example, 3 unsent records leads to a question
    // naming 3, and declining keeps the local data by dropping the download.
    if (*unsent > 0
        && !AskYesNoWarning(QStringLiteral("本机还有%1条竞价或成交记录尚未上传到主数据库！\n"
                                           "下载将清除这些记录，您确认要继续吗？")
                                .arg(*unsent),
                            this, true)) {
        m_download.reset();
        return;
    }
    PageControl1->setCurrentIndex(1);
    DealDatabase();
}

// Both buttons stay disabled while emptying and listing run, so neither a download nor a return
// can start halfway. The grid is cleared first, so it never shows rows from an earlier listing.
bool TfrmYiDiDownLoad::DealDatabase()
{
    Button4->setEnabled(false);
    cmdBack->setEnabled(false);
    DBGrid1->setRowCount(0);
    Show(lblHint, QStringLiteral("正在..."));
    // Recreated when DealDatabase is called while no download exists; goToChoice has already made
    // one.
    if (!m_download)
        m_download = std::make_unique<TOffsiteDownload>(*DM, m_central.db(), m_central.Dialect());
    if (!m_download->EmptyLocalTables([this](const QString& text) { Show(lblHint, text); })) {
        ShowMessageDetailed(MsgKind::Error, m_download->LastError().message, m_download->LastError().detail, this);
        return false;
    }
    // Listing reads from the central database, so the cancel check follows it. A listing error
    // still re-enables the buttons and returns false.
    const bool listed = ReaduPub();
    if (closeIfCancelled())
        return false;
    Button4->setEnabled(true);
    cmdBack->setEnabled(true);
    return listed;
}

bool TfrmYiDiDownLoad::ReaduPub()
{
    Result<TRowSet> listed = m_download->ReadAnnouncements();
    if (!listed) {
        ShowMessageDetailed(MsgKind::Error, QStringLiteral("读取主数据库发生错误！"), listed.error(), this);
        return false;
    }
    // Kept so that Button4Click can build a TRowSet of the ticked rows. Grid row r stands for
    // m_rows[r] because both are filled in the same order.
    m_fields = listed->fields;
    m_rows = listed->rows;
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        auto* tick = new QTableWidgetItem;
        // Checkable but not editable, so only the tick in column 0 can change; the other two
        // columns show the announcement code and the auction name.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        DBGrid1->setItem(r, 0, tick);
        DBGrid1->setItem(r, 1, new QTableWidgetItem(listed->value(r, QStringLiteral("PubCode")).toString()));
        DBGrid1->setItem(r, 2, new QTableWidgetItem(listed->value(r, QStringLiteral("PMHName")).toString()));
    }
    return true;
}

void TfrmYiDiDownLoad::Button4Click()
{
    if (m_central.Busy() || !m_download)
        return;
    TRowSet chosen;
    chosen.fields = m_fields;
    // Copies only the rows whose box in column 0 is ticked, with the field names of the full
    // listing.
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (DBGrid1->item(r, 0)->checkState() == Qt::Checked)
            chosen.rows.append(m_rows.at(r));
    if (chosen.rows.isEmpty()) {
        ShowWarning(QStringLiteral("请选择至少一个公告！"), this);
        return;
    }
    PageControl1->setCurrentIndex(2);
    // Progress texts go to lblDown on page 3. The page switch comes first, so the user sees them.
    if (!m_download->Download(chosen, [this](const QString& text) { Show(lblDown, text); })) {
        // Rolled back either way; after "取消" the wizard just closes.
        if (closeIfCancelled())
            return;
        ShowMessageDetailed(MsgKind::Error, m_download->LastError().message, m_download->LastError().detail, this);
        m_download.reset();
        return;
    }
    // Dropped before the message, so the finished download object no longer exists when endProgram
    // runs.
    m_download.reset();
    ShowInfo(QStringLiteral("下载数据完成！\n退出本异地拍卖客户端并重新启动，可查看已经下载的数据！"), this);
    endProgram();
}

// Runs on the stack with exec. The wizard is destroyed when the user closes it, unless a finished
// download has ended the program first.
void ShowYiDiDownLoad(QWidget* parent)
{
    TfrmYiDiDownLoad dialog(parent);
    dialog.exec();
}
