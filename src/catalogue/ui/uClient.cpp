/*
 * Edits one bidder and its contacts in a single dialog. ReadyData loads a TBidderRecord into
 * m_bidder, and ShowLinkers rebuilds the grid from its contact list on every change. Add, edit and
 * delete change that list through the contact dialog, which works on a copy and writes back only
 * on confirm. The IDs of stored contacts that were removed collect in m_deletedLinkers, and
 * SaveData passes the bidder, its contacts and those IDs to BidderStore::Save in one call. The
 * code box follows the name, and the city picker works only for the second area class.
 */
#include "uClient.h"

#include "datagrid.h"
#include "messages.h"
#include "pinyin.h"
#include "uCustAreaSelect.h"
#include "uDM.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // A maxLength of 0 or less leaves the box's default limit in place.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmClient::TfrmClient(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    setCaptions(QStringLiteral("新增竞买人信息"), QStringLiteral("查看/修改竞买人信息"));
    setWindowTitle(QStringLiteral("新增/修改竞买人信息"));
    resize(640, 520);
    EditName = lineEdit(this, "EditName", 150);
    EditCode = lineEdit(this, "EditCode");
    EditCity = lineEdit(this, "EditCity");
    EditCity->installEventFilter(this);
    sbCustCity = new QToolButton(this);
    sbCustCity->setObjectName(QStringLiteral("sbCustCity"));
    sbCustCity->setText(QStringLiteral("..."));
    // Stays disabled until cmbAreaClassChange sees area class 1.
    sbCustCity->setEnabled(false);
    cmbAreaClass = new QComboBox(this);
    cmbAreaClass->setObjectName(QStringLiteral("cmbAreaClass"));
    cmbAreaClass->addItems(BidderAreaClassNames());
    // Index 0 is set before the signals are connected, so no handler runs for it.
    cmbAreaClass->setCurrentIndex(0);
    EditAddress = lineEdit(this, "EditAddress", 100);
    EditPostCode = lineEdit(this, "EditPostCode");
    EditHomepage = lineEdit(this, "EditHomepage");
    // Every name change, whether typed or set in code, rewrites the code box.
    connect(EditName, &QLineEdit::textChanged, this, &TfrmClient::EditNameChange);
    connect(cmbAreaClass, &QComboBox::currentIndexChanged, this, &TfrmClient::cmbAreaClassChange);
    connect(sbCustCity, &QToolButton::clicked, this, &TfrmClient::sbCustCityClick);

    auto* cityRow = new QHBoxLayout;
    cityRow->addWidget(EditCity, 1);
    cityRow->addWidget(sbCustCity);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("竞买人名称"), EditName);
    form->addRow(QStringLiteral("竞买人简码"), EditCode);
    form->addRow(QStringLiteral("总部所在地"), cityRow);
    form->addRow(QStringLiteral("区域类别"), cmbAreaClass);
    form->addRow(QStringLiteral("联系地址"), EditAddress);
    form->addRow(QStringLiteral("邮政编码"), EditPostCode);
    form->addRow(QStringLiteral("网      址"), EditHomepage);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                           DataGridColumn(QStringLiteral("MainID"), QStringLiteral("MainID")).hidden(),
                           DataGridColumn(QStringLiteral("Name"), QStringLiteral("姓名")),
                           DataGridColumn(QStringLiteral("Duty"), QStringLiteral("职务")),
                           DataGridColumn(QStringLiteral("Email"), QStringLiteral("电子邮件"), 110),
                           DataGridColumn(QStringLiteral("WorkTel"), QStringLiteral("办公电话"), 100),
                           DataGridColumn(QStringLiteral("Mobile"), QStringLiteral("移动电话"), 100),
                           DataGridColumn(QStringLiteral("Fax"), QStringLiteral("传真"))});
    // Choosing a grid row opens it for editing. EditLinker falls back to adding a contact when no
    // row is current.
    connect(DBGridEh1, &DataGrid::chosen, this, [this](int) { EditLinker(); });
    auto linkerButton = [this](const char* name, const QString& caption, void (TfrmClient::*fn)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Not auto-default, so Enter in the form is not taken by a contact button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    auto* linkerButtons = new QVBoxLayout;
    linkerButtons->addWidget(linkerButton("SpeedButton4", QStringLiteral("增加"), &TfrmClient::AddLinker));
    linkerButtons->addWidget(linkerButton("SpeedButton5", QStringLiteral("修改"), &TfrmClient::EditLinker));
    linkerButtons->addWidget(linkerButton("SpeedButton6", QStringLiteral("删除"), &TfrmClient::DeleteLinker));
    linkerButtons->addStretch(1);
    auto* linkerGroup = new QGroupBox(QStringLiteral("联系人资料(至少有一条联系人记录)"), this);
    auto* linkerLayout = new QHBoxLayout(linkerGroup);
    linkerLayout->addWidget(DBGridEh1, 1);
    linkerLayout->addLayout(linkerButtons);

    QPushButton* cmdEnsure = addConfirmButton(QStringLiteral("cmdEnsure"), QStringLiteral("确认"));
    QPushButton* cmdCancel = addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
    v->addWidget(linkerGroup, 1);
    // The buttons come before the contacts, as on the form the staff know.
    sbCustCity->setFocusPolicy(Qt::NoFocus);
    // Tab moves through this array in order, each widget followed by the next. The city picker
    // stays out of the chain through its NoFocus policy.
    QWidget* order[] = {EditName, EditCode, EditCity, cmbAreaClass, EditAddress, EditPostCode, EditHomepage,
                        cmdEnsure, cmdCancel, DBGridEh1->view()};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    EditName->setFocus();
}

bool TfrmClient::ReadyData()
{
    // recordId() is -1 for a new bidder, and whether the record is new is then taken from the ID
    // the store returns.
    Result<TBidderRecord> bidder = BidderStore::Read(*DM, recordId());
    if (!bidder) {
        qWarning() << "bidder read:" << bidder.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_bidder = std::move(*bidder);
    setRecord(m_bidder.ID, m_bidder.ID < 0);
    if (m_bidder.ID > 0) {
        // The name is set before the code, because setting it fires EditNameChange, which rewrites
        // the code box.
        EditName->setText(m_bidder.Name);
        EditCode->setText(m_bidder.Code);   // the stored code, not the one the name gives
        EditAddress->setText(m_bidder.Address);
        EditPostCode->setText(m_bidder.PostCode);
        EditHomepage->setText(m_bidder.HomePage);
        // Out-of-range classes are clamped into 0..2, so 5 shows as 2 and -1 as 0.
        cmbAreaClass->setCurrentIndex(qBound(0, m_bidder.AreaClass, 2));
        EditCity->setText(m_bidder.City);
    }
    // Called directly because setting the combo to the index it already has emits no change
    // signal, as for a stored class 0 or a new bidder. The picker button's state must still follow
    // the class.
    cmbAreaClassChange();
    // Fills the grid from the loaded contacts and highlights the first one if there is any.
    ShowLinkers(0);
    return true;
}

bool TfrmClient::SaveData()
{
    // All boxes are copied into m_bidder before the check, even when the check then fails.
    m_bidder.Name = EditName->text();
    m_bidder.Code = EditCode->text();
    m_bidder.City = EditCity->text();
    m_bidder.Address = EditAddress->text();
    m_bidder.PostCode = EditPostCode->text();
    m_bidder.AreaClass = cmbAreaClass->currentIndex();
    m_bidder.HomePage = EditHomepage->text();
    // For each missing item the code warns, moves focus to where it can be fixed, and returns
    // false to keep the dialog open.
    switch (CheckBidder(m_bidder)) {
    case TBidderMissing::Name:
        ShowWarning(QStringLiteral("受让人名称不能为空！"), this);
        EditName->setFocus();
        return false;
    case TBidderMissing::Contact:
        ShowWarning(QStringLiteral("至少需要录入一条联系人记录！"), this);
        DBGridEh1->view()->setFocus();
        return false;
    case TBidderMissing::Nothing:
        break;
    }
    const Result<TBidderRecord> stored = BidderStore::Save(*DM, m_bidder, m_deletedLinkers);
    if (!stored) {
        qWarning() << "bidder save:" << stored.error();
        // On failure m_bidder and m_deletedLinkers stay as they were, so confirming again retries
        // the same save.
        ShowSaveFailure(Msg::TransError, stored.error(), this);
        return false;
    }
    // The store's record replaces the window's copy and the removal list is emptied, so a later
    // save does not pass those IDs again.
    m_bidder = *stored;
    m_deletedLinkers.clear();
    setRecord(m_bidder.ID, false);
    return true;
}

void TfrmClient::EditNameChange()
{
    // Overwrites any code typed by hand, so a hand-typed code lasts only until the name changes.
    EditCode->setText(PinyinInitialsUpper(EditName->text()));
}

void TfrmClient::cmbAreaClassChange()
{
    // Only index 1 enables the city picker; every other class leaves the city box as typed.
    sbCustCity->setEnabled(cmbAreaClass->currentIndex() == 1);
}

void TfrmClient::sbCustCityClick()
{
    const QString area = SelectCustArea(this);
    // An empty answer leaves the city as it was.
    if (!area.isEmpty())
        EditCity->setText(area);
}

bool TfrmClient::eventFilter(QObject* watched, QEvent* event)
{
    // While the picker button is enabled, a double-click in the city box acts as a click on it.
    // Returning true consumes the event.
    if (watched == EditCity && event->type() == QEvent::MouseButtonDblClick && sbCustCity->isEnabled()) {
        sbCustCity->click();
        return true;
    }
    return TRecordEditor::eventFilter(watched, event);
}

void TfrmClient::AddLinker()
{
    TBuyLinkerRecord linker;
    // The new contact takes the bidder's current ID as its MainID and is appended only when the
    // dialog is confirmed.
    linker.MainID = m_bidder.ID;
    if (!EditALinker(linker, this))
        return;
    m_bidder.Linkers.append(linker);
    // The appended contact is the last row and becomes the highlighted one.
    ShowLinkers(int(m_bidder.Linkers.size()) - 1);
}

void TfrmClient::EditLinker()
{
    const int row = DBGridEh1->currentRow();
    // With no contact to edit, "修改" adds one, under this bidder like "增加" does.
    if (row < 0 || row >= m_bidder.Linkers.size()) {
        AddLinker();
        return;
    }
    // The dialog edits a copy, so cancelling leaves the list untouched.
    TBuyLinkerRecord linker = m_bidder.Linkers.at(row);
    if (!EditALinker(linker, this))
        return;
    m_bidder.Linkers[row] = linker;
    ShowLinkers(row);
}

void TfrmClient::DeleteLinker()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0 || row >= m_bidder.Linkers.size())
        return;
    const TBuyLinkerRecord removed = m_bidder.Linkers.takeAt(row);
    // Only contacts already stored (ID above 0) must be deleted in the store; unsaved ones simply
    // leave the list.
    if (removed.ID > 0)
        m_deletedLinkers.append(removed.ID);
    // Keeps the highlight on the same row, or on the new last row when the last one was removed.
    // Deleting row 2 of 3 highlights row 1, and deleting the only contact passes -1, which selects
    // nothing.
    ShowLinkers(qMin(row, int(m_bidder.Linkers.size()) - 1));
}

void TfrmClient::ShowLinkers(int current)
{
    QList<QVariantList> rows;
    // Rows are built in list order, so grid row numbers match the list indices that EditLinker and
    // DeleteLinker use. Each row's values follow the column-name order below.
    for (const TBuyLinkerRecord& l : m_bidder.Linkers)
        rows.append({l.ID, l.MainID, l.Name, l.Duty, l.Email, l.WorkTel, l.Mobile, l.Fax});
    DBGridEh1->LoadRows({QStringLiteral("ID"), QStringLiteral("MainID"), QStringLiteral("Name"), QStringLiteral("Duty"),
                         QStringLiteral("Email"), QStringLiteral("WorkTel"), QStringLiteral("Mobile"),
                         QStringLiteral("Fax")},
                        rows);
    // An out-of-range value, such as -1, selects no row.
    if (current >= 0 && current < rows.size())
        DBGridEh1->setCurrentRow(current);
}

TfrmEditALinker::TfrmEditALinker(const TBuyLinkerRecord& linker, QWidget* parent)
    : TRecordEditor(linker.ID, parent), m_linker(linker)
{
    setCaptions(QStringLiteral("新增/修改联系人信息"), QStringLiteral("新增/修改联系人信息"));
    EditLinkName = lineEdit(this, "EditLinkName");
    EditDuty = lineEdit(this, "EditDuty");
    EditSFCode = lineEdit(this, "EditSFCode");
    EditEmail = lineEdit(this, "EditEmail");
    EditTel = lineEdit(this, "EditTel");
    EditMobile = lineEdit(this, "EditMobile");
    EditFax = lineEdit(this, "EditFax");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("姓    名"), EditLinkName);
    form->addRow(QStringLiteral("职    务"), EditDuty);
    form->addRow(QStringLiteral("身 份 证"), EditSFCode);
    form->addRow(QStringLiteral("电子邮件"), EditEmail);
    form->addRow(QStringLiteral("办公电话"), EditTel);
    form->addRow(QStringLiteral("移动电话"), EditMobile);
    form->addRow(QStringLiteral("传    真"), EditFax);
    addConfirmButton(QStringLiteral("cmdEnsure"), QStringLiteral("确认"));
    addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
    EditLinkName->setFocus();
}

bool TfrmEditALinker::ReadyData()
{
    // Fills the boxes from the copy; nothing is read, so this step never fails.
    EditLinkName->setText(m_linker.Name);
    EditDuty->setText(m_linker.Duty);
    EditSFCode->setText(m_linker.SFCode);
    EditEmail->setText(m_linker.Email);
    EditTel->setText(m_linker.WorkTel);
    EditMobile->setText(m_linker.Mobile);
    EditFax->setText(m_linker.Fax);
    return true;
}

bool TfrmEditALinker::SaveData()
{
    // Only the name is required, and the dialog stays open after the warning.
    if (EditLinkName->text().isEmpty()) {
        ShowWarning(QStringLiteral("请输入联系人姓名！"), this);
        EditLinkName->setFocus();
        return false;
    }
    // An empty identity number is stored as a single space, written back into the box before the
    // copy below.
    if (EditSFCode->text().isEmpty())
        EditSFCode->setText(QStringLiteral(" "));
    m_linker.Name = EditLinkName->text();
    m_linker.Duty = EditDuty->text();
    m_linker.SFCode = EditSFCode->text();
    m_linker.Email = EditEmail->text();
    m_linker.WorkTel = EditTel->text();
    m_linker.Mobile = EditMobile->text();
    m_linker.Fax = EditFax->text();
    return true;
}

bool EditAClient(int id, QWidget* parent)
{
    TfrmClient dlg(id, parent);
    // The dialog lives only for this call, and RunEditor's result is the answer.
    return RunEditor(dlg);
}

bool EditALinker(TBuyLinkerRecord& linker, QWidget* parent)
{
    TfrmEditALinker dlg(linker, parent);
    // On cancel the caller's linker is left as it was.
    if (!RunEditor(dlg))
        return false;
    linker = dlg.Linker();
    return true;
}
