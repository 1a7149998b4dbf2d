/*
 * Lists consignors through TListWindow, filtered by a search string. The loader reads
 * PartyStore::List with m_search. That value changes only in cmdQueryClick, or is cleared after a
 * saved add or edit, so text typed in the box takes effect only on a query. Add and edit go
 * through the EditProvider seam, and delete goes through RunDelete with a lot-count check.
 * SelectProvider returns the chosen row's ID and name.
 */
#include "uProviderList.h"

#include "datagrid.h"
#include "partystore.h"
#include "uDM.h"
#include "uProvider.h"
#include "workbookimports.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QtDebug>

TfrmProviderList::TfrmProviderList(ListMode mode, QWidget* parent)
    : TListWindow(mode == ListMode::Pick ? QStringLiteral("选择拍品提供方信息") : QStringLiteral("拍品提供方(委托人)信息管理"),
                  mode, parent)
{
    resize(900, 520);
    // The default seam opens the real consignor editor; replacing it changes add and edit alike.
    EditProvider = [](int id, QWidget* owner) { return EditAProvider(id, owner); };

    EditName = addSearchBox(QStringLiteral("EditName"), QStringLiteral("提供方名称/简码"), false);
    // Enter in the box and the query button both run cmdQueryClick.
    connect(EditName, &QLineEdit::returnPressed, this, &TfrmProviderList::cmdQueryClick);
    auto* cmdQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery->setAutoDefault(false);
    connect(cmdQuery, &QPushButton::clicked, this, &TfrmProviderList::cmdQueryClick);
    topBar()->addWidget(cmdQuery);

    grid()->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                        DataGridColumn(QStringLiteral("Name"), QStringLiteral("拍品提供方名称"), 160),
                        DataGridColumn(QStringLiteral("Code"), QStringLiteral("拍品提供方简码"), 90),
                        DataGridColumn(QStringLiteral("LinkName"), QStringLiteral("联系人"), 70),
                        DataGridColumn(QStringLiteral("SFCode"), QStringLiteral("身份证"), 130),
                        DataGridColumn(QStringLiteral("Address"), QStringLiteral("联系地址"), 160),
                        DataGridColumn(QStringLiteral("PostCode"), QStringLiteral("邮政编码"), 60),
                        DataGridColumn(QStringLiteral("Tel"), QStringLiteral("办公电话"), 90),
                        DataGridColumn(QStringLiteral("Mobile"), QStringLiteral("移动电话"), 90),
                        DataGridColumn(QStringLiteral("Email"), QStringLiteral("电子邮件"), 110),
                        DataGridColumn(QStringLiteral("HomePage"), QStringLiteral("网络主页"), 110)});
    // m_search is read at each load, so a reload after an edit uses whatever search is stored at
    // that time.
    setLoader([this] { return PartyStore::List(*DM, TPartyType::Consignor, m_search); });

    // After an import the list reloads on the current row. The button is disabled when no
    // consignor import is installed, and it is shown in both modes.
    QPushButton* import = addButton(QStringLiteral("Button1"), QStringLiteral("从Excel导入"), [this] {
        InstalledWorkbookImports().consignors(this);
        Reload(grid()->currentID());
    });
    import->setEnabled(bool(InstalledWorkbookImports().consignors));
    // In pick mode too: a consignor missing from the list can be added on the spot.
    addButton(QStringLiteral("cmdAppend"), QStringLiteral("新增(&A)"), [this] { cmdAppendClick(); });
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { cmdEditClick(); });
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { cmdDeleteClick(); });
    addChooseButton();
    addExitButton(QStringLiteral("cmdClose"));
    setEditAction([this] { cmdEditClick(); });
}

void TfrmProviderList::cmdQueryClick()
{
    m_search = EditName->text();
    Reload(grid()->currentID());
}

void TfrmProviderList::cmdAppendClick()
{
    // An empty seam or a cancelled editor leaves the list and the search as they are.
    if (!EditProvider || !EditProvider(-1, this))
        return;
    // After an edit the whole list shows again; the search text stays in its box.
    m_search.clear();
    Reload(grid()->currentID());
}

void TfrmProviderList::cmdEditClick()
{
    const int id = CurrentIdOr(QStringLiteral("没有资料可查看/修改！"));
    // An ID of zero or below means there is no current row, which CurrentIdOr has already
    // reported.
    if (id <= 0 || !EditProvider || !EditProvider(id, this))
        return;
    m_search.clear();
    Reload(id);
}

void TfrmProviderList::cmdDeleteClick()
{
    DeleteSteps steps;
    steps.emptyText = QStringLiteral("没有可删除的信息！");
    steps.askFirst = true;
    steps.question = [this](int row) {
        return QStringLiteral("您确认删除选定信息[") + grid()->value(row, QStringLiteral("Name")).toString()
            + QStringLiteral("]吗？");
    };
    steps.check = [](int id, int) -> Status {
        // A consignor with any lot can't be deleted. A failed count also stops the delete, with
        // its own message.
        Result<int> used = PartyStore::CountLotsOfProvider(*DM, id);
        if (!used) {
            qWarning() << "counting the lots of consignor" << id << "failed:" << used.error();
            return Fail(QStringLiteral("删除拍品提供方资料发生错误!"));
        }
        if (*used > 0)
            return Fail(QStringLiteral("选定拍品提供方资料已经在拍品管理中使用，不能删除！"));
        return {};
    };
    steps.remove = [](int id, int) { return PartyStore::Delete(*DM, id); };
    steps.failText = QStringLiteral("可能该信息已经被使用，不能删除！");
    RunDelete(steps);
}

bool ManageProviders(QWidget* parent)
{
    TfrmProviderList w(ListMode::Manage, parent);
    // The answer is whatever RunList returns for the first load.
    return RunList(w);
}

bool SelectProvider(int& ID, QString& Name, QWidget* parent)
{
    // The outputs are reset first, so a cancel leaves ID 0 and an empty name; a true answer also
    // needs a positive ID.
    ID = 0;
    Name.clear();
    TfrmProviderList w(ListMode::Pick, parent);
    if (!RunList(w))
        return false;
    ID = w.ChosenID();
    Name = w.ChosenValue(QStringLiteral("Name")).toString();
    return ID > 0;
}
