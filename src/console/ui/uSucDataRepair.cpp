/*
 * Builds the deal-correction form on TRecordEditor: six number boxes in a grid, above the editor's
 * button bar. ReadyData reads the row through DealCorrection::Read into m_row and the boxes.
 * SaveData writes the boxes back under m_row.ID, so ReadyData must have run first. "自动计算" fills
 * the five fee boxes in again from the lot type and the typed total. "计算器" starts
 * CalculatorCommand detached, and the button is shown only when that program is found.
 */
#include "uSucDataRepair.h"

#include "formats.h"
#include "messages.h"
#include "numberedit.h"
#include "sharedroutines.h"
#include "sharedstate.h"
#include "uDM.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtDebug>

// CalculatorAvailable checks this at construction, so a new value must be set before the form is
// built.
QString CalculatorCommand = QStringLiteral("gnome-calculator");

namespace {

// The command is trimmed, then split by QProcess's quoting rules. An empty or all-blank command
// gives an empty list.
QStringList splitCommand(const QString& command)
{
    return QProcess::splitCommand(command.trimmed());
}

} // namespace

// An absolute first word must be an executable file; a bare name such as "gnome-calculator" is
// looked up in the PATH. Arguments after the first word are not checked.
bool TfrmSucDataRepair::CalculatorAvailable(const QString& command)
{
    const QStringList parts = splitCommand(command);
    if (parts.isEmpty())
        return false;
    const QFileInfo program(parts.first());
    if (program.isAbsolute())
        return program.isFile() && program.isExecutable();
    return !QStandardPaths::findExecutable(parts.first()).isEmpty();
}

TfrmSucDataRepair::TfrmSucDataRepair(int saleId, QWidget* parent) : TRecordEditor(saleId, parent)
{
    setCaptions(QStringLiteral("成交数据核对校正"), QStringLiteral("成交数据核对校正"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Each row is a label, the box and the unit. The box is stored through the reference, and row
    // moves down one.
    auto addRow = [&](const char* caption, const char* mask, const char* unit, NumberEdit*& edit) {
        edit = new NumberEdit(QString::fromLatin1(mask), this);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0, Qt::AlignRight);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(unit), this), row, 2);
        ++row;
    };
    // The total is in ten-thousands of yuan with four decimals; the fees are in yuan with two.
    addRow("成交总额", "999999999.9999", "万元", EditTotal);
    addRow("竞买人佣金", "999999999.99", "元", EditDvpCustTotal);
    addRow("委托方佣金", "999999999.99", "元", EditPrvCustTotal);
    addRow("保险费", "999999999.99", "元", EditBXCust);
    addRow("图录费", "999999999.99", "元", EditTLCust);
    addRow("其他费", "999999999.99", "元", EditOtherCust);

    SpeedButton1 = addBarButton(QStringLiteral("SpeedButton1"), QStringLiteral("自动计算"));
    SpeedButton2 = addBarButton(QStringLiteral("SpeedButton2"), QStringLiteral("计算器"));
    // This is checked once, so a calculator installed while the form is open does not show the
    // button.
    SpeedButton2->setVisible(CalculatorAvailable(CalculatorCommand));
    Button1 = addConfirmButton(QStringLiteral("Button1"), QStringLiteral("确认"));
    Button2 = addCancelButton(QStringLiteral("Button2"), QStringLiteral("取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonBar());

    // Names are set only after every box exists, because the pointers are filled by addRow above.
    const std::pair<QObject*, const char*> names[] = {
        {EditTotal, "EditTotal"},   {EditDvpCustTotal, "EditDvpCustTotal"}, {EditPrvCustTotal, "EditPrvCustTotal"},
        {EditBXCust, "EditBXCust"}, {EditTLCust, "EditTLCust"},             {EditOtherCust, "EditOtherCust"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    EditTotal->setFocus();
}

bool TfrmSucDataRepair::ReadyData()
{
    // recordId is the saleId passed to the constructor.
    const Result<TDealRow> row = DealCorrection::Read(recordId());
    if (!row) {
        qWarning() << "deal correction: row not read:" << row.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_row = *row;
    setRecord(m_row.ID, false);
    EditTotal->setText(FormatFloat(QStringLiteral("0.0000"), m_row.Total));
    const QString money = QStringLiteral("0.00");
    EditDvpCustTotal->setText(FormatFloat(money, m_row.DVPCustTotal));
    EditPrvCustTotal->setText(FormatFloat(money, m_row.PRVCustTotal));
    EditBXCust->setText(FormatFloat(money, m_row.BXCust));
    EditTLCust->setText(FormatFloat(money, m_row.TLCust));
    EditOtherCust->setText(FormatFloat(money, m_row.OtherCust));
    return true;
}

void TfrmSucDataRepair::SpeedButton1Click()
{
    // The fees follow the total as typed, not the stored one. With no DM the default catalogue fee
    // is 0.0.
    const Result<TDealFees> fees = DealCorrection::AutoFees(m_row.ResTYpe, EditTotal->value(), SysPara.ServerCustStyle,
                                                            DM ? DM->DefaultTLCust() : 0.0);
    if (!fees) {
        qWarning() << "deal correction: fee bands not read:" << fees.error();
        ShowError(Msg::ReadDataError, this);
        return;
    }
    const QString money = QStringLiteral("0.00");
    // Only the fee boxes change; the total box keeps what was typed.
    EditDvpCustTotal->setText(FormatFloat(money, fees->server.DVPCustTotal));
    EditPrvCustTotal->setText(FormatFloat(money, fees->server.PRVCustTotal));
    EditBXCust->setText(FormatFloat(money, fees->other.BXCust));
    EditTLCust->setText(FormatFloat(money, fees->other.TLCust));
    EditOtherCust->setText(FormatFloat(money, fees->other.OtherCust));
}

void TfrmSucDataRepair::SpeedButton2Click()
{
    // The command is split again at each click. startDetached leaves the calculator running after
    // the form closes.
    QStringList parts = splitCommand(CalculatorCommand);
    if (parts.isEmpty())
        return;
    const QString program = parts.takeFirst();
    if (!QProcess::startDetached(program, parts))
        qWarning() << "deal correction: the calculator did not start:" << CalculatorCommand;
}

bool TfrmSucDataRepair::SaveData()
{
    TDealCorrection c;
    c.Total = EditTotal->value();
    c.DVPCustTotal = EditDvpCustTotal->value();
    c.PRVCustTotal = EditPrvCustTotal->value();
    c.BXCust = EditBXCust->value();
    c.TLCust = EditTLCust->value();
    c.OtherCust = EditOtherCust->value();
    // The row is written under the ID read by ReadyData.
    const Status saved = DealCorrection::Save(m_row.ID, c);
    if (!saved) {
        qWarning() << "deal correction: row not stored:" << saved.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    return true;
}

// The form lives on the stack for the one RunEditor call.
bool RepairSaleData(int saleId, QWidget* parent)
{
    TfrmSucDataRepair frm(saleId, parent);
    return RunEditor(frm);
}
