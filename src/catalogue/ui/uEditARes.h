#pragma once
// The lot editor "新增/修改拍品信息": the lot's fields in its display unit, its consignor and
// screen templates, its picture attachments and its extra attributes (the grid "扩展指标参数"
// with an editor laid over the value cell of the current row).

#include "attachmentstore.h"
#include "lotstore.h"
#include "recordeditor.h"

#include <QDateTime>
#include <QHash>
#include <functional>

class DataGrid;
class NumberEdit;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

class TfrmEditARes : public TRecordEditor {
    Q_OBJECT
public:
    // `viewOnly`: the lot is shown without the means to change it.
    TfrmEditARes(int id, int pubId, const QString& pubCode, bool viewOnly = false, QWidget* parent = nullptr);
    ~TfrmEditARes() override;

    // Loads the lot, its attachments and attributes; "读取数据库发生错误！" and false on failure.
    bool ReadyData() override;
    // The attribute check and the save checks, then the lot with its attachments and attributes
    // in one transaction; false (with its message) when nothing was stored.
    bool SaveData() override;

    void cmdAddFJClick();     // "新增(&A)"
    void cmdAddFJDocClick();  // "新增文档"
    void cmdEditFJClick();    // "修改(&E)" or a double click on the attachment list
    void cmdDelFJClick();     // "删除(&D)"
    void Button1Click();      // "选择扩展指标模板"
    void GridClick();         // opens the editor of the current attribute row
    void sbProvClick();
    void sbModelClick(int modelType);

    int ResID() const { return m_id; }
    const QList<TResFJRow>& dsFJ() const { return m_fj; }
    const QList<TResParaRow>& Paras() const { return m_paras; }
    QStringList ListFJAdded() const { return m_files.Added(); }
    QStringList ListFJDeleted() const { return m_files.Deleted(); }

    // Seams: the pickers and the picture dialog (tests answer without a dialog).
    std::function<bool(int& id, QString& name, QWidget*)> ChooseProvider;
    std::function<bool(int modelType, int& id, QString& name, QWidget*)> ChooseFaceModel;
    std::function<bool(int resType, int& exdParaId, QWidget*)> ChooseExdPara;
    std::function<bool(int id, QString& fjName, QString& fileName, bool& asMainMap, TAttachmentStore& files,
                       QWidget* parent, bool readOnly)>
        EditPicture;
    std::function<bool(int id, QString& fjName, QString& fileName, TAttachmentStore& files, QWidget* parent)>
        EditDocument;

    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TCellEditor { None, Number, Text, Choice, Date };

    void BuildControls();
    TLotRecord FromControls() const;
    void ShowAmounts(const TLotRecord& lot);
    void ShowAttachments();
    void ShowParas();
    void ShowParaValue(int row);
    void HideEditors();
    void CommitEditor();
    bool MoveToNextRow();
    void FocusField(TLotField field);
    void EditAttachment(int row);

    QLineEdit* EditPubCode = nullptr;
    QLineEdit* EditPMSort = nullptr;
    QLineEdit* EditResCode = nullptr;
    QLineEdit* EditResName = nullptr;
    QLineEdit* cmbProv = nullptr;
    QToolButton* sbProv = nullptr;
    QComboBox* cmbResType = nullptr;
    QComboBox* cmbPriceStyle = nullptr;
    NumberEdit* EditQty = nullptr;
    QComboBox* cmbUnit = nullptr;
    QComboBox* cmbMoneyUnit = nullptr;
    NumberEdit* EditMoneyStart = nullptr;
    NumberEdit* EditMoneyStep = nullptr;
    NumberEdit* EditErnMoney = nullptr;
    NumberEdit* EditMoneyLimit = nullptr;
    NumberEdit* EditServerCust = nullptr;
    QLineEdit* EditJJModelName = nullptr;
    QLineEdit* EditCJModelName = nullptr;
    QLineEdit* EditLPModelName = nullptr;
    QToolButton* sbJJ = nullptr;
    QToolButton* sbCJ = nullptr;
    QToolButton* sbLP = nullptr;
    DataGrid* gridFJ = nullptr;
    QPushButton* cmdAddFJ = nullptr;
    QPushButton* cmdAddFJDoc = nullptr;
    QPushButton* cmdEditFJ = nullptr;
    QPushButton* cmdDelFJ = nullptr;
    QTableWidget* Grid = nullptr;
    NumberEdit* EditCell = nullptr;
    QComboBox* cmbCell = nullptr;
    QDateTimeEdit* dtDate = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

    int m_id;
    int m_pubId;
    QString m_pubCode;
    bool m_viewOnly;
    TLotRecord m_loaded;             // the lot as read, amounts as stored
    QHash<int, QString> m_shown;     // the text each amount box showed after loading
    int m_provId = -1;
    int m_jjId = -1, m_cjId = -1, m_lpId = -1;
    QList<TResFJRow> m_fj;
    QList<int> m_deletedFJ;
    QList<TResParaRow> m_paras;
    TCellEditor m_editor = TCellEditor::None;
    int m_editRow = -1;
    bool m_committing = false;
    bool m_datePicked = false;       // a date was picked or confirmed since the picker was put on its cell
    TAttachmentStore m_files;
};

// Opens the editor for lot `ID` (-1: a new lot) of announcement `PubID`; true when saved.
bool EditARes(int ID, int PubID, const QString& PubCode, QWidget* parent = nullptr);
// The same window for looking at a lot; always false.
bool ViewARes(int ID, int PubID, const QString& PubCode, QWidget* parent = nullptr);
