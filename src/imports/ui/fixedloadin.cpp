/*
 * A dialog for the three fixed-sheet imports, where the kind given at construction picks, through
 * FixedSheetKind, the caption, the choose-button text, the sheet to read, the read error and the
 * required columns. Choosing a workbook first drops the previous sheet and preview, then opens the
 * workbook and reads the kind's sheet off the UI thread, keeps it in m_sheet and previews it.
 * Import hands m_sheet to the FixedImport routine of the kind, then writes and opens the log.
 */
#include "fixedloadin.h"

#include "apppaths.h"
#include "importwidgets.h"
#include "importwindows.h"
#include "messages.h"
#include "notifier.h"
#include "uDM.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtDebug>

TfrmFixedLoadIn::TfrmFixedLoadIn(TFixedImport kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    const TFixedSheetKind& k = FixedSheetKind(kind);
    setWindowTitle(k.windowCaption);
    DBGridEh1 = new QTableWidget(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Button6 = new QPushButton(k.chooseButton, this);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button1 = new QPushButton(QStringLiteral("导入(&L)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("退出(&X)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // In a QDialog a push button becomes the default when it has focus; with this off, Enter in
    // the grid does not press whichever button last had focus, such as import.
    for (QPushButton* b : {Button6, Button1, Button3})
        b->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Button6);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button3);
    auto* v = new QVBoxLayout(this);
    v->addWidget(DBGridEh1, 1);
    v->addLayout(bottom);
    resize(800, 500);

    connect(Button6, &QPushButton::clicked, this, &TfrmFixedLoadIn::Button6Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmFixedLoadIn::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFixedLoadIn::Button6Click()
{
    const QString file = ImportWindowHooks::ChooseWorkbook(this, AppFile(QStringLiteral("BasicExcel")));
    if (file.isEmpty())
        return;
    // Clearing before the open means a failed open or read leaves no sheet, so import warns
    // instead of importing the previous workbook's sheet.
    m_sheet.reset();
    DBGridEh1->clear();
    DBGridEh1->setRowCount(0);
    DBGridEh1->setColumnCount(0);
    const Result<TWorkbook> book = OpenWorkbookAside(file, this);
    if (!book) {
        qWarning() << "workbook not read" << file << book.error();
        ShowWarning(WorkbookRefusal(book.error()), this);
        return;
    }
    const TFixedSheetKind& k = FixedSheetKind(m_kind);
    // The sheet name comes from the kind; Sheet also finds it when the name ends in "$" and the
    // sheet is named without it.
    const Result<TSheet> sheet = ReadSheetAside(*book, k.sheet, this);
    if (!sheet) {
        // The kind's read error, with the reader's reason on the line below.
        ShowWarning(k.readError + QLatin1Char('\r') + sheet.error(), this);
        return;
    }
    m_sheet = *sheet;
    ShowSheet(DBGridEh1, *m_sheet);
}

void TfrmFixedLoadIn::Button1Click()
{
    const TFixedSheetKind& k = FixedSheetKind(m_kind);
    // Before any sheet is read, the warning is the one for a missing column, naming the kind's
    // first required column.
    if (!m_sheet) {
        ShowWarning(ImportMsg::MissingColumn(k.required.first()), this);
        return;
    }
    TImportLog log;
    // A placeholder so the Result exists before the switch, which replaces it for each of the
    // three kinds.
    Result<TImportOutcome> done = TImportOutcome{};
    switch (m_kind) {
    case TFixedImport::Consignors:
        done = FixedImport::ImportParties(*DM, *m_sheet, TPartyType::Consignor, log);
        break;
    case TFixedImport::Bidders:
        done = FixedImport::ImportParties(*DM, *m_sheet, TPartyType::Bidder, log);
        break;
    case TFixedImport::Registrations:
        // Now is the dialog's replaceable clock, so new registrations are numbered by the time a
        // test sets.
        done = FixedImport::ImportRegistrations(*DM, *m_sheet, Now(), log);
        break;
    }
    if (!done) {
        ShowWarning(done.error(), this);
        return;
    }
    // The log is written and opened before the stopped check, so a stopped import still shows what
    // was logged; FinishLog's false is not acted on here.
    FinishLog(log, this);
    if (done->stopped)
        return;
    ShowInfo(ImportMsg::Done, this);
    // Only registrations notify listeners and close the window; consignors and bidders leave it
    // open for another workbook.
    if (m_kind == TFixedImport::Registrations) {
        Notifier().RegistrationsChanged();
        accept();
    }
}

namespace {
// The dialog lives on the stack and is destroyed when exec returns; the result is always true,
// whatever the user did.
bool RunFixed(TFixedImport kind, QWidget* parent)
{
    TfrmFixedLoadIn window(kind, parent);
    window.exec();
    return true;
}
} // namespace

bool ShowWTRLoadIn(QWidget* parent) { return RunFixed(TFixedImport::Consignors, parent); }
bool ShowJMRLoadIn(QWidget* parent) { return RunFixed(TFixedImport::Bidders, parent); }
bool ShowRegisterLoadIn(QWidget* parent) { return RunFixed(TFixedImport::Registrations, parent); }
