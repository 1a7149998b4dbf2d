/*
 * Shows the bidder list in one of three uses and wires its filter bar, grid columns, loader and
 * buttons onto the shared list window. The only state kept here is the two filter fields, which
 * the loader reads on each Reload, so every handler sets m_search and m_areaClass first and then
 * reloads. A query narrows the list, while adding or editing clears the filter so the changed row
 * is sure to be read. The free functions build one window per call and run it, and the picking
 * ones return the chosen ID and name.
 */
#include "uClientList.h"

#include "bidderstore.h"
#include "datagrid.h"
#include "messages.h"
#include "uClient.h"
#include "uDM.h"
#include "workbookimports.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmCLientList::TfrmCLientList(Use use, QWidget* parent)
    : TListWindow(use == Use::SelectOnly ? QStringLiteral("选择受让人信息") : QStringLiteral("竞买人信息管理"),
                  use == Use::Manage ? ListMode::Manage : ListMode::Pick, parent)
{
    resize(860, 520);
    EditName = addSearchBox(QStringLiteral("EditName"), QStringLiteral("竞买人名称/简码"), false);
    connect(EditName, &QLineEdit::returnPressed, this, &TfrmCLientList::cmdQueryClick);
    topBar()->addWidget(new QLabel(QStringLiteral("区域类别"), this));
    cmbAreaType = new QComboBox(this);
    cmbAreaType->setObjectName(QStringLiteral("cmbAreaType"));
    cmbAreaType->addItems(BidderAreaFilterNames());
    // Index 3 lies outside 0..2, which cmdQueryClick turns into -1, the same "no area filter" that
    // m_areaClass starts with.
    cmbAreaType->setCurrentIndex(3);
    connect(cmbAreaType, &QComboBox::activated, this, &TfrmCLientList::cmdQueryClick);
    topBar()->addWidget(cmbAreaType);
    auto* cmdQuery = new QPushButton(QStringLiteral("查询(&Q)"), this);
    cmdQuery->setObjectName(QStringLiteral("cmdQuery"));
    cmdQuery->setAutoDefault(false);
    connect(cmdQuery, &QPushButton::clicked, this, &TfrmCLientList::cmdQueryClick);
    topBar()->addWidget(cmdQuery);

    // The AreaClass column takes only the first three filter names as codes, matching the classes
    // 0 to 2 that cmdQueryClick passes on.
    grid()->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                        DataGridColumn(QStringLiteral("Name"), QStringLiteral("竞买人名称"), 160),
                        DataGridColumn(QStringLiteral("Code"), QStringLiteral("竞买人简码"), 90),
                        DataGridColumn(QStringLiteral("City"), QStringLiteral("总部所在地"), 120),
                        DataGridColumn(QStringLiteral("AreaClass"), QStringLiteral("区域类别"), 110)
                            .codes(BidderAreaFilterNames().mid(0, 3)),
                        DataGridColumn(QStringLiteral("Address"), QStringLiteral("联系地址"), 160),
                        DataGridColumn(QStringLiteral("PostCode"), QStringLiteral("邮政编码")),
                        DataGridColumn(QStringLiteral("HomePage"), QStringLiteral("网址"), 120)});
    // The loader captures this and reads both filter fields when it runs, not when it is set, so
    // changing them and calling Reload is enough to refilter.
    setLoader([this] { return BidderStore::ReadList(*DM, m_search, m_areaClass); });

    // Select shows add, edit and delete whatever the list mode, which for Select is Pick; Manage
    // and SelectOnly leave them to ButtonShow::Manage.
    const ButtonShow manageButtons = use == Use::Select ? ButtonShow::Always : ButtonShow::Manage;
    QPushButton* import = addButton(QStringLiteral("Button1"), QStringLiteral("从Excel导入"), [this] {
        InstalledWorkbookImports().bidders(this);
        // After the import the list is read again and the row that was current stays current.
        Reload(grid()->currentID());
    });
    import->setEnabled(bool(InstalledWorkbookImports().bidders));
    addButton(QStringLiteral("cmdAdd"), QStringLiteral("新增(&A)"), [this] { cmdAddClick(); }, manageButtons);
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { cmdEditClick(); }, manageButtons);
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { cmdDeleteClick(); }, manageButtons);
    addChooseButton();
    addExitButton(QStringLiteral("cmdCLose"));
    setEditAction([this] { cmdEditClick(); });
}

void TfrmCLientList::cmdQueryClick()
{
    m_search = EditName->text();
    const int area = cmbAreaType->currentIndex();
    // Example: index 1 filters on class 1; index 3, or -1 with nothing selected, gives -1 and no
    // area filter.
    m_areaClass = area >= 0 && area < 3 ? area : -1;
    Reload(grid()->currentID());
}

void TfrmCLientList::cmdAddClick()
{
    // When the editor reports no save, the list and its filter stay as they were.
    if (!EditAClient(-1, this))
        return;
    m_search.clear();
    m_areaClass = -1;
    Reload(grid()->currentID());
}

void TfrmCLientList::cmdEditClick()
{
    // CurrentIdOr is given the text for the case of no current row; an id of 0 or below stops
    // here.
    const int id = CurrentIdOr(QStringLiteral("没有资料可查看/修改！"));
    if (id <= 0 || !EditAClient(id, this))
        return;
    m_search.clear();
    m_areaClass = -1;
    // The reload is positioned on the edited bidder by its id rather than on whatever row was
    // current.
    Reload(id);
}

void TfrmCLientList::cmdDeleteClick()
{
    DeleteSteps steps;
    steps.emptyText = QStringLiteral("没有可删除的信息！");
    steps.askFirst = true;
    steps.question = [this](int row) {
        return QStringLiteral("您确认删除选定信息[%1]吗？").arg(grid()->value(row, QStringLiteral("Name")).toString());
    };
    // Only the Deleted outcome of the check returns success; rows used in a registration or a deal
    // get their own message, and any other outcome is logged and reported with a general one.
    steps.check = [](int id, int) -> Status {
        const BidderStore::TDeleteResult r = BidderStore::CheckDelete(*DM, id);
        switch (r.outcome) {
        case BidderStore::TDeleteOutcome::Deleted:
            return {};
        case BidderStore::TDeleteOutcome::InRegistration:
            return Fail(QStringLiteral("选定受让人资料已经在报名信息中使用，不能删除！"));
        case BidderStore::TDeleteOutcome::InDeal:
            return Fail(QStringLiteral("选定受让人资料已经在交易信息中使用，不能删除！"));
        default:
            qWarning() << "bidder delete check:" << r.error;
            return Fail(QStringLiteral("删除受让人资料发生错误!"));
        }
    };
    // The delete is a separate store call, so a row can pass the check and still fail here; the
    // store's own error text is returned.
    steps.remove = [](int id, int) -> Status {
        const BidderStore::TDeleteResult r = BidderStore::Delete(*DM, id);
        if (r.outcome != BidderStore::TDeleteOutcome::Deleted)
            return Fail(r.error);
        return {};
    };
    steps.failText = QStringLiteral("可能该信息已经被使用，不能删除！");
    RunDelete(steps);
}

namespace {

bool pick(TfrmCLientList::Use use, int& id, QString& name, QWidget* parent)
{
    // The out parameters are cleared first, so a false return leaves ID 0 and an empty name.
    id = 0;
    name.clear();
    TfrmCLientList w(use, parent);
    if (!RunList(w))
        return false;
    id = w.ChosenID();
    name = w.ChosenValue(QStringLiteral("Name")).toString();
    return true;
}

} // namespace

bool ManageClients(QWidget* parent)
{
    TfrmCLientList w(TfrmCLientList::Use::Manage, parent);
    return RunList(w);
}

bool SelectClient(int& id, QString& name, QWidget* parent)
{
    return pick(TfrmCLientList::Use::Select, id, name, parent);
}

bool SelectClientOnly(int& id, QString& name, QWidget* parent)
{
    return pick(TfrmCLientList::Use::SelectOnly, id, name, parent);
}
