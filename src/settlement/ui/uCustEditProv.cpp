/*
 * Dialog that edits the consignor's commission, insurance, catalogue fee and other fee of one
 * deal. ReadyData loads the four amounts through SettleStore::ReadConsignorFees and shows them
 * with two decimals; SaveData reads the boxes back and writes all four at once through
 * SetConsignorFees. Both are TRecordEditor overrides that report failure with a message box and a
 * false result. EditCustProv builds the dialog on the stack and returns what RunEditor returns.
 */
#include "uCustEditProv.h"

#include "formats.h"
#include "messages.h"
#include "numberedit.h"
#include "settlestore.h"
#include "uDM.h"

#include <QFormLayout>
#include <QVBoxLayout>

TfrmCustEditProv::TfrmCustEditProv(int dealId, QWidget* parent) : TRecordEditor(dealId, parent)
{
    setWindowTitle(QStringLiteral("委托方费用调整"));
    auto* form = new QFormLayout;
    const QString mask = QStringLiteral("999999999.99;1;_");
    // Creates one box, stores it through the member pointer passed by reference, names it and
    // appends a labelled row, so the form's rows follow the order of the calls below.
    const auto box = [&](NumberEdit*& edit, const char* name, const QString& label) {
        edit = new NumberEdit(mask, this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(label, edit);
    };
    box(EditPrvCustTotal, "EditPrvCustTotal", QStringLiteral("委托方佣金"));
    box(EditBXCust, "EditBXCust", QStringLiteral("保险费"));
    box(EditTLCust, "EditTLCust", QStringLiteral("图录费"));
    box(EditOtherCust, "EditOtherCust", QStringLiteral("其他费"));
    addConfirmButton(QStringLiteral("Button1"), QStringLiteral("确认"));
    addCancelButton(QStringLiteral("Button2"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttonBar());
}

bool TfrmCustEditProv::ReadyData()
{
    // On a failed read the message is shown and the boxes are left empty.
    const Result<ConsignorFees> fees = SettleStore::ReadConsignorFees(*DM, recordId());
    if (!fees) {
        ShowMessageDetailed(MsgKind::Error, Msg::ReadDbError, fees.error(), this);
        return false;
    }
    setRecord(recordId(), false);
    // The "0.00" format gives two decimals: 1234.5 shows as "1234.50".
    EditPrvCustTotal->setText(FormatFloat(QStringLiteral("0.00"), fees->commission));
    EditBXCust->setText(FormatFloat(QStringLiteral("0.00"), fees->insurance));
    EditTLCust->setText(FormatFloat(QStringLiteral("0.00"), fees->catalogue));
    EditOtherCust->setText(FormatFloat(QStringLiteral("0.00"), fees->other));
    return true;
}

bool TfrmCustEditProv::SaveData()
{
    // The order of the braces must follow ConsignorFees: commission, insurance, catalogue, other.
    const ConsignorFees fees{EditPrvCustTotal->value(), EditBXCust->value(), EditTLCust->value(),
                             EditOtherCust->value()};
    const Status saved = SettleStore::SetConsignorFees(*DM, recordId(), fees);
    if (!saved) {
        ShowMessageDetailed(MsgKind::Error, Msg::SaveError, saved.error(), this);
        return false;
    }
    return true;
}

bool EditCustProv(int dealId, QWidget* parent)
{
    TfrmCustEditProv dlg(dealId, parent);
    return RunEditor(dlg);
}
