/*
 * Lets the user tick the screen templates for an announcement. m_templates holds every template
 * with its tick and is the only state: each change edits it, and ShowTemplates rebuilds the grid
 * from it. SelectPubModels sets the order of calls. ReadyData loads the catalogue, ReadyOldSelect
 * ticks what the rows already name, and the dialog runs. Only on confirm does SaveData pass the
 * ticks to PubModelChoice::Apply, which changes the rows and collects deleted IDs.
 */
#include "uModelSelect.h"

#include "datagrid.h"
#include "messages.h"
#include "screentemplatewindows.h"
#include "uDM.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModelSelect::TfrmModelSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("选择需要应用的模板"));
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setTitleSort(DataGrid::TitleSort::Toggle);
    // SelectStu and IncludePIC show 0 as blank and 1 as a tick; ModelType is decoded through
    // ScreenStepNames.
    DBGridEh1->setColumns(
        {DataGridColumn(QStringLiteral("SelectStu"), QStringLiteral("选中状态"), 60)
             .codes({QStringLiteral("0"), QStringLiteral("1")}, {QString(), QStringLiteral("√")}),
         DataGridColumn(QStringLiteral("ModelName"), QStringLiteral("模板名称"), 220),
         DataGridColumn(QStringLiteral("ModelType"), QStringLiteral("模板分类"), 100).codes(ScreenStepNames()),
         DataGridColumn(QStringLiteral("IncludePIC"), QStringLiteral("包含图片"), 60)
             .codes({QStringLiteral("0"), QStringLiteral("1")}, {QString(), QStringLiteral("√")})});
    Button1 = new QPushButton(QStringLiteral("默认选择"), this);
    cmdView = new QPushButton(QStringLiteral("查看选定模板"), this);
    cmdOK = new QPushButton(QStringLiteral("确认(&E)"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    const QList<QPair<QWidget*, const char*>> names = {{DBGridEh1, "DBGridEh1"}, {Button1, "Button1"},
                                                       {cmdView, "cmdView"},     {cmdOK, "cmdOK"},
                                                       {cmdCancel, "cmdCancel"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button1);
    bar->addWidget(cmdView);
    bar->addStretch(1);
    // No button is auto-default, so none of them takes Enter. Button1 and cmdView are already in
    // the bar, so only OK and Cancel are added here, after the stretch.
    for (QPushButton* b : {Button1, cmdView, cmdOK, cmdCancel}) {
        b->setAutoDefault(false);
        if (b == cmdOK || b == cmdCancel)
            bar->addWidget(b);
    }
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bar);
    resize(520, 420);

    connect(Button1, &QPushButton::clicked, this, &TfrmModelSelect::Button1Click);
    connect(cmdView, &QPushButton::clicked, this, &TfrmModelSelect::cmdViewClick);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A click in the tick column, a double click or Enter toggles the tick.
    connect(DBGridEh1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Only a single click in column 0, the tick column, toggles.
        if (index.column() == 0)
            ToggleCurrent();
    });
    connect(DBGridEh1, &DataGrid::chosen, this, [this] { ToggleCurrent(); });
}

bool TfrmModelSelect::ReadyData()
{
    Result<QList<TModelChoice>> templates = PubModelChoice::ReadTemplates(*DM);
    if (!templates) {
        qWarning() << "template catalogue not read:" << templates.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // A failed read leaves m_templates as it was, and SelectPubModels then never shows the dialog.
    m_templates = std::move(*templates);
    ShowTemplates();
    return true;
}

void TfrmModelSelect::ReadyOldSelect(const QList<TPubModelRow>& rows)
{
    PubModelChoice::TickPresent(m_templates, rows);
    ShowTemplates();
}

void TfrmModelSelect::SaveData(QList<TPubModelRow>& rows, QList<int>& deletedIds) const
{
    PubModelChoice::Apply(m_templates, rows, deletedIds);
}

void TfrmModelSelect::Button1Click()
{
    PubModelChoice::TickDefaults(m_templates);
    ShowTemplates();
}

void TfrmModelSelect::cmdViewClick()
{
    // With no current row the ID is -1 and nothing opens.
    const int id = DBGridEh1->currentRow() < 0 ? -1 : DBGridEh1->currentID();
    if (id < 0)
        return;
    ViewScreenTemplate(id, this);
}

void TfrmModelSelect::ToggleCurrent()
{
    const int id = DBGridEh1->currentRow() < 0 ? -1 : DBGridEh1->currentID();
    // Templates are matched by ID. An ID not in the list, such as -1 with no current row, changes
    // nothing.
    for (TModelChoice& t : m_templates)
        if (t.ID == id) {
            t.Selected = !t.Selected;
            ShowTemplates();
            return;
        }
}

void TfrmModelSelect::ShowTemplates()
{
    // LoadRows replaces the grid content, so the current ID is kept first and located again
    // afterwards. This keeps the cursor on the template just toggled.
    const int current = DBGridEh1->currentRow() < 0 ? -1 : DBGridEh1->currentID();
    QList<QVariantList> rows;
    for (const TModelChoice& t : std::as_const(m_templates))
        rows.append({t.ID, t.Selected ? 1 : 0, t.ModelName, t.ModelType, t.IncludePIC});
    DBGridEh1->LoadRows({QStringLiteral("ID"), QStringLiteral("SelectStu"), QStringLiteral("ModelName"),
                         QStringLiteral("ModelType"), QStringLiteral("IncludePIC")},
                        rows);
    if (current >= 0)
        DBGridEh1->LocateID(current);
}

bool SelectPubModels(QList<TPubModelRow>& rows, QList<int>& deletedIds, QWidget* parent)
{
    TfrmModelSelect dlg(parent);
    if (!dlg.ReadyData())
        return false;
    dlg.ReadyOldSelect(rows);
    // When the dialog is cancelled or the catalogue can't be read, rows and deletedIds stay
    // untouched.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.SaveData(rows, deletedIds);
    return true;
}
