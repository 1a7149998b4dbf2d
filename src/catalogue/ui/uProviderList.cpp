#include "uProviderList.h"

#include "datagrid.h"
#include "messages.h"
#include "partystore.h"
#include "uDM.h"
#include "uProvider.h"
#include "workbookimports.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

TfrmProviderList::TfrmProviderList(bool pickMode, QWidget* parent) : QDialog(parent), m_pick(pickMode)
{
    setWindowTitle(pickMode ? QStringLiteral("选择拍品提供方信息") : QStringLiteral("拍品提供方(委托人)信息管理"));
    EditProvider = [](int id, QWidget* owner) { return EditAProvider(id, owner); };
    ImportProviders = InstalledWorkbookImports().consignors;

    EditName = new QLineEdit(this);
    cmdQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setTitleSort(DataGrid::TitleSort::Toggle);
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("Name"), QStringLiteral("拍品提供方名称"), 160),
                           DataGridColumn(QStringLiteral("Code"), QStringLiteral("拍品提供方简码"), 90),
                           DataGridColumn(QStringLiteral("LinkName"), QStringLiteral("联系人"), 70),
                           DataGridColumn(QStringLiteral("SFCode"), QStringLiteral("身份证"), 130),
                           DataGridColumn(QStringLiteral("Address"), QStringLiteral("联系地址"), 160),
                           DataGridColumn(QStringLiteral("PostCode"), QStringLiteral("邮政编码"), 60),
                           DataGridColumn(QStringLiteral("Tel"), QStringLiteral("办公电话"), 90),
                           DataGridColumn(QStringLiteral("Mobile"), QStringLiteral("移动电话"), 90),
                           DataGridColumn(QStringLiteral("Email"), QStringLiteral("电子邮件"), 110),
                           DataGridColumn(QStringLiteral("HomePage"), QStringLiteral("网络主页"), 110)});
    Button1 = new QPushButton(QStringLiteral("从Excel导入"), this);
    Button1->setEnabled(bool(ImportProviders));
    cmdAppend = new QPushButton(QStringLiteral("新增(&A)"), this);
    cmdEdit = new QPushButton(QStringLiteral("修改(&E)"), this);
    cmdDelete = new QPushButton(QStringLiteral("删除(&D)"), this);
    cmdSelect = new QPushButton(QStringLiteral("选中(&S)"), this);
    cmdSelect->setVisible(pickMode);
    cmdClose = new QPushButton(QStringLiteral("退出(&X)"), this);
    const QList<QPair<QWidget*, const char*>> names = {
        {EditName, "EditName"},   {cmdQuery, "cmdQuery"},   {DBGridEh1, "DBGridEh1"}, {Button1, "Button1"},
        {cmdAppend, "cmdAppend"}, {cmdEdit, "cmdEdit"},     {cmdDelete, "cmdDelete"}, {cmdSelect, "cmdSelect"},
        {cmdClose, "cmdClose"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));
    for (QPushButton* b : {cmdQuery, Button1, cmdAppend, cmdEdit, cmdDelete, cmdSelect, cmdClose})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("提供方名称/简码"), this));
    top->addWidget(EditName, 1);
    top->addWidget(cmdQuery);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button1);
    bottom->addStretch(1);
    for (QPushButton* b : {cmdAppend, cmdEdit, cmdDelete, cmdSelect, cmdClose})
        bottom->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);
    resize(860, 520);

    connect(EditName, &QLineEdit::returnPressed, this, &TfrmProviderList::cmdQueryClick);
    connect(cmdQuery, &QPushButton::clicked, this, &TfrmProviderList::cmdQueryClick);
    connect(cmdAppend, &QPushButton::clicked, this, &TfrmProviderList::cmdAppendClick);
    connect(cmdEdit, &QPushButton::clicked, this, &TfrmProviderList::cmdEditClick);
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmProviderList::cmdDeleteClick);
    connect(cmdSelect, &QPushButton::clicked, this, &TfrmProviderList::cmdSelectClick);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (ImportProviders)
            ImportProviders(this);
        cmdQueryClick();
    });
    connect(DBGridEh1, &DataGrid::chosen, this, [this] {
        if (m_pick)
            cmdSelectClick();
        else
            cmdEditClick();
    });
    DBGridEh1->setFocus();
}

bool TfrmProviderList::ReadyData(const QString& text)
{
    if (!DBGridEh1->SetRows(PartyStore::List(*DM, TPartyType::Consignor, text))) {
        qWarning() << "reading consignors failed:" << DBGridEh1->lastError();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    return true;
}

void TfrmProviderList::cmdQueryClick()
{
    ReadyData(EditName->text());
}

void TfrmProviderList::cmdAppendClick()
{
    if (EditProvider && EditProvider(-1, this))
        ReadyData();
}

void TfrmProviderList::cmdEditClick()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(QStringLiteral("没有资料可查看/修改！"), this);
        return;
    }
    if (EditProvider && EditProvider(DBGridEh1->currentID(), this))
        ReadyData();
}

void TfrmProviderList::cmdDeleteClick()
{
    if (DBGridEh1->rowCount() == 0) {
        ShowWarning(QStringLiteral("没有可删除的信息！"), this);
        return;
    }
    const int id = DBGridEh1->currentID();
    const QString name = DBGridEh1->currentValue(QStringLiteral("Name")).toString();
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定信息[") + name + QStringLiteral("]吗？"), this))
        return;
    Result<int> used = PartyStore::CountLotsOfProvider(*DM, id);
    if (!used) {
        qWarning() << "counting the lots of consignor" << id << "failed:" << used.error();
        ShowError(QStringLiteral("删除拍品提供方资料发生错误!"), this);
        return;
    }
    if (*used > 0) {
        ShowWarning(QStringLiteral("选定拍品提供方资料已经在拍品管理中使用，不能删除！"), this);
        return;
    }
    Status done = PartyStore::Delete(*DM, id);
    if (!done) {
        qWarning() << "deleting consignor" << id << "failed:" << done.error();
        ShowError(QStringLiteral("可能该信息已经被使用，不能删除！"), this);
        return;
    }
    ReadyData(EditName->text());
}

void TfrmProviderList::cmdSelectClick()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    m_chosenId = DBGridEh1->currentID();
    m_chosenName = DBGridEh1->currentValue(QStringLiteral("Name")).toString();
    accept();
}

bool ManageProviders(QWidget* parent)
{
    TfrmProviderList dlg(false, parent);
    if (!dlg.ReadyData())
        return false;
    dlg.exec();
    return true;
}

bool SelectProvider(int& ID, QString& Name, QWidget* parent)
{
    ID = 0;
    Name.clear();
    TfrmProviderList dlg(true, parent);
    if (!dlg.ReadyData())
        return false;
    dlg.exec();
    ID = dlg.ChosenID();
    Name = dlg.ChosenName();
    return ID > 0;
}
