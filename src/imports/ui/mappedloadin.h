/*
 * Two dialogs that open a workbook, show one of its sheets and import it through column mappings
 * held in TMapGrid widgets. In both, the workbook and the current sheet are held by value in
 * optionals that stay empty until a file is opened, and the open, sheet and import handlers share
 * them. TfrmPPLoadIn is tied to one announcement id and adds a second grid for attributes and
 * three model pickers.
 */
#pragma once
// The mapped import windows: paddle numbers (`TfrmExcelLoadIn`) and the lots of an announcement
// (`TfrmPPLoadIn`).

#include "mappedimport.h"
#include "workbook.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TMapGrid;

class TfrmExcelLoadIn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelLoadIn(QWidget* parent = nullptr);

private:
    void cmdOpenClick();
    void OpenSheet(const QString& name, bool first);
    void cmdImportClick();

    std::optional<TWorkbook> m_book;
    std::optional<TSheet> m_sheet;
    QPushButton* cmdOpen = nullptr;
    QComboBox* cmbTables = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    TMapGrid* grdMap = nullptr;
    QPushButton* cmdMap = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdExit = nullptr;
};

class TfrmPPLoadIn : public QDialog {
    Q_OBJECT
public:
    // The announcement id has no default, unlike the parent of either dialog.
    TfrmPPLoadIn(int pubId, QWidget* parent = nullptr);

private:
    void cmdOpenClick();
    bool OpenSheet(const QString& name, bool first);
    void ProceduceMenu();
    void PickTemplate(int step);
    void Button1Click();

    int m_pubId;
    std::optional<TWorkbook> m_book;
    std::optional<TSheet> m_sheet;
    QString m_folder;
    QStringList m_pictures;
    // One entry for each of the three rows of edtModel and cmdModel, in the order the trailing
    // comment gives; all start at -1.
    int m_models[3] = {-1, -1, -1};   // bidding, deal, no-sale

    QPushButton* cmdOpen = nullptr;
    QComboBox* cmbTables = nullptr;
    QComboBox* cmbResType = nullptr;
    QTableWidget* DBGridEh1 = nullptr;
    TMapGrid* grdFields = nullptr;
    TMapGrid* grdAttrs = nullptr;
    QPushButton* cmdMapField = nullptr;
    QPushButton* cmdMapAttr = nullptr;
    // Three boxes and three buttons, indexed like m_models.
    QLineEdit* edtModel[3] = {};
    QPushButton* cmdModel[3] = {};
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;
};
