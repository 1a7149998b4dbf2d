/*
 * Edits one consignor. The constructor builds twelve line edits from a table. ReadyData copies the
 * stored row into m_party and the form. SaveData copies the form over a copy of m_party, runs
 * CheckConsignor and PrepareConsignor, and stores the result through PartyStore. The short code
 * box is disabled and is rewritten from the name's pinyin initials on every name change. m_party
 * keeps the last row read or stored, so the ID and any field not on the form survive a save.
 */
#include "uProvider.h"

#include "messages.h"
#include "pinyin.h"
#include "uDM.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

TfrmProvider::TfrmProvider(int id, QWidget* parent) : TRecordEditor(id, parent)
{
    m_party.ID = id;
    setWindowTitle(QStringLiteral("新增/修改资源提供方信息"));

    auto* form = new QGridLayout;
    const struct {
        QLineEdit** edit;
        const char* name;
        const char* label;
        bool required;
    } fields[] = {{&EditName, "EditName", "资源提供方名称", true},   {&EditCode, "EditCode", "资源提供方简码", false},
                  {&EditLinkName, "EditLinkName", "联系人", true},      {&EditSFCode, "EditSFCode", "身份证号", false},
                  {&EditAddress, "EditAddress", "联系地址", false},      {&EditPostCode, "EditPostCode", "邮政编码", false},
                  {&EditTel, "EditTel", "办公电话", true},               {&EditMobile, "EditMobile", "移动电话", true},
                  {&EditEmail, "EditEmail", "电子邮件", false},          {&EditHomePage, "EditHomePage", "网址", false},
                  {&EditBank, "EditBank", "开户银行", false},            {&EditBankNo, "EditBankNo", "银行帐号", false}};
    int i = 0;
    for (const auto& f : fields) {
        *f.edit = new QLineEdit(this);
        (*f.edit)->setObjectName(QLatin1String(f.name));
        // Each grid row holds two fields, each taking three columns for label, edit and star. For
        // example, i = 3 (EditSFCode) lands on row 1 with the label at column 3, the edit at 4 and
        // the star at 5.
        const int row = i / 2, col = (i % 2) * 3;
        form->addWidget(new QLabel(QString::fromUtf8(f.label), this), row, col);
        form->addWidget(*f.edit, row, col + 1);
        if (f.required) {
            auto* star = new QLabel(QStringLiteral("*"), this);
            star->setStyleSheet(QStringLiteral("color: red;"));
            star->setToolTip(QStringLiteral("必须填写项目"));
            form->addWidget(star, row, col + 2);
        }
        ++i;
    }
    // The code changes only through EditNameChange or ReadyData.
    EditCode->setEnabled(false);

    cmdEnsure = addConfirmButton(QStringLiteral("cmdEnsure"), QStringLiteral("确认"));
    cmdCancel = addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());

    connect(EditName, &QLineEdit::textChanged, this, &TfrmProvider::EditNameChange);
    setCaptions(QStringLiteral("新增拍品提供方信息"), QStringLiteral("查看/修改拍品提供方信息"));
    // Until the row is read the window carries its design caption.
    setWindowTitle(QStringLiteral("新增/修改资源提供方信息"));
    EditName->setFocus();
}

bool TfrmProvider::ReadyData()
{
    Result<TPartyRecord> p = PartyStore::Read(*DM, m_party.ID);
    if (!p) {
        qWarning() << "reading consignor" << m_party.ID << "failed:" << p.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_party = *p;
    // A read that yields ID -1 marks the record as new and leaves the form empty.
    setRecord(m_party.ID, m_party.ID == -1);
    if (m_party.ID == -1)
        return true;
    // Setting the name fires EditNameChange, which overwrites the code, so the stored code has to
    // be set after the name.
    EditName->setText(m_party.Name);
    // The stored code is shown as stored, even where the name would give another.
    EditCode->setText(m_party.Code);
    EditLinkName->setText(m_party.LinkName);
    EditSFCode->setText(m_party.SFCode);
    EditAddress->setText(m_party.Address);
    EditPostCode->setText(m_party.PostCode);
    EditTel->setText(m_party.Tel);
    EditMobile->setText(m_party.Mobile);
    EditEmail->setText(m_party.Email);
    EditHomePage->setText(m_party.HomePage);
    EditBank->setText(m_party.Bank);
    EditBankNo->setText(m_party.BankNo);
    return true;
}

void TfrmProvider::EditNameChange()
{
    EditCode->setText(PinyinInitials(EditName->text()));
}

bool TfrmProvider::SaveData()
{
    // Starting from m_party keeps the ID and anything the form doesn't show.
    TPartyRecord p = m_party;
    p.Name = EditName->text();
    p.Code = EditCode->text();
    p.LinkName = EditLinkName->text();
    p.SFCode = EditSFCode->text();
    p.Address = EditAddress->text();
    p.PostCode = EditPostCode->text();
    p.Tel = EditTel->text();
    p.Mobile = EditMobile->text();
    p.Email = EditEmail->text();
    p.HomePage = EditHomePage->text();
    p.Bank = EditBank->text();
    p.BankNo = EditBankNo->text();
    // The answer names the first gap CheckConsignor finds; its message shows, focus moves to that
    // field, and nothing is stored.
    switch (CheckConsignor(p)) {
    case TConsignorMissing::Name:
        ShowWarning(QStringLiteral("拍品提供方名称不能为空！"), this);
        EditName->setFocus();
        return false;
    case TConsignorMissing::LinkName:
        ShowWarning(QStringLiteral("联系人名称不能为空！"), this);
        EditLinkName->setFocus();
        return false;
    case TConsignorMissing::Phone:
        ShowWarning(QStringLiteral("办公电话与移动电话至少有一个不能为空！"), this);
        EditTel->setFocus();
        return false;
    case TConsignorMissing::Nothing:
        break;
    }
    // PrepareConsignor may rewrite fields before storing; the ID card number is shown back as it
    // will be stored.
    p = PrepareConsignor(p);
    EditSFCode->setText(p.SFCode);
    Result<TPartyRecord> stored = PartyStore::Save(*DM, p);
    if (!stored) {
        qWarning() << "saving consignor" << p.ID << "failed:" << stored.error();
        // Codes may repeat (initials do); only a database that refuses a duplicate gets that message.
        const bool duplicate = stored.error().contains(QStringLiteral("UNIQUE constraint failed"), Qt::CaseInsensitive);
        ShowError(duplicate ? QStringLiteral("编码必须是唯一的！") : Msg::SaveError, this);
        return false;
    }
    // Keeping the stored row with its ID means another save from this dialog updates that row
    // rather than inserting again.
    m_party = *stored;
    setRecord(m_party.ID, false);
    return true;
}

bool EditAProvider(int ID, QWidget* parent)
{
    TfrmProvider dlg(ID, parent);
    return RunEditor(dlg);
}
