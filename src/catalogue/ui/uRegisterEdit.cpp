/*
 * Implements the editor for one bidder registration: bidder, announcement, paddle, deposit, the
 * lots bid on, joint bidders and an attached picture. ReadyData either loads a stored record or
 * prepares a new one with a fresh registration number. The pick buttons, and double clicks on the
 * read-only fields, fill the fields through the replaceable RegisterEditHooks, while lots, joint
 * bidders and picture bytes live in members and are redrawn into the grids. SaveData gathers
 * everything through FromControls, checks it, stores it with RegistrationStore and offers to print
 * the confirmation notice. A 100 ms timer polls for a paddle the bidder picked themselves, and
 * done stops it, ends that selection and releases the scanner before the window goes.
 */
#include "uRegisterEdit.h"

#include "formats.h"
#include "messages.h"
#include "notifier.h"
#include "numberedit.h"
#include "scandialogs.h"
#include "sanescan.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "uRegZGEnsureEdit.h"
#include "uClientList.h"
#include "uDM.h"
#include "uHP.h"
#include "uPubResSelect.h"
#include "uPubSelect.h"

#include <QBuffer>
#include <algorithm>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString MsgLeaveUnsaved = QStringLiteral("您确认退出吗，可能有数据还没有保存？");
const QString HintChosen = QStringLiteral("竞买人已经成功选择号牌：");

// Encodes the image as JPEG in memory; an empty array means encoding failed, which
// SetScannedPicture checks before using it.
QByteArray JpegOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG"))
        return {};
    return bytes;
}

// Read-only grid with whole-row, single selection and no row numbers; both lists of the editor are
// built with it.
QTableWidget* MakeGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumnCount(int(titles.size()));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// The button cannot take focus, so Tab moves between the edits and passes it by.
QToolButton* MakePickButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// One hook table for the process, built on first call; the defaults route to the ordinary pickers
// and a file dialog. Callers may replace entries through the returned reference. Entries not
// assigned here, such as Now, UseScreen2 or the screen hooks, keep whatever TRegisterEditHooks
// gives them.
TRegisterEditHooks& RegisterEditHooks()
{
    static TRegisterEditHooks hooks = [] {
        TRegisterEditHooks h;
        h.SelectClient = [](QWidget* parent, int& id, QString& name) { return ::SelectClient(id, name, parent); };
        // The paddle picker yields an id and a numeric code; only the code is passed back, as
        // text, e.g. code 12 becomes "12".
        h.SelectHP = [](QWidget* parent, int pubId, QString& paddle) {
            int id = -1, code = 0;
            if (!::SelectHP(pubId, id, code, parent))
                return false;
            paddle = QString::number(code);
            return true;
        };
        // The announcement title is fetched but dropped; the editor keeps only the id and the
        // code.
        h.SelectPub = [](QWidget* parent, int& id, QString& pubCode) {
            QString title;
            return ::SelectPub(id, pubCode, title, parent);
        };
        h.ChoosePictureFile = [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, QStringLiteral("选择附件图片文件"), QString(),
                                                QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
        };
        return h;
    }();
    return hooks;
}

TfrmRegisterEdit::TfrmRegisterEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    // Deleted on close and modeless: EditARegister shows it and returns at once, so the window
    // ends its own life.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowTitle(QStringLiteral("新增/修改竞价方报名记录"));
    setCaptions(QStringLiteral("新增报名信息"), QStringLiteral("查看/修改报名信息"));

    auto* root = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    int row = 0;
    // Adds a label, then a read-only edit with a "..." button, on the next grid row. The event
    // filter turns a double click on the edit into that button's action (see eventFilter).
    auto pickRow = [&](const QString& label, QLineEdit*& edit, const char* editName, QToolButton*& button,
                       const char* buttonName) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setReadOnly(true);
        edit->installEventFilter(this);
        button = MakePickButton(this, buttonName);
        head->addWidget(new QLabel(label, this), row, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(button);
        head->addLayout(line, row, 1);
        ++row;
    };
    pickRow(QStringLiteral("报名人"), EditDvpName, "EditDvpName", SpeedButton3, "SpeedButton3");
    pickRow(QStringLiteral("公告号"), EditPubNo, "EditPubNo", SpeedButton1, "SpeedButton1");

    dtReg = new QDateTimeEdit(this);
    dtReg->setObjectName(QStringLiteral("dtReg"));
    dtReg->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    dtReg->setEnabled(false);
    head->addWidget(new QLabel(QStringLiteral("报名时间"), this), row, 0);
    head->addWidget(dtReg, row++, 1);

    EditEarnestmoney = new NumberEdit(QStringLiteral("999999.9999;1;_"), this);
    EditEarnestmoney->setObjectName(QStringLiteral("EditEarnestmoney"));
    EditEarnestmoney->setValue(0);
    // Filtered so that a click while the value is zero selects the whole text (see eventFilter).
    EditEarnestmoney->installEventFilter(this);
    head->addWidget(new QLabel(QStringLiteral("保证金"), this), row, 0);
    auto* money = new QHBoxLayout;
    money->addWidget(EditEarnestmoney, 1);
    money->addWidget(new QLabel(QStringLiteral("万元"), this));
    head->addLayout(money, row++, 1);

    EditSaleSn = new QLineEdit(this);
    EditSaleSn->setObjectName(QStringLiteral("EditSaleSn"));
    EditSaleSn->setReadOnly(true);
    EditSaleSn->installEventFilter(this);
    SpeedButton2 = MakeButton(this, "SpeedButton2", QStringLiteral("指定牌号"));
    SpeedButton4 = MakeButton(this, "SpeedButton4", QStringLiteral("竞买人自主选号"));
    SpeedButton4->setToolTip(QStringLiteral("竞买人自主选号"));
    head->addWidget(new QLabel(QStringLiteral("竞价牌号"), this), row, 0);
    auto* paddle = new QHBoxLayout;
    paddle->addWidget(EditSaleSn, 1);
    paddle->addWidget(SpeedButton2);
    paddle->addWidget(SpeedButton4);
    head->addLayout(paddle, row++, 1);

    EditRegNo = new QLineEdit(this);
    EditRegNo->setObjectName(QStringLiteral("EditRegNo"));
    EditRegNo->setReadOnly(true);
    head->addWidget(new QLabel(QStringLiteral("报名单号"), this), row, 0);
    head->addWidget(EditRegNo, row++, 1);

    lblHint = new QLabel(this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->hide();
    head->addWidget(lblHint, row++, 0, 1, 2);
    root->addLayout(head);

    chkAllPP = new QCheckBox(QStringLiteral("参与所有拍品竞价"), this);
    chkAllPP->setObjectName(QStringLiteral("chkAllPP"));
    chkAllPP->setChecked(true);
    root->addWidget(chkAllPP);

    GroupBox1 = new QGroupBox(QStringLiteral("参与竞价资源列举"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QVBoxLayout(GroupBox1);
    DBGridEh1 = MakeGrid(GroupBox1, "DBGridEh1",
                         {QStringLiteral("拍品编号"), QStringLiteral("拍品名称"), QStringLiteral("保证金(万)")});
    // The lot's name takes the list's room; the code and the deposit are as wide as their values.
    // Left to the default widths the deposit took the room and the name showed six characters.
    QHeaderView* lotTitles = DBGridEh1->horizontalHeader();
    lotTitles->setStretchLastSection(false);
    lotTitles->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    lotTitles->setSectionResizeMode(1, QHeaderView::Stretch);
    lotTitles->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    SpeedButton6 = MakeButton(GroupBox1, "SpeedButton6", QStringLiteral("选择"));
    g1->addWidget(DBGridEh1);
    g1->addWidget(SpeedButton6, 0, Qt::AlignLeft);
    // Set by hand because chkAllPP was checked before its toggled signal was connected, so
    // chkAllPPClick never ran for the starting state.
    GroupBox1->setEnabled(false);

    GroupBox2 = new QGroupBox(QStringLiteral("联合竞价参与方"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QVBoxLayout(GroupBox2);
    DBGridEh2 = MakeGrid(GroupBox2, "DBGridEh2", {QStringLiteral("联合报名人")});
    SpeedButton5 = MakeButton(GroupBox2, "SpeedButton5", QStringLiteral("增加"));
    SpeedButton7 = MakeButton(GroupBox2, "SpeedButton7", QStringLiteral("删除"));
    auto* unionBar = new QHBoxLayout;
    unionBar->addWidget(SpeedButton5);
    unionBar->addWidget(SpeedButton7);
    unionBar->addStretch(1);
    // Room for two joint bidders in whole rows under the titles, whatever the pictures take.
    DBGridEh2->setMinimumHeight(DBGridEh2->horizontalHeader()->sizeHint().height() +
                                2 * DBGridEh2->verticalHeader()->defaultSectionSize() + 2 * DBGridEh2->frameWidth() + 2);
    g2->addWidget(DBGridEh2);
    g2->addLayout(unionBar);

    auto* lists = new QHBoxLayout;
    lists->addWidget(GroupBox1, 3);
    lists->addWidget(GroupBox2, 2);
    root->addLayout(lists, 1);

    GroupBox3 = new QGroupBox(QStringLiteral("附件资料"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* g3 = new QVBoxLayout(GroupBox3);
    ScrollBox1 = new QScrollArea(GroupBox3);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    Image1 = new QLabel;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    ScrollBox1->setMinimumHeight(160);
    Button1 = MakeButton(GroupBox3, "Button1", QStringLiteral("选择文件"));
    Button2 = MakeButton(GroupBox3, "Button2", QStringLiteral("获取图象"));
    Button2->setToolTip(QStringLiteral("从扫描仪、摄象头、照相机获取图片"));
    auto* picBar = new QHBoxLayout;
    picBar->addWidget(Button1);
    picBar->addWidget(Button2);
    picBar->addStretch(1);
    g3->addWidget(ScrollBox1, 1);
    g3->addLayout(picBar);
    root->addWidget(GroupBox3, 1);

    cmdSave = addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    cmdCancel = addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消(&X)"));
    root->addLayout(buttonBar());

    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmRegisterEdit::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmRegisterEdit::SpeedButton1Click);
    connect(chkAllPP, &QCheckBox::toggled, this, &TfrmRegisterEdit::chkAllPPClick);
    connect(SpeedButton6, &QPushButton::clicked, this, &TfrmRegisterEdit::SpeedButton6Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TfrmRegisterEdit::SpeedButton2Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TfrmRegisterEdit::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &TfrmRegisterEdit::SpeedButton5Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TfrmRegisterEdit::SpeedButton7Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmRegisterEdit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmRegisterEdit::Button2Click);

    // The time comes from the hook clock and cannot be edited, since dtReg is disabled; ReadyData
    // overwrites it for a stored record.
    dtReg->setDateTime(RegisterEditHooks().Now());
    // An answer left by an earlier run; one that a running selection waits for stays.
    TPaddleSelfSelect::RemoveLeftOverAnswer();
    if (OffsiteEdition)
        cmdSave->hide();

    // Polls every 100 ms for the paddle a bidder picked on the second screen; see TimerGetHPTimer.
    TimerGetHP = new QTimer(this);
    TimerGetHP->setInterval(100);
    connect(TimerGetHP, &QTimer::timeout, this, &TfrmRegisterEdit::TimerGetHPTimer);
    TimerGetHP->start();

    resize(760, 640);
    EditDvpName->setFocus();
}

TfrmRegisterEdit::~TfrmRegisterEdit()
{
    // The scanner is released before the window's children go.
    delete m_scanDialog.data();
    // m_scanner is created lazily in Button2Click and may still be null here.
    delete m_scanner;
}

bool TfrmRegisterEdit::ReadyData()
{
    // Without a database the read counts as a failure, so the editor is reported unready and never
    // shown.
    Result<TRegistration> reg = DM ? RegistrationStore::Read(*DM, recordId()) : Fail(QStringLiteral("no database"));
    if (!reg) {
        qWarning() << "registration not read:" << reg.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // A negative ID means no stored record: the editor starts as new with a fresh number. If
    // GetNewRegCode fails, only a warning is logged and the number field stays empty.
    if (reg->ID < 0) {
        setRecord(-1, true);
        const Result<QString> number = GetNewRegCode(*DM, RegisterEditHooks().Now());
        if (!number)
            qWarning() << "no registration number:" << number.error();
        EditRegNo->setText(number.valueOr(QString()));
        return true;
    }
    setRecord(reg->ID, false);
    EditRegNo->setText(reg->BillID);
    EditDvpName->setText(reg->DvpName);
    EditPubNo->setText(reg->PubNo);
    dtReg->setDateTime(reg->RegTime);
    EditSaleSn->setText(reg->HPCode);
    EditEarnestmoney->setValue(reg->EarnestMoney);
    // IDs are kept in members, because the edits show only names and codes.
    m_dvpId = reg->DvpID;
    m_pubId = reg->PubID;
    chkAllPP->setChecked(reg->AllPP);
    m_lots = reg->Lots;
    m_unions = reg->Unions;
    ShowLots();
    ShowUnions();
    // The picture file is named by the record's ID. changed=false means saving without touching
    // the picture does not send it back to the store.
    const QString picture = RegistrationStore::PictureFile(reg->ID);
    if (QFile::exists(picture)) {
        QFile f(picture);
        if (f.open(QIODevice::ReadOnly))
            SetPicture(f.readAll(), false);
    }
    return true;
}

void TfrmRegisterEdit::chkAllPPClick()
{
    GroupBox1->setEnabled(!chkAllPP->isChecked());
}

// Rebuilds the lot grid from m_lots every time; the grid holds no state of its own. The deposit is
// shown with four decimals, e.g. 12.5 as 12.5000.
void TfrmRegisterEdit::ShowLots()
{
    DBGridEh1->setRowCount(int(m_lots.size()));
    for (int r = 0; r < m_lots.size(); ++r) {
        const TRegLot& l = m_lots.at(r);
        DBGridEh1->setItem(r, 0, new QTableWidgetItem(l.ResCode));
        DBGridEh1->setItem(r, 1, new QTableWidgetItem(l.ResName));
        DBGridEh1->setItem(r, 2, new QTableWidgetItem(FormatFloat(QStringLiteral("0.0000"), l.EarnestMoney)));
    }
}

void TfrmRegisterEdit::ShowUnions()
{
    DBGridEh2->setRowCount(int(m_unions.size()));
    for (int r = 0; r < m_unions.size(); ++r)
        DBGridEh2->setItem(r, 0, new QTableWidgetItem(m_unions.at(r).DvpName));
    // When the list has rows but none is current, row 0 is made current so the delete button has a
    // row to act on.
    if (!m_unions.isEmpty() && DBGridEh2->currentRow() < 0)
        DBGridEh2->setCurrentCell(0, 0);
}

void TfrmRegisterEdit::SpeedButton3Click()
{
    // A missing hook only logs; the button then does nothing.
    const auto& pick = RegisterEditHooks().SelectClient;
    if (!pick) {
        qWarning() << "no bidder picker";
        return;
    }
    int id = -1;
    QString name;
    if (!pick(this, id, name))
        return;
    m_dvpId = id;
    EditDvpName->setText(name);
}

void TfrmRegisterEdit::SpeedButton1Click()
{
    int id = -1;
    QString code;
    if (!RegisterEditHooks().SelectPub || !RegisterEditHooks().SelectPub(this, id, code))
        return;
    // Switching to a different announcement while lots are listed asks first. Declining keeps both
    // the old announcement and its lots; picking the same announcement again keeps the lots
    // without asking.
    if (id != m_pubId && !m_lots.isEmpty()) {
        // Lots of the announcement chosen before must not be stored under this one.
        if (!AskYesNo(RegMsg::PubChangeDropsLots, this))
            return;
        m_lots.clear();
        ShowLots();
    }
    m_pubId = id;
    EditPubNo->setText(code);
}

void TfrmRegisterEdit::SpeedButton6Click()
{
    if (m_pubId < 0) {
        ShowWarning(RegMsg::PubFirstForLots, this);
        return;
    }
    // SelectPubRes replaces m_lots only when its tick list is accepted, so cancelling leaves the
    // list and grid as they were.
    if (SelectPubRes(m_pubId, EditPubNo->text(), m_lots, this))
        ShowLots();
}

void TfrmRegisterEdit::SpeedButton2Click()
{
    // The check is on the announcement code's text, not on m_pubId.
    if (EditPubNo->text().isEmpty()) {
        ShowWarning(RegMsg::PubFirstForPaddle, this);
        return;
    }
    const auto& pick = RegisterEditHooks().SelectHP;
    if (!pick) {
        qWarning() << "no paddle picker";
        return;
    }
    QString code;
    // The editor's announcement id goes to the paddle picker; the field changes only when the
    // picker returns true.
    if (pick(this, m_pubId, code))
        EditSaleSn->setText(code);
}

void TfrmRegisterEdit::SpeedButton4Click()
{
    TRegisterEditHooks& h = RegisterEditHooks();
    // Self-selection needs the second screen: with no UseScreen2 hook, or when it answers false,
    // nothing happens, not even the announcement warning. SetFBL runs before the announcement
    // check, so it runs even when that check then stops.
    if (!h.UseScreen2 || !h.UseScreen2())
        return;
    if (h.SetFBL)
        h.SetFBL();
    if (EditPubNo->text().isEmpty()) {
        ShowWarning(RegMsg::PubFirstForPaddle, this);
        return;
    }
    // If the selection window is not open yet, ReadySelectHP is asked for it and the editor waits
    // SelectWindowStartMs before starting the selection.
    if (!SelectHPWindowOpen) {
        if (h.ReadySelectHP)
            h.ReadySelectHP();
        DelayMs(h.SelectWindowStartMs);
    }
    // The answer to this selection arrives later, through TimerGetHPTimer.
    m_selfSelect.Start(m_pubId);
    if (h.ConfineToDual)
        h.ConfineToDual();
}

void TfrmRegisterEdit::TimerGetHPTimer()
{
    // Without a database there is nothing to poll; the timer keeps running and tries again.
    if (!DM)
        return;
    // Stopped during the poll and restarted at its end so polls cannot overlap; once done has set
    // m_closing it is not restarted.
    TimerGetHP->stop();
    QString paddle;
    switch (m_selfSelect.TakeAnswer(*DM, &paddle)) {
    case PaddleChoice::TAnswer::Accepted:
        EditSaleSn->setText(paddle);
        // The hint is built from the field after setting it, i.e. the accepted paddle.
        lblHint->setText(HintChosen + EditSaleSn->text());
        lblHint->show();
        break;
    // A rejected answer leaves the paddle field unchanged; only a log line records it.
    case PaddleChoice::TAnswer::Rejected:
        qWarning() << "the self-selection's answer was no free paddle of the announcement";
        break;
    case PaddleChoice::TAnswer::None:
        break;
    }
    if (!m_closing)
        TimerGetHP->start();
}

void TfrmRegisterEdit::SpeedButton5Click()
{
    // The main bidder must be chosen first, since JointBidderRefusal checks the pick against
    // m_dvpId.
    if (m_dvpId < 0) {
        ShowWarning(RegMsg::BidderFirstForUnion, this);
        return;
    }
    const auto& pick = RegisterEditHooks().SelectClient;
    if (!pick) {
        qWarning() << "no bidder picker";
        return;
    }
    int id = -1;
    QString name;
    if (!pick(this, id, name))
        return;
    // A refusal is shown as returned and nothing is added.
    if (const std::optional<QString> refusal = JointBidderRefusal(m_dvpId, id, name)) {
        ShowWarning(*refusal, this);
        return;
    }
    m_unions.append({-1, id, name});
    ShowUnions();
    // The new row is made current, so a delete right after removes it.
    DBGridEh2->setCurrentCell(int(m_unions.size()) - 1, 0);
}

void TfrmRegisterEdit::SpeedButton7Click()
{
    const int row = DBGridEh2->currentRow();
    // Also guards against a current row beyond m_unions.
    if (row < 0 || row >= m_unions.size())
        return;
    m_unions.removeAt(row);
    ShowUnions();
}

// Bytes that do not decode as an image are rejected and the old picture stays. The changed flag is
// only ever turned on here, so loading a stored picture with false cannot clear an earlier change;
// SaveData clears it after storing.
void TfrmRegisterEdit::SetPicture(const QByteArray& jpeg, bool changed)
{
    QImage image;
    if (!image.loadFromData(jpeg)) {
        qWarning() << "picture not readable";
        return;
    }
    m_picture = image;
    m_pictureJpeg = jpeg;
    m_pictureChanged = m_pictureChanged || changed;
    Image1->setPixmap(QPixmap::fromImage(image));
    Image1->resize(image.size());
}

void TfrmRegisterEdit::Button1Click()
{
    const auto& choose = RegisterEditHooks().ChoosePictureFile;
    // A missing hook and a cancelled dialog both give an empty name and end here.
    const QString file = choose ? choose(this) : QString();
    if (file.isEmpty())
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        qWarning() << "picture file not readable:" << file;
        return;
    }
    // The file's bytes are kept as read, not re-encoded, and reach Save unchanged.
    SetPicture(f.readAll(), true);
}

// Scanner images arrive as QImage and are encoded to JPEG before they go through SetPicture.
void TfrmRegisterEdit::SetScannedPicture(const QImage& image)
{
    const QByteArray jpeg = JpegOf(image);
    if (jpeg.isEmpty()) {
        qWarning() << "scanned picture could not be made a JPEG";
        return;
    }
    SetPicture(jpeg, true);
}

void TfrmRegisterEdit::Button2Click()
{
    // One acquisition per editor: a second press brings its scan dialog back to the front.
    if (m_scanDialog) {
        m_scanDialog->raise();
        m_scanDialog->activateWindow();
        return;
    }
    // Created on first use and kept for the editor's life; the destructor deletes it.
    if (!m_scanner)
        m_scanner = new TSaneScanner;
    const Result<QList<Sane::TDevice>> devices = m_scanner->Devices();
    // A failed query and an empty device list both only log.
    if (!devices || devices->isEmpty()) {
        qWarning() << "no scanner:" << devices.error();
        return;
    }
    TfrmScanDevices chooser(*devices, this);
    if (chooser.exec() != QDialog::Accepted || chooser.Chosen().isEmpty())
        return;
    const Status opened = m_scanner->Open(chooser.Chosen());
    if (!opened) {
        qWarning() << "scanner not opened:" << opened.error();
        return;
    }
    // Deleted on close. Pictures it scans come back through SetScannedPicture, and its failures
    // are shown over the editor.
    m_scanDialog = new TfrmScanDialog(m_scanner, this);
    m_scanDialog->setObjectName(QStringLiteral("ScanDialog"));
    m_scanDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_scanDialog, &TfrmScanDialog::pictureScanned, this, &TfrmRegisterEdit::SetScannedPicture);
    connect(m_scanDialog, &TfrmScanDialog::scanFailed, this, [this](const QString& message) { ShowError(message, this); });
    m_scanDialog->show();
}

TRegistration TfrmRegisterEdit::FromControls() const
{
    TRegistration r;
    // isNew decides: a record not yet stored goes out with ID -1, otherwise the editor's record
    // ID.
    r.ID = isNew() ? -1 : recordId();
    r.BillID = EditRegNo->text();
    r.DvpID = m_dvpId;
    r.DvpName = EditDvpName->text();
    r.PubID = m_pubId;
    r.PubNo = EditPubNo->text();
    r.RegTime = dtReg->dateTime();
    r.HPCode = EditSaleSn->text();
    r.EarnestMoney = EditEarnestmoney->value();
    r.AllPP = chkAllPP->isChecked();
    r.Lots = m_lots;
    r.Unions = m_unions;
    return r;
}

// Checks run in order: head fields, then the expected deposit from the store, then the paddle.
// Each failure focuses the field concerned and returns false, so the editor stays open.
bool TfrmRegisterEdit::SaveData()
{
    const TRegistration reg = FromControls();
    const TRegMissing missing = CheckRegistrationHead(reg);
    if (missing != TRegMissing::Nothing) {
        ShowWarning(RegMissingText(missing), this);
        if (missing == TRegMissing::Bidder)
            EditDvpName->setFocus();
        else if (missing == TRegMissing::Pub)
            EditPubNo->setFocus();
        else
            DBGridEh1->setFocus();
        return false;
    }
    const Result<double> expected = RegistrationStore::ExpectedDeposit(*DM, reg);
    if (!expected) {
        qWarning() << "expected deposit:" << expected.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // DepositWarning gives text when the entered deposit should be questioned against the expected
    // one; answering no returns to the deposit field.
    if (const std::optional<QString> warning = DepositWarning(reg.EarnestMoney, *expected)) {
        if (!AskYesNoWarning(*warning, this)) {
            EditEarnestmoney->setFocus();
            return false;
        }
    }
    // The paddle is checked only after the deposit question, so a confirmed deposit can still be
    // followed by a stop at the paddle.
    if (reg.HPCode.isEmpty()) {
        ShowWarning(RegMsg::NoPaddle, this);
        EditSaleSn->setFocus();
        return false;
    }
    const Result<TRegSaved> saved =
        RegistrationStore::Save(*DM, reg, m_pictureChanged ? m_pictureJpeg : QByteArray(), RegisterEditHooks().Now());
    if (!saved) {
        qWarning() << "registration not saved:" << saved.error();
        // Save reports failures as text, and known ones are told apart by rebuilding each message
        // and comparing. E.g. a paddle field " 15" is trimmed to 15 and compared with
        // PaddleTaken.arg(15). A lot of another announcement is found by building that message for
        // each lot code. Anything else gets the general transaction error.
        const bool otherPubLot = std::any_of(reg.Lots.cbegin(), reg.Lots.cend(), [&](const TRegLot& l) {
            return saved.error() == RegMsg::LotOfOtherPub.arg(l.ResCode);
        });
        if (saved.error() == RegMsg::PaddleTaken.arg(reg.HPCode.trimmed().toInt())) {
            ShowWarning(saved.error(), this);
            EditSaleSn->setFocus();
        } else if (otherPubLot) {
            ShowWarning(saved.error(), this);
            DBGridEh1->setFocus();
        } else {
            ShowError(Msg::TransError, this);
        }
        return false;
    }
    // From here the editor holds the stored record, so the next FromControls sends its ID instead
    // of -1.
    EditRegNo->setText(saved->reg.BillID);
    setRecord(saved->reg.ID, false);
    m_pictureChanged = false;
    // A picture that failed to store does not undo the saved registration; it is only reported.
    if (!saved->pictureError.isEmpty())
        ShowWarning(saved->pictureError, this);
    Notifier().RegistrationsChanged();
    if (AskYesNo(QStringLiteral("是否立即打印报名资格确认通知书？"), this))
        EditRegZGEnsureDoc(saved->reg.ID, true, this);
    return true;
}

void TfrmRegisterEdit::done(int r)
{
    // m_closing makes the closing steps run once; a later call returns at once.
    if (m_closing)
        return;
    // Leaving a new, unsaved record other than by accept asks first; answering no keeps the editor
    // open.
    if (r != QDialog::Accepted && isNew() && !Saved() && !AskYesNoWarning(MsgLeaveUnsaved, this))
        return;
    m_closing = true;
    TimerGetHP->stop();
    // Owns is read before Finish, so the check below knows whether this editor held the selection.
    const bool selecting = m_selfSelect.Owns();
    m_selfSelect.Finish();
    // The window this editor's bidder chose in goes with it, unless another editor's bidder is
    // choosing there now.
    if (selecting && !TPaddleSelfSelect::Running() && RegisterEditHooks().CloseSelectHP)
        RegisterEditHooks().CloseSelectHP();
    // However the window goes (buttons, Esc or its frame), the mouse is held to the operator's
    // screen again, unless another editor's bidder is still choosing on the second screen.
    if (RegisterEditHooks().ConfineToPrimary && !TPaddleSelfSelect::Running())
        RegisterEditHooks().ConfineToPrimary();
    // The scan dialog is closed and the scanner device released here; the scanner object itself is
    // deleted in the destructor.
    if (m_scanDialog)
        m_scanDialog->close();
    if (m_scanner)
        m_scanner->Close();
    TRecordEditor::done(r);
}

bool TfrmRegisterEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on one of the three read-only fields opens the matching picker. Returning
    // false lets the edit still receive the event.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == EditDvpName)
            SpeedButton3Click();
        else if (watched == EditPubNo)
            SpeedButton1Click();
        else if (watched == EditSaleSn)
            SpeedButton2Click();
        return false;
    }
    // A click on the deposit while it is zero selects all its text, so typing replaces the 0. The
    // selection is queued to run after the edit has handled the click itself.
    if (watched == EditEarnestmoney && event->type() == QEvent::MouseButtonRelease && EditEarnestmoney->value() == 0)
        QTimer::singleShot(0, EditEarnestmoney, &QLineEdit::selectAll);
    return TRecordEditor::eventFilter(watched, event);
}

bool EditARegister(int id, QWidget* parent)
{
    auto* editor = new TfrmRegisterEdit(id, parent);
    // When ReadyData fails the editor is deleted here, before it is ever shown.
    if (!editor->ReadyData()) {
        delete editor;
        return false;
    }
    editor->show();
    return false;
}

// The ticks start from the given lots, which are replaced by the ticked ones only when the list is
// accepted. A read failure or a cancel returns false and leaves them untouched.
bool SelectPubRes(int pubId, const QString& pubCode, QList<TRegLot>& lots, QWidget* parent)
{
    TfrmPubResSelect dlg(pubId, pubCode, parent);
    if (!dlg.ReadyData(lots))
        return false;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    lots = dlg.Ticked();
    return true;
}
