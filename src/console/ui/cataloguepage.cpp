#include "cataloguepage.h"

#include "uEditAPub.h"
#include "uPubSelect.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TCataloguePage::TCataloguePage(QWidget* parent) : TConsolePage(QStringLiteral("拍 卖 信 息 录 入"), parent)
{
    auto* h = new QHBoxLayout;
    body()->addLayout(h, 1);

    GroupBoxPub = new QGroupBox(QStringLiteral("拍卖批次/公告"), this);
    GroupBoxPub->setObjectName(QStringLiteral("GroupBoxPub"));
    auto* pv = new QVBoxLayout(GroupBoxPub);
    chkIncludeHis = new QCheckBox(QStringLiteral("含历史公告/批次"), GroupBoxPub);
    chkIncludeHis->setObjectName(QStringLiteral("chkIncludeHis"));
    chkIncludeHis->setChecked(true);
    pv->addWidget(chkIncludeHis);
    pv->addStretch(1);
    Panel2 = MakeButtonBar(GroupBoxPub, "Panel2");
    pv->addWidget(Panel2);
    GroupBoxPub->setFixedWidth(240);
    h->addWidget(GroupBoxPub);

    GroupBox3 = new QGroupBox(QStringLiteral("公告<>的拍品信息"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* rv = new QVBoxLayout(GroupBox3);
    rv->addStretch(1);
    Panel5 = MakeButtonBar(GroupBox3, "Panel5");
    rv->addWidget(Panel5);
    h->addWidget(GroupBox3, 1);
}

void TCataloguePage::cmdAddPubClick()
{
    EditAPub(-1, this);
}

void TCataloguePage::cmdEditAPubClick()
{
    int id = -1;
    QString code, title;
    if (!SelectPub(id, code, title, this))
        return;
    EditAPub(id, this);
}
