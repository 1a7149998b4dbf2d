/*
 * Two grids form a province and city picker: ReadyData fills the provinces, each change of
 * province row reloads that province's cities, and confirming, by button or by choosing a city
 * row, builds the result text and accepts. The city buttons add, rename or delete cities of the
 * current province in the store and then reload the city grid, positioning on the affected city
 * where an id is known. SelectCustArea runs this sequence and returns the text, which Area holds
 * only after a confirm.
 */
#include "uCustAreaSelect.h"

#include "datagrid.h"
#include "messages.h"
#include "regionstore.h"
#include "uDM.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCustAreaSelect::TfrmCustAreaSelect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("全国区县选择"));
    resize(520, 460);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumns({DataGridColumn(QStringLiteral("province"), QStringLiteral("省/市/自治区"), 160)});
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("id")).hidden(),
                           DataGridColumn(QStringLiteral("city"), QStringLiteral("城市/地区"), 180),
                           DataGridColumn(QStringLiteral("cityID"), QStringLiteral("cityID")).hidden(),
                           DataGridColumn(QStringLiteral("father"), QStringLiteral("father")).hidden()});
    // Every row change of the province grid reloads the cities, so the city grid does not keep
    // another province's cities.
    connect(DBGridEh1, &DataGrid::rowChanged, this, [this](int) { LoadCities(); });
    // Choosing a city row confirms just as "确认" does.
    connect(DBGridEh2, &DataGrid::chosen, this, [this](int) { cmdEnsureClick(); });

    // Buttons are made with autoDefault off, so none becomes the dialog's default when it gets
    // focus and Enter does not press it.
    auto button = [this](const char* name, const QString& caption, void (TfrmCustAreaSelect::*fn)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, fn);
        return b;
    };
    auto* cityButtons = new QHBoxLayout;
    cityButtons->addWidget(button("cmdAdd", QStringLiteral("添加县市"), &TfrmCustAreaSelect::cmdAddClick));
    cityButtons->addWidget(button("cmdEdit", QStringLiteral("修改县市"), &TfrmCustAreaSelect::cmdEditClick));
    cityButtons->addWidget(button("cmdDelete", QStringLiteral("删除县市"), &TfrmCustAreaSelect::cmdDeleteClick));
    auto* cityGroup = new QGroupBox(QStringLiteral("选定区域对应的地级市/区"), this);
    auto* cityLayout = new QVBoxLayout(cityGroup);
    cityLayout->addWidget(DBGridEh2, 1);
    cityLayout->addLayout(cityButtons);
    auto* lists = new QHBoxLayout;
    lists->addWidget(DBGridEh1);
    lists->addWidget(cityGroup, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(button("cmdEnsure", QStringLiteral("确认"), &TfrmCustAreaSelect::cmdEnsureClick));
    auto* close = new QPushButton(QStringLiteral("取消"), this);
    close->setObjectName(QStringLiteral("cmdCLose"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    auto* v = new QVBoxLayout(this);
    v->addLayout(lists, 1);
    v->addLayout(bottom);
}

bool TfrmCustAreaSelect::ReadyData()
{
    // On failure nothing is focused and SelectCustArea never shows the dialog.
    if (!DBGridEh1->SetRows(RegionStore::ReadProvinces(*DM))) {
        qWarning() << "provinces read:" << DBGridEh1->lastError();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    DBGridEh1->view()->setFocus();
    return true;
}

QString TfrmCustAreaSelect::currentProvinceID() const
{
    // The id comes from the row data under "provinceID", not from the single shown column.
    return DBGridEh1->currentValue(QStringLiteral("provinceID")).toString();
}

void TfrmCustAreaSelect::LoadCities(int keepId)
{
    // With no current province the city grid is emptied rather than left with stale rows.
    if (DBGridEh1->currentRow() < 0) {
        DBGridEh2->Clear();
        return;
    }
    // A failed read is only logged; no message is shown.
    if (!DBGridEh2->SetRows(RegionStore::ReadCities(*DM, currentProvinceID())))
        qWarning() << "cities read:" << DBGridEh2->lastError();
    // The default keepId of -1 skips relocating; after an add or rename the affected city is
    // selected again.
    if (keepId > 0)
        DBGridEh2->LocateID(keepId);
}

void TfrmCustAreaSelect::cmdEnsureClick()
{
    // Without a current city, confirming does nothing and the dialog stays open.
    if (DBGridEh2->currentRow() < 0)
        return;
    m_area = CustAreaText(DBGridEh1->currentValue(QStringLiteral("province")).toString(),
                          DBGridEh2->currentValue(QStringLiteral("city")).toString());
    accept();
}

void TfrmCustAreaSelect::cmdAddClick()
{
    if (DBGridEh1->currentRow() < 0)
        return;
    // Called without an ok flag: a cancel returns an empty text, which the next check treats like
    // an empty name.
    const QString name = QInputDialog::getText(this, QStringLiteral("请输入新的地区名称："),
                                               QStringLiteral("请输入新的地区名称："));
    if (name.isEmpty())
        return;
    const Result<int> id = RegionStore::AddCity(*DM, currentProvinceID(), name);
    if (!id) {
        qWarning() << "city add:" << id.error();
        ShowError(Msg::SaveError, this);
        return;
    }
    // Reloads and selects the new city by the id the store returned.
    LoadCities(*id);
}

void TfrmCustAreaSelect::cmdEditClick()
{
    if (DBGridEh2->currentRow() < 0)
        return;
    const int id = DBGridEh2->currentID();
    const QString current = DBGridEh2->currentValue(QStringLiteral("city")).toString();
    bool ok = false;
    const QString name = QInputDialog::getText(this, QStringLiteral("请输入新的地区名称："),
                                               QStringLiteral("请输入新的地区名称："), QLineEdit::Normal, current, &ok);
    // A cancel or an emptied name leaves the city as it is.
    if (!ok || name.isEmpty())
        return;
    const Status renamed = RegionStore::RenameCity(*DM, id, name);
    if (!renamed) {
        qWarning() << "city rename:" << renamed.error();
        ShowError(Msg::SaveError, this);
    }
    // The reload runs even after a failed rename, so the row shows the name the store actually
    // holds.
    LoadCities(id);
}

void TfrmCustAreaSelect::cmdDeleteClick()
{
    if (DBGridEh2->currentRow() < 0)
        return;
    if (!AskYesNoWarning(QStringLiteral("您确认删除选定地区信息吗？"), this))
        return;
    const Status deleted = RegionStore::DeleteCity(*DM, DBGridEh2->currentID());
    // A failed delete is only logged; the reload shows whether the city is still there.
    if (!deleted)
        qWarning() << "city delete:" << deleted.error();
    LoadCities();
}

QString SelectCustArea(QWidget* parent)
{
    TfrmCustAreaSelect dlg(parent);
    // A read failure returns an empty text before the dialog is shown, the same result as a
    // cancel.
    if (!dlg.ReadyData())
        return {};
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.Area();
}
