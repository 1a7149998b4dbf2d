/*
 * Shows and fills the deal confirmation of one deal through the hooks of the TfrmGeneratedDoc
 * window. LoadRecord reads the deal into m_data and shows its bill number, lot code and lot name.
 * Tokens fills the template from m_data, SysPara, today's date and the agreed contract date. The
 * bill number, as it stands in its field, is the print job's code.
 */
#include "uSaleEnsureEdit.h"

#include "doctokens.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmSaleEnsureEdit::TfrmSaleEnsureEdit(int dealId, bool autoGenerate, QWidget* parent)
    : TfrmGeneratedDoc(TDocKind::SaleEnsure, dealId, autoGenerate,
                       {QStringLiteral("新增/修改成交确认书"), QStringLiteral("成交确认书内容"),
                        QStringLiteral("选择模版并生成成交确认书"), QStringLiteral("取消(&X)"), 10},
                       parent)
{
    setObjectName(QStringLiteral("frmSaleEnsureEdit"));
    // Builds a named line edit. Only the lot name is read-only, so the bill number and lot code
    // can be edited, and JobCode takes the bill number as edited.
    auto edit = [this](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    EditBillID = edit("EditBillID", false);
    EditCode = edit("EditCode", false);
    EditTitle = edit("EditTitle", true);
    dtHT = new QDateEdit(this);
    dtHT->setObjectName(QStringLiteral("dtHT"));
    dtHT->setCalendarPopup(true);
    dtHT->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Today's date stays unless the record gives a valid deal time.
    dtHT->setDate(QDate::currentDate());
    const QList<QPair<QString, QWidget*>> strip = {{QStringLiteral("交易单号"), EditBillID},
                                                   {QStringLiteral("拍品编码"), EditCode},
                                                   {QStringLiteral("约定合同签定时间"), dtHT}};
    for (const auto& [label, widget] : strip) {
        topStrip()->addWidget(new QLabel(label, this));
        topStrip()->addWidget(widget, 1);
    }
    addNameRow(QStringLiteral("拍品名称"), EditTitle);
}

bool TfrmSaleEnsureEdit::LoadRecord()
{
    const Result<TDealDocData> data = DocDataStore::ReadDeal(*DM, recordId());
    if (!data) {
        qWarning() << "deal confirmation" << recordId() << data.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_data = *data;
    if (!m_data.Found)
        return false;
    EditBillID->setText(m_data.BillID);
    EditCode->setText(m_data.ResCode);
    EditTitle->setText(m_data.Lot.ResName);
    // The agreed signing date defaults to ten days after the deal time's date. An invalid deal
    // time keeps today's date.
    if (m_data.OcrTime.isValid())
        dtHT->setDate(m_data.OcrTime.date().addDays(10));
    return true;
}

bool TfrmSaleEnsureEdit::RefreshRecord()
{
    const Result<TDealDocData> data = DocDataStore::ReadDeal(*DM, recordId());
    // A failed or missing reread only logs and keeps the previous m_data, and the fields on screen
    // are not refreshed.
    if (!data || !data->Found) {
        qWarning() << "deal confirmation" << recordId() << data.error();
        return false;
    }
    m_data = *data;
    return true;
}

TDocTokens TfrmSaleEnsureEdit::Tokens()
{
    return SaleEnsureTokens(m_data, SysPara, QDate::currentDate(), dtHT->date());
}

bool ShowSaleEnsureDoc(int dealId, bool autoGenerate, QWidget* parent)
{
    TfrmSaleEnsureEdit w(dealId, autoGenerate, parent);
    return RunGeneratedDoc(w);
}

QString TfrmSaleEnsureEdit::JobCode() const
{
    return EditBillID->text();
}
