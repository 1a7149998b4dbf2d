/*
 * The two mapped import dialogs, each holding the open workbook in m_book and the read sheet in
 * m_sheet. Paddles: choosing a workbook lists its sheets, reads the first, previews it and fills
 * the mapping grid from PaddleMapRows matched by AutoMap; the pop-up changes a row's column and
 * import runs PaddleImport with the grid's rows. Lots belong to one announcement: the workbook's
 * folder and its picture names are kept too, ProceduceMenu rebuilds the field and attribute grids
 * whenever the sheet or lot type changes, three screen templates are picked, and import builds
 * TLotImportSettings, checks them and runs with a cancellable progress dialog.
 */
#include "mappedloadin.h"

#include "apppaths.h"
#include "importwidgets.h"
#include "importwindows.h"
#include "lotstore.h"
#include "messages.h"
#include "notifier.h"
#include "screentemplatewindows.h"
#include "taborder.h"
#include "uDM.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Each button gets the object name tests find it by, and autoDefault off so Enter does not press
// the focused button.
QPushButton* Button(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Opens the chosen workbook; a message and nullopt when it cannot be read.
std::optional<TWorkbook> OpenWorkbook(const QString& file, QWidget* parent)
{
    // A failed read is logged and shown here, so callers only test for nullopt.
    const Result<TWorkbook> book = OpenWorkbookAside(file, parent);
    if (!book) {
        qWarning() << "workbook not read" << file << book.error();
        ShowWarning(WorkbookRefusal(book.error()), parent);
        return std::nullopt;
    }
    return *book;
}

void ShowMapPopup(TMapGrid* grid, QPushButton* button)
{
    // The pop-up opens at the button's lower left corner, just below it.
    grid->popup()->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// A double click on a read-only box runs `action`.
class TDoubleClickFilter : public QObject {
public:
    TDoubleClickFilter(QObject* parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true consumes the double click so the line edit does not also handle it; every
        // other event passes on.
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// ---- Paddles -----------------------------------------------------------------------------------

TfrmExcelLoadIn::TfrmExcelLoadIn(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Excel数据导入工具"));
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget(tabs);
    tabs->addTab(page, QStringLiteral("请选择用于导入的Excel文件"));
    cmdOpen = Button(page, "cmdOpen", QStringLiteral("选择来源Excel数据"));
    cmbTables = new QComboBox(page);
    cmbTables->setObjectName(QStringLiteral("cmbTables"));
    // Disabled until a workbook is opened and its sheet names are listed.
    cmbTables->setEnabled(false);
    DBGridEh1 = new QTableWidget(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    grdMap = new TMapGrid(page);
    grdMap->setObjectName(QStringLiteral("grdMap"));
    cmdMap = Button(page, "cmdMap", QStringLiteral("对应设定"));
    cmdImport = Button(this, "cmdImport", QStringLiteral("导入数据"));
    // Enabled only once the first sheet of an opened workbook is read and mapped.
    cmdImport->setEnabled(false);
    cmdExit = Button(this, "cmdExit", QStringLiteral("退出(&X)"));

    auto* top = new QHBoxLayout;
    top->addWidget(cmdOpen);
    top->addWidget(new QLabel(QStringLiteral("Excel文件所包含表名称"), page));
    top->addWidget(cmbTables, 1);
    auto* mapBar = new QHBoxLayout;
    mapBar->addStretch(1);
    mapBar->addWidget(cmdMap);
    auto* pv = new QVBoxLayout(page);
    pv->addLayout(top);
    pv->addWidget(DBGridEh1, 2);
    pv->addWidget(grdMap, 1);
    pv->addLayout(mapBar);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdImport);
    bottom->addWidget(cmdExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabs, 1);
    v->addLayout(bottom);
    resize(760, 560);

    connect(cmdOpen, &QPushButton::clicked, this, &TfrmExcelLoadIn::cmdOpenClick);
    // activated fires only on the user's choice, not on clear or addItems; a later sheet is read
    // with first false, so the preview and pop-up change but the mapping rows keep their columns
    // and import is not re-enabled.
    connect(cmbTables, &QComboBox::activated, this, [this] { OpenSheet(cmbTables->currentText(), false); });
    connect(cmdMap, &QPushButton::clicked, this, [this] {
        if (!m_sheet) {
            ShowWarning(ImportMsg::MapNeedsWorkbook, this);
            return;
        }
        ShowMapPopup(grdMap, cmdMap);
    });
    connect(cmdImport, &QPushButton::clicked, this, &TfrmExcelLoadIn::cmdImportClick);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmExcelLoadIn::cmdOpenClick()
{
    const QString file = ImportWindowHooks::ChooseWorkbook(this, AppFile(QString()));
    if (file.isEmpty())
        return;
    // m_book is replaced even when the open fails, so a bad file drops the previous workbook; the
    // sheet, the list and import are reset in every case.
    m_book = OpenWorkbook(file, this);
    m_sheet.reset();
    cmbTables->clear();
    cmdImport->setEnabled(false);
    if (!m_book)
        return;
    cmbTables->addItems(m_book->SheetNames());
    cmbTables->setEnabled(true);
    // The first sheet is read with first true, which builds and auto-maps the rows; if that read
    // fails import stays disabled.
    OpenSheet(cmbTables->itemText(0), true);
}

void TfrmExcelLoadIn::OpenSheet(const QString& name, bool first)
{
    // Without a workbook the read fails with an empty reason.
    const Result<TSheet> sheet = m_book ? ReadSheetAside(*m_book, name, this) : Result<TSheet>(Fail(QString()));
    if (!sheet) {
        ShowWarning(ImportMsg::SheetReadError + sheet.error(), this);
        return;
    }
    m_sheet = *sheet;
    // Preview columns are fitted to their contents and cut at 100 pixels.
    ShowSheet(DBGridEh1, *m_sheet, 100);
    grdMap->SetSheetColumns(m_sheet->columns);
    if (first) {
        QList<TMapRow> rows = PaddleMapRows();
        AutoMap(rows, *m_sheet);
        grdMap->SetRows(rows);
        cmdImport->setEnabled(true);
    }
}

void TfrmExcelLoadIn::cmdImportClick()
{
    if (!m_sheet)
        return;
    TImportLog log;
    // The mapping as the grid holds it, with any changes made through the pop-up.
    const Result<int> stored = PaddleImport::Run(*DM, *m_sheet, grdMap->Rows(), log);
    if (!stored) {
        ShowWarning(stored.error(), this);
        return;
    }
    FinishLog(log, this);
    ShowInfo(ImportMsg::PaddlesDone, this);
    // Disabled after a successful import so the same sheet is not imported twice; only opening a
    // workbook enables it again.
    cmdImport->setEnabled(false);
}

// Always true, whatever the user did in the dialog.
bool ShowExcelLoadIn(QWidget* parent)
{
    TfrmExcelLoadIn window(parent);
    window.exec();
    return true;
}

// ---- Lots --------------------------------------------------------------------------------------

TfrmPPLoadIn::TfrmPPLoadIn(int pubId, QWidget* parent) : QDialog(parent), m_pubId(pubId)
{
    setWindowTitle(QStringLiteral("拍品导入"));
    cmdOpen = Button(this, "cmdOpen", QStringLiteral("选择拍品数据表"));
    cmbTables = new QComboBox(this);
    cmbTables->setObjectName(QStringLiteral("cmbTables"));
    cmbTables->setEnabled(false);
    cmbResType = new QComboBox(this);
    cmbResType->setObjectName(QStringLiteral("cmbResType"));
    cmbResType->addItems(LotTypeNames());
    // Starts on the type at index 5 of LotTypeNames; the index itself is what ProceduceMenu and
    // the settings pass on as the lot type.
    cmbResType->setCurrentIndex(5);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    grdFields = new TMapGrid(this);
    grdFields->setObjectName(QStringLiteral("grdFields"));
    // The field grid shows its rows, unmapped, before any workbook is open.
    grdFields->SetRows(LotMapRows());
    grdAttrs = new TMapGrid(this);
    grdAttrs->setObjectName(QStringLiteral("grdAttrs"));
    cmdMapField = Button(this, "cmdMapField", QStringLiteral("对应设定"));
    cmdMapAttr = Button(this, "cmdMapAttr", QStringLiteral("对应设定"));
    const char* editNames[3] = {"edtJJModel", "edtCJModel", "edtLPModel"};
    const char* buttonNames[3] = {"cmdJJModel", "cmdCJModel", "cmdLPModel"};
    // The step passed to the template picker for each slot; PickTemplate turns 5, 7 and 6 back
    // into slots 0, 1 and 2, the order of the edits.
    const int steps[3] = {5, 7, 6};
    for (int i = 0; i < 3; ++i) {
        edtModel[i] = new QLineEdit(this);
        edtModel[i]->setObjectName(QLatin1String(editNames[i]));
        edtModel[i]->setReadOnly(true);
        // The filter is parented to its edit and deleted with it; a double click on the edit and
        // its "..." button pick the same template.
        edtModel[i]->installEventFilter(new TDoubleClickFilter(edtModel[i], [this, i, steps] { PickTemplate(steps[i]); }));
        cmdModel[i] = Button(this, buttonNames[i], QStringLiteral("..."));
        connect(cmdModel[i], &QPushButton::clicked, this, [this, i, steps] { PickTemplate(steps[i]); });
    }
    Button1 = Button(this, "Button1", QStringLiteral("导入(&L)"));
    Button3 = Button(this, "Button3", QStringLiteral("退出(&X)"));

    auto* steps1 = new QHBoxLayout;
    steps1->addWidget(new QLabel(QStringLiteral("(1)"), this));
    steps1->addWidget(cmdOpen);
    steps1->addWidget(new QLabel(QStringLiteral("(2) Excel文件所包含表名称"), this));
    steps1->addWidget(cmbTables, 1);
    steps1->addWidget(new QLabel(QStringLiteral("(3) 拍品类型"), this));
    steps1->addWidget(cmbResType);
    auto* fieldBox = new QGroupBox(QStringLiteral("(4) 拍品关键数据列对应关系设定"), this);
    auto* fv = new QVBoxLayout(fieldBox);
    fv->addWidget(grdFields);
    fv->addWidget(cmdMapField, 0, Qt::AlignRight);
    auto* attrBox = new QGroupBox(QStringLiteral("(5) 按拍品类型扩展数据列对应关系设定"), this);
    auto* av = new QVBoxLayout(attrBox);
    av->addWidget(grdAttrs);
    av->addWidget(cmdMapAttr, 0, Qt::AlignRight);
    auto* maps = new QHBoxLayout;
    maps->addWidget(fieldBox, 1);
    maps->addWidget(attrBox, 1);
    auto* modelBox = new QGroupBox(QStringLiteral("(6) 竞价显示模板"), this);
    auto* mg = new QGridLayout(modelBox);
    const QString modelCaptions[3] = {QStringLiteral("竞价模板"), QStringLiteral("成交模板"), QStringLiteral("流拍模板")};
    for (int i = 0; i < 3; ++i) {
        mg->addWidget(new QLabel(modelCaptions[i], modelBox), 0, i * 3);
        mg->addWidget(edtModel[i], 0, i * 3 + 1);
        mg->addWidget(cmdModel[i], 0, i * 3 + 2);
    }
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(modelBox, 1);
    bottom->addWidget(new QLabel(QStringLiteral("(7)"), this));
    bottom->addWidget(Button1);
    bottom->addWidget(Button3);
    auto* v = new QVBoxLayout(this);
    v->addLayout(steps1);
    v->addWidget(DBGridEh1, 2);
    v->addLayout(maps, 2);
    v->addLayout(bottom);
    resize(960, 680);
    // Each mapping grid is followed by its own "对应设定".
    TabOrderFollowsLayout(this);

    connect(cmdOpen, &QPushButton::clicked, this, &TfrmPPLoadIn::cmdOpenClick);
    connect(cmbTables, &QComboBox::activated, this, [this] {
        // The grids are rebuilt only when the chosen sheet was read; after a failure the previous
        // sheet and grids stay.
        if (OpenSheet(cmbTables->currentText(), false))
            ProceduceMenu();
    });
    connect(cmbResType, &QComboBox::activated, this, [this] { ProceduceMenu(); });
    // Each button opens the pop-up of the grid beside it, and only once a sheet is read.
    for (auto [grid, button] : {std::pair{grdFields, cmdMapField}, std::pair{grdAttrs, cmdMapAttr}})
        connect(button, &QPushButton::clicked, this, [this, grid, button] {
            if (!m_sheet) {
                ShowWarning(ImportMsg::MapNeedsWorkbook, this);
                return;
            }
            ShowMapPopup(grid, button);
        });
    connect(Button1, &QPushButton::clicked, this, &TfrmPPLoadIn::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPPLoadIn::cmdOpenClick()
{
    const QString file = ImportWindowHooks::ChooseWorkbook(this, AppFile(QStringLiteral("BasicExcel")));
    if (file.isEmpty())
        return;
    // A failed open drops the workbook and sheet but leaves m_folder and m_pictures from the last
    // good one.
    m_book = OpenWorkbook(file, this);
    m_sheet.reset();
    cmbTables->clear();
    if (!m_book)
        return;
    cmbTables->addItems(m_book->SheetNames());
    cmbTables->setEnabled(true);
    m_folder = QFileInfo(file).absolutePath();
    // Picture names are gathered once per workbook, from the folder the workbook is in.
    m_pictures = LotImport::PictureNames(m_folder);
    if (OpenSheet(cmbTables->itemText(0), true))
        ProceduceMenu();
}

bool TfrmPPLoadIn::OpenSheet(const QString& name, bool first)
{
    const Result<TSheet> sheet = m_book ? ReadSheetAside(*m_book, name, this) : Result<TSheet>(Fail(QString()));
    if (!sheet) {
        // The first read of a workbook reports the lot read error, later sheet choices the general
        // one.
        ShowWarning((first ? ImportMsg::LotReadError : ImportMsg::SheetReadError) + sheet.error(), this);
        return false;
    }
    m_sheet = *sheet;
    ShowSheet(DBGridEh1, *m_sheet);
    return true;
}

// Both grids follow the sheet and the lot type every time: a type without attribute lines gets
// an empty attribute grid rather than the previous type's rows, and the fields are still mapped
// by caption.
void TfrmPPLoadIn::ProceduceMenu()
{
    // Without a sheet the grids are left as they are.
    if (!m_sheet)
        return;
    QList<TMapRow> fields = LotMapRows();
    AutoMap(fields, *m_sheet);
    grdFields->SetRows(fields);
    grdFields->SetSheetColumns(m_sheet->columns);
    // The lot type's index selects the attribute rows; these depend on the type and the database,
    // the field rows only on the sheet.
    Result<QList<TMapRow>> attrs = LotImport::AttributeRows(*DM, cmbResType->currentIndex());
    if (!attrs) {
        qWarning() << "attribute template not read" << attrs.error();
        ShowError(Msg::ReadDbError, this);
        // After a failed read the attribute grid is emptied rather than keeping the previous
        // type's rows.
        attrs = QList<TMapRow>{};
    }
    AutoMap(*attrs, *m_sheet);
    grdAttrs->SetRows(*attrs);
    grdAttrs->SetSheetColumns(m_sheet->columns);
}

void TfrmPPLoadIn::PickTemplate(int step)
{
    // Step 5 is slot 0, step 7 slot 1, and any other step slot 2.
    const int slot = step == 5 ? 0 : step == 7 ? 1 : 2;
    // The picker starts from the slot's current id; only when it returns true are the id and name
    // it leaves kept.
    int id = m_models[slot];
    QString name;
    if (!PickScreenTemplateOfType(step, id, name, this))
        return;
    m_models[slot] = id;
    edtModel[slot]->setText(name);
}

void TfrmPPLoadIn::Button1Click()
{
    TLotImportSettings settings;
    settings.pubId = m_pubId;
    settings.resType = cmbResType->currentIndex();
    settings.biddingModel = m_models[0];
    settings.dealModel = m_models[1];
    settings.noSaleModel = m_models[2];
    settings.fields = grdFields->Rows();
    settings.attributes = grdAttrs->Rows();
    settings.pictureFolder = m_folder;
    settings.pictures = m_pictures;
    // Check is told whether a sheet is read; any non-empty answer is the message shown, and the
    // import does not start.
    const QString check = LotImport::Check(m_sheet.has_value(), settings);
    if (!check.isEmpty()) {
        ShowWarning(check, this);
        return;
    }
    TImportLog log;
    // Pictures are copied row by row; the window repaints and "取消" ends the import after the
    // row in hand, the rows before it staying imported.
    QProgressDialog progress(QStringLiteral("正在导入拍品……"), QStringLiteral("取消"), 0, int(m_sheet->rows.size()), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.show();
    bool cancelled = false;
    const Status done = LotImport::Run(*DM, *m_sheet, settings, log, nullptr, [&](int row, int) {
        // setValue only on a new row; processEvents repaints and lets a click on "取消" be seen, and
        // returning false tells Run to stop.
        if (progress.value() != row)
            progress.setValue(row);
        QCoreApplication::processEvents();
        cancelled = progress.wasCanceled();
        return !cancelled;
    });
    // Closed by hand because autoClose is off.
    progress.close();
    // Rows imported before a failure or a cancel stay: the pages that list the lots read them
    // again whatever the end.
    Notifier().LotsChanged(m_pubId);
    if (!done) {
        qWarning() << "lot import" << done.error();
        ShowError(done.error(), this);
        return;
    }
    // The log is shown after a cancel too; the done message only when every row was gone through.
    FinishLog(log, this);
    if (!cancelled)
        ShowInfo(ImportMsg::Done, this);
}

// Always true, whatever the user did in the dialog.
bool ShowPPLoadIn(int pubId, QWidget* parent)
{
    TfrmPPLoadIn window(pubId, parent);
    window.exec();
    return true;
}
