/*
 * Implements the editor that corrects one stored bid's paddle, total and unit price. The
 * constructor builds the form from the admitted paddle codes. ReadyData loads the stored row into
 * it, and SaveData writes the edited values through EditBidRow, keeping the returned row for
 * StoredRow. The total and price boxes recompute each other through BidRowEdit from the lot's
 * quantity, gated by m_follow, which changeEvent switches on. EditSaleDetail checks the quantity
 * before building the form, then runs it and hands back the saved row.
 */
#include "uEditASaleDetail.h"

#include "bidrowedit.h"
#include "formats.h"
#include "messages.h"
#include "numberedit.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

const QString TfrmEditASaleDetail::MsgNoQty = QStringLiteral("拍品数量为0，不能修改交易明细记录！");
const QString TfrmEditASaleDetail::MsgNoPaddle = QStringLiteral("请选择竞价牌号！");

TfrmEditASaleDetail::TfrmEditASaleDetail(const TBidRow& row, const QStringList& admitted, double qty, QWidget* parent)
    : TRecordEditor(row.ID, parent), m_row(row), m_qty(qty)
{
    setCaptions(QStringLiteral("修改交易明细记录"), QStringLiteral("修改交易明细记录"));
    cmbHP = new QComboBox(this);
    cmbHP->addItems(admitted);
    EditTotal = new NumberEdit(QStringLiteral("99999999.9999"), this);
    EditPrice = new NumberEdit(QStringLiteral("99999999.9999"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("竞价牌号"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(cmbHP, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("总    价"), this), 1, 0, Qt::AlignRight);
    grid->addWidget(EditTotal, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("万元"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("单    价"), this), 2, 0, Qt::AlignRight);
    grid->addWidget(EditPrice, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("万元"), this), 2, 2);

    cmdSave = addConfirmButton(QStringLiteral("cmdSave"), QStringLiteral("保存(&S)"));
    Button2 = addCancelButton(QStringLiteral("Button2"), QStringLiteral("取消(&X)"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonBar());

    cmbHP->setObjectName(QStringLiteral("cmbHP"));
    EditTotal->setObjectName(QStringLiteral("EditTotal"));
    EditPrice->setObjectName(QStringLiteral("EditPrice"));

    connect(EditTotal, &QLineEdit::textChanged, this, [this] { EditTotalChange(); });
    connect(EditPrice, &QLineEdit::textChanged, this, [this] { EditPriceChange(); });
}

bool TfrmEditASaleDetail::ReadyData()
{
    setRecord(m_row.ID, false);
    // findText gives -1 when the stored paddle is not among the admitted codes; the combo then has
    // no current item, and SaveData refuses until one is picked.
    cmbHP->setCurrentIndex(cmbHP->findText(QString::number(m_row.HPCode)));
    EditTotal->setText(FormatFloat(QStringLiteral("0.0000"), m_row.Total));
    EditPrice->setText(FormatFloat(QStringLiteral("0.0000"), m_row.Price));
    return true;
}

void TfrmEditASaleDetail::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The boxes were filled from the stored row; only what the user types afterwards derives.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_follow = true;
}

void TfrmEditASaleDetail::EditTotalChange()
{
    if (!m_follow)
        return;
    // Clearing the flag before setting the other box keeps that box's textChanged handler from
    // writing back into this one, which would bounce between the two; it is restored so later
    // typing still follows.
    m_follow = false;
    EditPrice->setText(BidRowEdit::PriceText(EditTotal->text(), m_qty));
    m_follow = true;
}

void TfrmEditASaleDetail::EditPriceChange()
{
    if (!m_follow)
        return;
    m_follow = false;
    EditTotal->setText(BidRowEdit::TotalText(EditPrice->text(), m_qty));
    m_follow = true;
}

bool TfrmEditASaleDetail::SaveData()
{
    // The index is -1 when nothing is selected, for instance when the stored paddle was not
    // admitted or the admitted list is empty.
    if (cmbHP->currentIndex() < 0) {
        ShowWarning(MsgNoPaddle, this);
        cmbHP->setFocus();
        return false;
    }
    // The paddle is stored as a number, so the chosen code text is converted with toInt.
    const Result<TBidRow> stored =
        EditBidRow(m_row, cmbHP->currentText().toInt(), EditTotal->value(), EditPrice->value());
    if (!stored) {
        // The store's own error goes only to the log; the user sees the generic save message.
        qWarning() << "bid-row editor: row not stored:" << stored.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // Keeps the row exactly as EditBidRow returned it; StoredRow passes it on to EditSaleDetail.
    m_saved = *stored;
    return true;
}

std::optional<TBidRow> EditSaleDetail(const TBidRow& row, const QStringList& admitted, double qty, QWidget* parent)
{
    // The quantity is checked before any window exists, so a lot that fails CanEdit never reaches
    // the amount derivation that uses qty.
    if (!BidRowEdit::CanEdit(qty)) {
        ShowWarning(TfrmEditASaleDetail::MsgNoQty, parent);
        return std::nullopt;
    }
    TfrmEditASaleDetail frm(row, admitted, qty, parent);
    // When the editor does not end in a save, the caller gets nullopt; frm stays alive on the
    // stack until StoredRow has been read.
    if (!RunEditor(frm))
        return std::nullopt;
    return frm.StoredRow();
}
