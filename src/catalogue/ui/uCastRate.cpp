/*
 * Manages fee bands. A list of lot types on the left picks which type's bands the grid on the
 * right shows, and an editor dialog adds or changes one band. The window's loader reads the bands
 * of m_type through CastRateStore and shows the open upper bound as "∞", so m_type must be set
 * before each Reload. The editor reads a band and gathers its six box texts, lets ParseCastRate
 * check and convert them, and stores the result with CastRateStore::Save. Its "M" button seeds the
 * lower bound from the highest upper bound already stored.
 */
#include "uCastRate.h"

#include "castratestore.h"
#include "datagrid.h"
#include "messages.h"
#include "numberedit.h"
#include "sharedroutines.h"
#include "uDM.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The list as the grid shows it: the open upper bound as "∞".
Result<TRowSet> bandList(int type)
{
    // A read error is passed on unchanged, so the grid's loader sees the failure itself.
    Result<TRowSet> rows = CastRateStore::ReadList(*DM, type);
    if (!rows)
        return rows;
    const int max = rows->fieldIndex(QStringLiteral("MaxMoney"));
    // Rows are taken by reference, so the change is made in place in the returned set. Only cells
    // equal to the unbounded marker change: for example, a band from 500 with no upper bound shows
    // as 500 to ∞.
    for (QVariantList& row : rows->rows)
        if (row.value(max).toLongLong() == CastRateUnbounded)
            row[max] = CastRateInfinity;
    return rows;
}

} // namespace

TfrmCastRate::TfrmCastRate(QWidget* parent) : TListWindow(QStringLiteral("服务费收取比例设定"), ListMode::Manage, parent)
{
    resize(860, 480);
    lstType = new QListWidget(this);
    lstType->setObjectName(QStringLiteral("lstType"));
    lstType->addItems(CastRateTypeNames());
    // The first row is highlighted before the signal is connected, so construction starts no load.
    lstType->setCurrentRow(0);
    connect(lstType, &QListWidget::currentRowChanged, this, [this](int row) {
        // Skips -1 (no row) and the type already loaded. selectType sets m_type before it moves
        // the highlight, so its own signal arrives here with row == m_type and does not reload
        // twice.
        if (row >= 0 && row != m_type)
            selectType(row);
    });

    auto* typeGroup = new QGroupBox(QStringLiteral("服务费类型"), this);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    typeLayout->addWidget(lstType);
    auto* bandGroup = new QGroupBox(QStringLiteral("收费比例阶梯定义"), this);
    auto* bandLayout = new QVBoxLayout(bandGroup);
    // The grid is taken out of the body before it goes into the band group, so it sits in only one
    // layout.
    body()->removeWidget(grid());
    bandLayout->addWidget(grid());
    auto* split = new QHBoxLayout;
    split->addWidget(typeGroup);
    split->addWidget(bandGroup, 1);
    body()->insertLayout(1, split, 1);

    grid()->setColumns({DataGridColumn(QStringLiteral("ID"), QStringLiteral("ID")).hidden(),
                        DataGridColumn(QStringLiteral("MinMoney"), QStringLiteral(">= 金额下限(万元)"), 110),
                        DataGridColumn(QStringLiteral("MaxMoney"), QStringLiteral("< 金额上限(万元)"), 110),
                        DataGridColumn(QStringLiteral("Rate"), QStringLiteral("竞买方收费比例(%)"), 120).format(QStringLiteral("0.00")),
                        DataGridColumn(QStringLiteral("RateZR"), QStringLiteral("委托方收费比例(%)"), 120).format(QStringLiteral("0.00")),
                        DataGridColumn(QStringLiteral("BXCust"), QStringLiteral("保险费比例(%)"), 100).format(QStringLiteral("0.00")),
                        DataGridColumn(QStringLiteral("OtherCust"), QStringLiteral("其他费比例(%)"), 100).format(QStringLiteral("0.00"))});
    // m_type is read at each load, not captured, so the type that is current when Reload runs is
    // the one listed.
    setLoader([this] { return bandList(m_type); });
    // Add and edit always pass market type 0, and add passes id -1 for a new band. EditACastRate
    // reports only success, not the new ID, so the reload is given the row that was current.
    addButton(QStringLiteral("cmdAdd"), QStringLiteral("新增(&A)"), [this] { cmdAddClick(); });
    addButton(QStringLiteral("cmdEdit"), QStringLiteral("修改(&E)"), [this] { cmdEditClick(); });
    addButton(QStringLiteral("cmdDelete"), QStringLiteral("删除(&D)"), [this] { cmdDeleteClick(); });
    addExitButton();
    setEditAction([this] { cmdEditClick(); });
}

void TfrmCastRate::showEvent(QShowEvent* event)
{
    // The first type is selected when the window first shows; coming back to the window later
    // leaves the type the user was working on.
    if (!m_shown) {
        // Set first, so later hide-and-show cycles skip this branch. m_type starts at 0, so the
        // reset only runs when a type was picked before the first show.
        m_shown = true;
        if (m_type != 0)
            selectType(0);
    }
    TListWindow::showEvent(event);
}

void TfrmCastRate::selectType(int type)
{
    // m_type is set before the highlight moves, so the list's handler sees no change. It is also
    // set before Reload, so the loader lists this type.
    m_type = type;
    if (lstType->currentRow() != type)
        lstType->setCurrentRow(type);
    Reload();
}

void TfrmCastRate::cmdAddClick()
{
    if (EditACastRate(m_type, 0, -1, this))
        Reload(grid()->currentID());
}

void TfrmCastRate::cmdEditClick()
{
    const int id = CurrentIdOr(QStringLiteral("没有资料可查看/修改！"));
    // Only a positive ID opens the editor, and after a save the reload is given that same ID.
    if (id > 0 && EditACastRate(m_type, 0, id, this))
        Reload(id);
}

void TfrmCastRate::cmdDeleteClick()
{
    DeleteSteps steps;
    steps.emptyText = QStringLiteral("没有可删除的信息！");
    // The question is the same for every ID, and the store's Delete decides success. failText is
    // the message used when a band cannot be removed.
    steps.question = [](int) { return QStringLiteral("您确认删除选定信息吗？"); };
    steps.remove = [](int id, int) { return CastRateStore::Delete(*DM, id); };
    steps.failText = QStringLiteral("可能该信息已经被使用，不能删除！");
    RunDelete(steps);
}

TfrmCastRateEdit::TfrmCastRateEdit(int resType, int marketType, int id, QWidget* parent)
    : TRecordEditor(id, parent), m_resType(resType), m_marketType(marketType)
{
    setCaptions(QStringLiteral("新增/修改收费比例信息"), QStringLiteral("新增/修改收费比例信息"));
    auto number = [this](const char* name, const QString& mask) {
        auto* e = new NumberEdit(mask, this);
        e->setObjectName(QLatin1String(name));
        // Each number box has this window as its event filter, so clicks in it pass through
        // eventFilter below.
        e->installEventFilter(this);
        return e;
    };
    EditMin = number("EditMin", QStringLiteral("9999999999;1;_"));
    // The upper bound takes ten digits, or the "∞" its button puts in.
    EditMax = new QLineEdit(this);
    EditMax->setObjectName(QStringLiteral("EditMax"));
    // Accepts up to ten digits or spaces, an empty box, or "∞" on its own. For example, "500"
    // passes, while an eleven-digit number and "∞5" do not.
    EditMax->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,10}|∞")), EditMax));
    EditMax->installEventFilter(this);
    EditRate = number("EditRate", QStringLiteral("99.99;1;_"));
    EditRateZR = number("EditRateZR", QStringLiteral("99.99;1;_"));
    EditBXCust = number("EditBXCust", QStringLiteral("99.99;1;_"));
    EditOtherCust = number("EditOtherCust", QStringLiteral("99.99;1;_"));

    auto* cmdGetMax = new QPushButton(QStringLiteral("M"), this);
    cmdGetMax->setObjectName(QStringLiteral("cmdGetMax"));
    cmdGetMax->setToolTip(QStringLiteral("自动获取本类已经有的最大上限"));
    // Not auto-default and not focusable, so these helpers take neither Enter from the form nor a
    // Tab stop.
    cmdGetMax->setAutoDefault(false);
    cmdGetMax->setFocusPolicy(Qt::NoFocus);
    connect(cmdGetMax, &QPushButton::clicked, this, &TfrmCastRateEdit::cmdMaxOfTypeClick);
    auto* cmdInfinity = new QPushButton(CastRateInfinity, this);
    cmdInfinity->setObjectName(QStringLiteral("cmdInfinity"));
    cmdInfinity->setToolTip(QStringLiteral("设置为系统支持最大数值"));
    cmdInfinity->setAutoDefault(false);
    cmdInfinity->setFocusPolicy(Qt::NoFocus);
    connect(cmdInfinity, &QPushButton::clicked, this, [this] { EditMax->setText(CastRateInfinity); });

    auto* g = new QGridLayout;
    auto row = [&](int r, const QString& label, QWidget* box, const QString& unit, QWidget* extra) {
        g->addWidget(new QLabel(label, this), r, 0);
        g->addWidget(box, r, 1);
        g->addWidget(new QLabel(unit, this), r, 2);
        if (extra)
            g->addWidget(extra, r, 3);
    };
    row(0, QStringLiteral("费用下限"), EditMin, QStringLiteral("万元"), cmdGetMax);
    row(1, QStringLiteral("费用上限"), EditMax, QStringLiteral("万元"), cmdInfinity);
    row(2, QStringLiteral("竞买方收费比例"), EditRate, QStringLiteral("%"), nullptr);
    row(3, QStringLiteral("委托方收费比例"), EditRateZR, QStringLiteral("%"), nullptr);
    row(4, QStringLiteral("保险费比例"), EditBXCust, QString(), nullptr);
    row(5, QStringLiteral("其它费比例"), EditOtherCust, QString(), nullptr);
    addConfirmButton(QStringLiteral("cmdOK"), QStringLiteral("确认"));
    addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttonBar());
}

bool TfrmCastRateEdit::ReadyData()
{
    const Result<TCastRateRecord> band = CastRateStore::Read(*DM, recordId());
    if (!band) {
        qWarning() << "fee band read:" << band.error();
        ShowError(Msg::ReadDataError, this);
        return false;
    }
    // A negative ID marks the record as new. Only a stored band (ID above 0) fills the boxes, so a
    // new band starts with them blank.
    setRecord(band->ID, band->ID < 0);
    if (band->ID > 0) {
        EditMin->setText(QString::number(band->MinMoney));
        EditMax->setText(CastRateBoundText(band->MaxMoney));
        EditRate->setValue(band->Rate);
        EditRateZR->setValue(band->RateZR);
        EditBXCust->setValue(band->BXCust);
        EditOtherCust->setValue(band->OtherCust);
    }
    return true;
}

bool TfrmCastRateEdit::SaveData()
{
    // Aggregate initialisation maps by position, so these six texts must stay in the order of
    // TCastRateTexts's members.
    const TCastRateTexts texts{EditMin->text(), EditMax->text(),      EditRate->text(),
                               EditRateZR->text(), EditBXCust->text(), EditOtherCust->text()};
    const Result<TCastRateRecord> band = ParseCastRate(m_resType, m_marketType, recordId(), texts);
    // The parse error text is shown as a warning and nothing is stored. Returning false keeps the
    // dialog open for correction.
    if (!band) {
        ShowWarning(band.error(), this);
        return false;
    }
    const Result<int> id = CastRateStore::Save(*DM, *band);
    if (!id) {
        qWarning() << "fee band save:" << id.error();
        ShowError(Msg::SaveError, this);
        return false;
    }
    // The record now carries the ID the store returned and is marked as not new.
    setRecord(*id, false);
    return true;
}

void TfrmCastRateEdit::cmdMaxOfTypeClick()
{
    const Result<std::optional<qint64>> max = CastRateStore::MaxUpperBound(*DM, m_resType, m_marketType);
    // A failed lookup is only logged, and the lower-bound box keeps its text.
    if (!max) {
        qWarning() << "fee band maximum:" << max.error();
        return;
    }
    if (max->has_value() && **max == CastRateUnbounded) {
        // No lower bound can follow a band without an upper one.
        ShowWarning(QStringLiteral("本类收费比例已经以“∞”作为上限，不能再增加更高的区间！"), this);
        return;
    }
    // With no stored band (an empty optional) the box is cleared. Otherwise the new band starts at
    // the highest upper bound: bands up to 500 give a lower bound of 500. That meets the last band
    // without overlap, since lower bounds are inclusive (">=") and upper bounds exclusive ("<").
    EditMin->setText(max->has_value() ? QString::number(**max) : QString());
}

bool TfrmCastRateEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A click into a box that holds no value yet selects it, so typing replaces it.
    if (event->type() == QEvent::MouseButtonRelease) {
        // Works on any filtered box that is a QLineEdit. Selecting on release, after the press has
        // placed the cursor, lets the selection stay.
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            const QString text = box->text().trimmed();
            // Empty, "∞" and any zero such as "0.00" all count as no value yet.
            if (text.isEmpty() || text == CastRateInfinity || CleanNumText(text).toDouble() == 0)
                box->selectAll();
        }
    }
    return TRecordEditor::eventFilter(watched, event);
}

bool ManageCastRates(QWidget* parent)
{
    TfrmCastRate w(parent);
    // The window lives on the stack while RunList runs it, and RunList's result is not used.
    RunList(w);
    return true;
}

bool EditACastRate(int resType, int marketType, int id, QWidget* parent)
{
    TfrmCastRateEdit dlg(resType, marketType, id, parent);
    return RunEditor(dlg);
}
