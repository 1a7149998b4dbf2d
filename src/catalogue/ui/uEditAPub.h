#pragma once
// The announcement editor "新增/修改公告（批次）信息": number, texts, sale date and venue, one
// attachment file in DB/PubFJ/, and the screen templates enabled for the announcement.

#include "attachmentstore.h"
#include "pubstore.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DataGrid;

class TfrmEditAPub : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditAPub(int id, QWidget* parent = nullptr);
    ~TfrmEditAPub() override;

    // Loads the announcement, its templates and the venue history; shows "读取数据库发生错误！"
    // and returns false when any of them cannot be read.
    bool ReadyData();
    // Checks the input and stores the announcement with its templates in one transaction;
    // false (with its message) when nothing was stored.
    bool SaveData();

    void cmdSaveClick();
    void cmdCancelClick();
    void sbFJClick();          // "重新选择" or a double click on the attachment box
    void cmdViewFJClick();     // "查看"
    void cmdSelectModelClick();// "重选数据模板"
    void cmdImportModelClick();// "从历史批次导入"

    bool Saved() const { return m_saved; }
    int PubID() const { return m_id; }
    const QList<TPubModelRow>& dsModel() const { return m_models; }

    // Seams: the file chooser and the announcement picker (tests answer without a dialog).
    std::function<QString(QWidget*)> ChooseFile;
    std::function<bool(int&, QString&, QString&, QWidget*)> ChoosePub;

    // Full paths: files copied into DB/PubFJ/ while the editor is open, and files to delete
    // once the save has committed.
    QStringList ListFJAdded() const { return m_files.Added(); }
    QStringList ListFJDeleted() const { return m_files.Deleted(); }

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The first showing, filled: the editor opens wide enough to show its names whole.
    void showEvent(QShowEvent* event) override;

private:
    // The announcement as the controls hold it.
    TPubRecord FromControls() const;
    void ShowModels();

    QLineEdit* EditPubCode = nullptr;
    QLineEdit* EditPubTitle = nullptr;
    QLineEdit* EditPMHName = nullptr;
    QDateTimeEdit* dtSaleDate = nullptr;
    QComboBox* cmdSaleAddress = nullptr;
    QPlainTextEdit* EditPubContent = nullptr;
    QLineEdit* EditFJ = nullptr;
    QPushButton* sbFJ = nullptr;
    QPushButton* cmdViewFJ = nullptr;
    DataGrid* gridModel = nullptr;
    QPushButton* cmdSelectModel = nullptr;   // "重选数据模板"
    QPushButton* cmdImportModel = nullptr;   // "从历史批次导入"
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    int m_id;
    bool m_saved = false;
    bool m_widened = false;
    QList<TPubModelRow> m_models;
    QList<int> m_deletedModelIds;
    TAttachmentStore m_files;
};

// Opens the editor for announcement `ID` (-1: a new one); true when the user saved, with the
// saved announcement's ID in `savedId` when given.
bool EditAPub(int ID, QWidget* parent = nullptr, int* savedId = nullptr);
