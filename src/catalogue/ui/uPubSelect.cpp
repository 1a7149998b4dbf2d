/*
 * Builds the announcement picker: a grid with a hidden ID column beside the code and title, filled
 * by ReadyData from PubStore, plus a select and an exit button. cmdSelectClick is reached from the
 * select button or the grid's chosen signal. It copies the current row into ID, PubCode and
 * PubTitle, sets m_chosen and accepts. The exit button rejects without touching those fields.
 * SelectPub runs the whole order (construct, ReadyData, exec) and reads the fields only when
 * Chosen() is true.
 */
#include "uPubSelect.h"

#include "datagrid.h"
#include "messages.h"
#include "pubstore.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPubSelect::TfrmPubSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择公告"));
    resize(520, 420);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                           DataGridColumn(QStringLiteral("PubCode"), QStringLiteral("公告编号"), 130).elideMiddle(),
                           DataGridColumn(QStringLiteral("PubTitle"), QStringLiteral("公告主题"), 330)});
    // The row number carried by chosen is ignored; cmdSelectClick reads the grid's current row
    // itself.
    connect(DBGridEh1, &DataGrid::chosen, this, [this](int) { cmdSelectClick(); });

    cmdSelect = new QPushButton(QStringLiteral("选中(&S)"), this);
    cmdExit = new QPushButton(QStringLiteral("退出(&X)"), this);
    // With auto-default off, neither button becomes the dialog's default, so Enter is not turned
    // into a press of either one.
    for (QPushButton* b : {cmdSelect, cmdExit})
        b->setAutoDefault(false);
    connect(cmdSelect, &QPushButton::clicked, this, &TfrmPubSelect::cmdSelectClick);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(buttons);
}

bool TfrmPubSelect::ReadyData()
{
    // On failure the caller drops the dialog without running it, so exec is never reached with an
    // unread list.
    if (!DBGridEh1->SetRows(PubStore::ReadList(*DM))) {
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    DBGridEh1->view()->setFocus();
    return true;
}

void TfrmPubSelect::cmdSelectClick()
{
    const int row = DBGridEh1->currentRow();
    // With no current row, as in an empty list, nothing is taken and the dialog stays open.
    if (row < 0)
        return;
    ID = DBGridEh1->currentID();
    PubCode = DBGridEh1->currentValue(QStringLiteral("PubCode")).toString();
    PubTitle = DBGridEh1->currentValue(QStringLiteral("PubTitle")).toString();
    m_chosen = true;
    accept();
}

bool SelectPub(int& id, QString& pubCode, QString& pubTitle, QWidget* parent)
{
    TfrmPubSelect dlg(parent);
    if (!dlg.ReadyData())
        return false;
    // exec's result is not used; Chosen() decides, because only cmdSelectClick sets it, just
    // before accepting.
    dlg.exec();
    if (!dlg.Chosen())
        return false;
    id = dlg.ID;
    pubCode = dlg.PubCode;
    pubTitle = dlg.PubTitle;
    return true;
}
