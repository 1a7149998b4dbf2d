/*
 * Shows the lots of one announcement, each with a tick box. ReadyData reads the lots into m_lots
 * and fills one table row per lot in the same order. It ticks each lot whose ID appears as ResID
 * in the given list. Ticked later walks m_lots by row index and builds a TRegLot for each ticked
 * row. Row order is the only link between the two, since row r stays m_lots[r], so ReadyData must
 * run before Ticked.
 */
#include "uPubResSelect.h"

#include "formats.h"
#include "messages.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtDebug>

TfrmPubResSelect::TfrmPubResSelect(int pubId, const QString& pubCode, QWidget* parent)
    : QDialog(parent), m_pubId(pubId)
{
    setWindowTitle(QStringLiteral("公告[") + pubCode + QStringLiteral("]的可报名拍品"));
    auto* layout = new QVBoxLayout(this);
    DBGridEh2 = new QTableWidget(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    // One tick column and eight text columns, matching the eight texts ReadyData builds per lot.
    DBGridEh2->setColumnCount(9);
    DBGridEh2->setHorizontalHeaderLabels({QStringLiteral("选中状态"), QStringLiteral("交易序号"),
                                          QStringLiteral("拍品编码"), QStringLiteral("拍品名称"),
                                          QStringLiteral("保证金(万元)"), QStringLiteral("竞价类型"),
                                          QStringLiteral("竞价单位"), QStringLiteral("起叫价"),
                                          QStringLiteral("增价幅度")});
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->verticalHeader()->hide();
    layout->addWidget(DBGridEh2);
    auto* bar = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("全选"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("全不选"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    cmdEnsure = new QPushButton(QStringLiteral("确认"), this);
    cmdEnsure->setObjectName(QStringLiteral("cmdEnsure"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton* b : {Button1, Button2, cmdEnsure, cmdCancel})
        b->setAutoDefault(false);
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    bar->addStretch(1);
    bar->addWidget(cmdEnsure);
    bar->addWidget(cmdCancel);
    layout->addLayout(bar);
    connect(Button1, &QPushButton::clicked, this, &TfrmPubResSelect::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmPubResSelect::Button2Click);
    connect(cmdEnsure, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 420);
}

bool TfrmPubResSelect::ReadyData(const QList<TRegLot>& listed)
{
    // Without a database the read fails like any other, with the same message.
    Result<QList<TPubLot>> lots = DM ? RegistrationStore::PubLots(*DM, m_pubId) : Fail(QStringLiteral("no database"));
    if (!lots) {
        qWarning() << "lots of the announcement not read:" << lots.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    m_lots = *lots;
    DBGridEh2->setRowCount(int(m_lots.size()));
    for (int r = 0; r < m_lots.size(); ++r) {
        const TPubLot& l = m_lots.at(r);
        bool ticked = false;
        // A lot is ticked when any listed entry has its ID as ResID.
        for (const TRegLot& x : listed)
            ticked = ticked || x.ResID == l.ID;
        auto* tick = new QTableWidgetItem;
        // Only the tick cell is user-checkable. No cell carries ItemIsEditable, so the texts can't
        // be typed over.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        DBGridEh2->setItem(r, 0, tick);
        // Amounts use fixed decimals; for example, a deposit of 0.5 shows as 0.5000 and a step of
        // 10 as 10.00. PriceStyle 1 and MoneyUnit 1 pick the first label, and any other value
        // picks the second.
        const QStringList texts = {QString::number(l.PMSort),
                                   l.ResCode,
                                   l.ResName,
                                   FormatFloat(QStringLiteral("0.0000"), l.ErnMoney),
                                   l.PriceStyle == 1 ? QStringLiteral("单价") : QStringLiteral("总价"),
                                   l.MoneyUnit == 1 ? QStringLiteral("元") : QStringLiteral("万元"),
                                   FormatFloat(QStringLiteral("0.0000"), l.MoneyStart),
                                   FormatFloat(QStringLiteral("0.00"), l.MoneyStep)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* it = new QTableWidgetItem(texts.at(c));
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            DBGridEh2->setItem(r, c + 1, it);
        }
    }
    return true;
}

QList<TRegLot> TfrmPubResSelect::Ticked() const
{
    QList<TRegLot> out;
    for (int r = 0; r < m_lots.size(); ++r) {
        // Every row has a tick item from ReadyData. Entries are built fresh from m_lots with -1
        // first, so nothing from the entries passed to ReadyData is carried over.
        if (DBGridEh2->item(r, 0)->checkState() != Qt::Checked)
            continue;
        const TPubLot& l = m_lots.at(r);
        out.append({-1, l.ID, l.PMSort, l.ResCode, l.ResName, l.ErnMoney});
    }
    return out;
}

void TfrmPubResSelect::Button1Click()
{
    // rowCount equals m_lots.size(), so every row has a tick item to set.
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        DBGridEh2->item(r, 0)->setCheckState(Qt::Checked);
}

void TfrmPubResSelect::Button2Click()
{
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        DBGridEh2->item(r, 0)->setCheckState(Qt::Unchecked);
}
