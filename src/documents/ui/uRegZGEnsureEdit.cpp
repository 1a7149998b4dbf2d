/*
 * Shows and fills the qualification notice of one registration through the hooks of the
 * TfrmGeneratedDoc window. LoadRecord reads the registration into m_data and shows its bill
 * number, bidder and stored venue. CanGenerate requires a venue before a template is filled.
 * Tokens fills the template from m_data, SysPara, today's date and the venue as typed.
 * AfterPrinted marks the notice as printed through DocDataStore.
 */
#include "uRegZGEnsureEdit.h"

#include "doctokens.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

const QString TfrmRegZGEnsureEdit::MsgVenueMissing =
    QStringLiteral("请首先输入拍卖地点，以便自动生成竞买资格确认信息！");

TfrmRegZGEnsureEdit::TfrmRegZGEnsureEdit(int registrationId, bool autoGenerate, QWidget* parent)
    : TfrmGeneratedDoc(TDocKind::RegisterNotice, registrationId, autoGenerate,
                       {QStringLiteral("查看/修改竞买资格确认书"), QStringLiteral("竞买资格确认书内容"),
                        QStringLiteral("选择模版并生成竞买资格确认通知书"), QStringLiteral("退出(&X)"), 5},
                       parent)
{
    setObjectName(QStringLiteral("frmRegZGEnsureEdit"));
    EditCode = new QLineEdit(this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditTitle = new QLineEdit(this);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    EditTitle->setReadOnly(true);
    cmbPMAddress = new QComboBox(this);
    cmbPMAddress->setObjectName(QStringLiteral("cmbPMAddress"));
    cmbPMAddress->setEditable(true);
    const QList<QPair<QString, QWidget*>> strip = {{QStringLiteral("报名单号"), EditCode},
                                                   {QStringLiteral("拍卖地点"), cmbPMAddress}};
    for (const auto& [label, widget] : strip) {
        topStrip()->addWidget(new QLabel(label, this));
        // The venue box gets stretch 2 and the bill number 1, so the venue takes twice the bill
        // number's share of the strip.
        topStrip()->addWidget(widget, widget == cmbPMAddress ? 2 : 1);
    }
    addNameRow(QStringLiteral("报名人"), EditTitle);
}

bool TfrmRegZGEnsureEdit::LoadRecord()
{
    const Result<TRegisterNoticeData> data = DocDataStore::ReadRegisterNotice(*DM, recordId());
    if (!data) {
        qWarning() << "qualification notice" << recordId() << data.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_data = *data;
    // A record that is not found returns false with no message. A read error above is also
    // reported to the user.
    if (!m_data.Found)
        return false;
    EditCode->setText(m_data.BillID);
    EditTitle->setText(m_data.BidderName);
    // The stored venue is only a starting value. The text as edited is what CanGenerate checks and
    // what Tokens uses.
    cmbPMAddress->setEditText(m_data.Pub.SaleAddress);
    return true;
}

bool TfrmRegZGEnsureEdit::CanGenerate()
{
    // Any non-empty text passes, even one of spaces only. Empty text shows MsgVenueMissing and
    // puts the focus in the venue box.
    if (!cmbPMAddress->currentText().isEmpty())
        return true;
    ShowWarning(MsgVenueMissing, this);
    cmbPMAddress->setFocus();
    return false;
}

bool TfrmRegZGEnsureEdit::RefreshRecord()
{
    const Result<TRegisterNoticeData> data = DocDataStore::ReadRegisterNotice(*DM, recordId());
    if (!data || !data->Found) {
        qWarning() << "qualification notice" << recordId() << data.error();
        return false;
    }
    m_data = *data;
    return true;
}

TDocTokens TfrmRegZGEnsureEdit::Tokens()
{
    return RegisterNoticeTokens(m_data, SysPara, QDate::currentDate(), cmbPMAddress->currentText());
}

void TfrmRegZGEnsureEdit::AfterPrinted()
{
    const Status marked = DocDataStore::MarkNoticePrinted(*DM, recordId());
    // A failed mark is only logged and nothing is shown to the user.
    if (!marked)
        qWarning() << "qualification notice printed mark" << recordId() << marked.error();
}

bool EditRegZGEnsureDoc(int registrationId, bool autoGenerate, QWidget* parent)
{
    TfrmRegZGEnsureEdit w(registrationId, autoGenerate, parent);
    return RunGeneratedDoc(w);
}

QString TfrmRegZGEnsureEdit::JobCode() const
{
    return EditCode->text();
}
