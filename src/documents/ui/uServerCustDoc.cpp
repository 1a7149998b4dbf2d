/*
 * Shows the service-fee sheet of one deal row and generates it from a template, on top of the
 * shared generated-document window. The constructor lays out the bill number and the two party
 * names. LoadRecord reads the deal into m_data and fills the fields, and RefreshRecord reads it
 * again without any message box. Tokens turns m_data into placeholder values and can ask the user
 * which party pays. JobCode gives the base window the bill number.
 */
#include "uServerCustDoc.h"

#include "doctokens.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// The question names the box's own buttons.
const QString TfrmServerCustDoc::MsgWhichPayer = QStringLiteral(
    "竞买人与提供方均需缴纳服务费！\n选择[是]按照竞买人生成核算单！\n选择[否]按照提供方生成核算单！");

TfrmServerCustDoc::TfrmServerCustDoc(int dealId, bool autoGenerate, QWidget* parent)
    : TfrmGeneratedDoc(TDocKind::ServerCust, dealId, autoGenerate,
                       {QStringLiteral("查看/修改服务费收缴核算单"), QStringLiteral("服务费收缴核算单内容"),
                        QStringLiteral("选择模版并生成服务费收缴核算单"), QStringLiteral("取消(&X)"), 5},
                       parent)
{
    setObjectName(QStringLiteral("frmServerCustDoc"));
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    EditCode = edit("EditCode", false);
    EditTitle = edit("EditTitle", true);
    EditProvName = edit("EditProvName", true);
    topStrip()->addWidget(new QLabel(QStringLiteral("交易单号"), this));
    topStrip()->addWidget(EditCode, 1);
    topStrip()->addStretch(2);
    addNameRow(QStringLiteral("竞买人"), EditTitle);
    addNameRow(QStringLiteral("提供方"), EditProvName);
}

bool TfrmServerCustDoc::LoadRecord()
{
    // A failed read is logged and shown to the user. A deal row that is read but not found ends
    // the load quietly on the next check.
    const Result<TDealDocData> data = DocDataStore::ReadDeal(*DM, recordId());
    if (!data) {
        qWarning() << "service-fee sheet" << recordId() << data.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_data = *data;
    if (!m_data.Found)
        return false;
    EditCode->setText(m_data.BillID);
    EditTitle->setText(m_data.BuyerName);
    EditProvName->setText(m_data.Lot.ProvName);
    return true;
}

bool TfrmServerCustDoc::RefreshRecord()
{
    // Reads the same deal again for the base window. Unlike LoadRecord, a failure here is only
    // logged and never shown in a box.
    const Result<TDealDocData> data = DocDataStore::ReadDeal(*DM, recordId());
    if (!data || !data->Found) {
        qWarning() << "service-fee sheet" << recordId() << data.error();
        return false;
    }
    m_data = *data;
    return true;
}

TDocTokens TfrmServerCustDoc::Tokens()
{
    // The payer question is passed as a callback rather than asked here, so ServerCustTokens
    // decides when it is put. The date is the day the sheet is generated.
    return ServerCustTokens(m_data, SysPara, QDate::currentDate(), [this] { return AskYesNo(MsgWhichPayer, this); });
}

bool EditServerCustDoc(int dealId, bool autoGenerate, QWidget* parent)
{
    TfrmServerCustDoc w(dealId, autoGenerate, parent);
    return RunGeneratedDoc(w);
}

QString TfrmServerCustDoc::JobCode() const
{
    // This reads the editable field, not m_data.BillID, so a bill number typed over by the user is
    // what the base window receives.
    return EditCode->text();
}
