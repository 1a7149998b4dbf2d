/*
 * Shows and fills the highest-bid confirmation of one bid row through the hooks of the
 * TfrmGeneratedDoc window. The constructor lays out the lot code and name that the caller passes.
 * LoadRecord and RefreshRecord read the bid through DocDataStore into m_data. Tokens turns m_data,
 * SysPara and today's date into the values a template is filled with.
 */
#include "uMastPriceEdit.h"

#include "doctokens.h"
#include "messages.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

TfrmuMastPriceEdit::TfrmuMastPriceEdit(int bidId, const QString& lotCode, const QString& lotName,
                                       bool autoGenerate, QWidget* parent)
    : TfrmGeneratedDoc(TDocKind::HighPrice, bidId, autoGenerate,
                       {QStringLiteral("最高报价确认书"), QStringLiteral("最高报价确认书内容"),
                        QStringLiteral("选择模版并生成最高报价确认书"), QStringLiteral("取消(&X)"), 10},
                       parent)
{
    setObjectName(QStringLiteral("frmuMastPriceEdit"));
    // The lot fields come from the caller, not from the record, and LoadRecord leaves them as
    // given. EditCode stays editable, and its text is the job code.
    EditCode = new QLineEdit(lotCode, this);
    EditCode->setObjectName(QStringLiteral("EditCode"));
    EditTitle = new QLineEdit(lotName, this);
    EditTitle->setObjectName(QStringLiteral("EditTitle"));
    EditTitle->setReadOnly(true);
    topStrip()->addWidget(new QLabel(QStringLiteral("拍品编码"), this));
    topStrip()->addWidget(EditCode, 1);
    topStrip()->addStretch(2);
    addNameRow(QStringLiteral("拍品名称"), EditTitle);
}

bool TfrmuMastPriceEdit::LoadRecord()
{
    const Result<THighPriceData> data = DocDataStore::ReadHighPrice(*DM, recordId());
    // A read failure is reported to the user and ends loading. A record that is simply not found
    // returns false with no message.
    if (!data) {
        qWarning() << "highest-bid confirmation" << recordId() << data.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_data = *data;
    return m_data.Found;
}

bool TfrmuMastPriceEdit::RefreshRecord()
{
    const Result<THighPriceData> data = DocDataStore::ReadHighPrice(*DM, recordId());
    // Unlike LoadRecord, a failed or missing reread only logs and keeps the previous m_data.
    if (!data || !data->Found) {
        qWarning() << "highest-bid confirmation" << recordId() << data.error();
        return false;
    }
    m_data = *data;
    return true;
}

TDocTokens TfrmuMastPriceEdit::Tokens()
{
    return HighPriceTokens(m_data, SysPara, QDate::currentDate());
}

bool ShowHighPriceDoc(int bidId, const QString& lotCode, const QString& lotName, bool autoGenerate, QWidget* parent)
{
    TfrmuMastPriceEdit w(bidId, lotCode, lotName, autoGenerate, parent);
    return RunGeneratedDoc(w);
}

QString TfrmuMastPriceEdit::JobCode() const
{
    return EditCode->text();
}
