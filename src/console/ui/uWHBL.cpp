/*
 * Builds the exchange-rate dialog: three number boxes giving the price in yuan of 100 US dollars,
 * Hong Kong dollars and euros. ReadyData fills the boxes from ExchangeRates::Read and leaves them
 * blank when no row exists. SaveData writes them with ExchangeRates::Save and accepts the dialog
 * only on success. EditWHBL reads before showing, so a read error stops the dialog from opening.
 */
#include "uWHBL.h"

#include "entertonext.h"
#include "formats.h"
#include "messages.h"
#include "numberedit.h"
#include "exchangerates.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
const QString kSaveError = QStringLiteral("保存数据发生错误！");
const QString kRateMask = QStringLiteral("9999.99;1;_");
}

TfrmWHBL::TfrmWHBL(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("外汇比例设置"));
    auto* rows = new QGridLayout;
    auto addRow = [&](int row, const QString& caption, NumberEdit*& edit) {
        edit = new NumberEdit(kRateMask, this);
        rows->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        rows->addWidget(edit, row, 1);
        rows->addWidget(new QLabel(QStringLiteral("人民币"), this), row, 2);
    };
    addRow(0, QStringLiteral("100美圆="), EditUSD);
    addRow(1, QStringLiteral("100港币="), EditHKD);
    addRow(2, QStringLiteral("100欧圆="), EditEUR);

    cmdSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    cmdClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);

    // Named like the members, so tests and style sheets can find them.
    EditUSD->setObjectName(QStringLiteral("EditUSD"));
    EditHKD->setObjectName(QStringLiteral("EditHKD"));
    EditEUR->setObjectName(QStringLiteral("EditEUR"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // On failure SaveData leaves the dialog open with what was typed.
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveData(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves on to the next control instead of pressing a button.
    EnterToNextControl::install(this);
    EditUSD->setFocus();
}

bool TfrmWHBL::ReadyData()
{
    const Result<std::optional<TExchangeRates>> rates = ExchangeRates::Read();
    if (!rates) {
        qWarning() << "exchange rates not read:" << rates.error();
        ShowError(Msg::ReadDbError, this);
        return false;
    }
    // An empty optional means the table has no row yet, so the boxes stay blank.
    if (rates->has_value()) {
        EditUSD->setText(FormatFloat(QStringLiteral("0.00"), (*rates)->USD));
        EditHKD->setText(FormatFloat(QStringLiteral("0.00"), (*rates)->HKD));
        EditEUR->setText(FormatFloat(QStringLiteral("0.00"), (*rates)->EUR));
    }
    return true;
}

bool TfrmWHBL::SaveData()
{
    // The braces fill TExchangeRates in field order, so the boxes must stay in the order USD, HKD,
    // EUR.
    const Status saved = ExchangeRates::Save({EditUSD->value(), EditHKD->value(), EditEUR->value()});
    if (!saved) {
        qWarning() << "exchange rates not saved:" << saved.error();
        ShowError(kSaveError, this);
        return false;
    }
    accept();
    return true;
}

// The result is true even when the user closes without saving; it is false only when the rates
// could not be read.
bool EditWHBL(QWidget* parent)
{
    TfrmWHBL frm(parent);
    if (!frm.ReadyData())
        return false;
    frm.exec();
    return true;
}
