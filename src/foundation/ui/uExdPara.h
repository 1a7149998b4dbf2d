#pragma once
// Templates of extra lot attributes: the window "拍品扩展参数指标管理" (templates left, the lines
// of the current template right) in management and two pick modes, and the two small editors of
// a template and of a line.

#include "listwindow.h"
#include "recordeditor.h"

#include <QString>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

enum class TExdParaMode {
    Manage,
    PickType,       // one template of a lot type; returns its ID
    PickProperty    // one line of any template; returns its attribute name
};

class TfrmExdPara : public TListWindow {
    Q_OBJECT
public:
    // `lotType` filters the templates in PickType mode only.
    TfrmExdPara(TExdParaMode mode, int lotType = -1, QWidget* parent = nullptr);

    // Lists the templates (of the lot type in PickType mode); false after its message.
    bool ReadyData();
    // Lists the lines of template `id` and names the right group after it.
    bool ReadyDetail(int id);

    TExdParaMode exdMode() const { return m_exdMode; }
    // PickProperty: the chosen line's attribute name.
    bool LineChosen() const { return m_lineChosen; }
    QString ChosenPropertyName() const { return m_chosenName; }

    void cmdAddTypeClick();       // "添加分类"
    void cmdEditTypeClick();      // "修改分类"
    void cmdDelTypeClick();       // "删除分类"
    void cmdAddDetailClick();     // "添加指标"
    void cmdEditDetailClick();    // "修改指标"
    void cmdDelDetailClick();     // "删除指标"
    void cmdSelectDetailClick();  // the line "选中(&S)"
    void MoveUpClick();           // "向上移动"
    void MoveDownClick();         // "向下移动"

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TemplateRowChanged();
    void MoveDetail(int direction);
    int CurrentTemplateId() const;
    void ShowDetailMenu(const QPoint& pos);

    TExdParaMode m_exdMode;
    int m_lotType;
    DataGrid* DBGridEh2 = nullptr;
    QGroupBox* GroupDetail = nullptr;
    QMenu* PopDetail = nullptr;
    QAction* mnuUp = nullptr;
    QAction* mnuDown = nullptr;
    QTimer* TimerAutoPick = nullptr;
    bool m_autoPickTried = false;
    bool m_lineChosen = false;
    QString m_chosenName;
};

// "新增/修改扩展参数分类": one template.
class TfrmExdParaTypeEdit : public TRecordEditor {
    Q_OBJECT
public:
    explicit TfrmExdParaTypeEdit(int id, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

private:
    QComboBox* cmbResType = nullptr;
    QLineEdit* EditTitle = nullptr;
};

// "新增/修改扩展参数指标": one line of a template.
class TfrmExdParaPropertyEdit : public TRecordEditor {
    Q_OBJECT
public:
    TfrmExdParaPropertyEdit(int templateId, int lineId, QWidget* parent = nullptr);
    bool ReadyData() override;
    bool SaveData() override;

private:
    int m_templateId;
    int m_sortIdx = 0;
    QLineEdit* EditFieldName = nullptr;
    QComboBox* cmbFieldType = nullptr;
    QComboBox* EditFormatStr = nullptr;
    QComboBox* cmbUnit = nullptr;
    QLineEdit* EditDefaultSelect = nullptr;
    QComboBox* cmbHisSelect = nullptr;
    QLineEdit* EditCalcStr = nullptr;
    QComboBox* cmbNoNull = nullptr;
};

// The window in management mode; true when the list could be loaded.
bool ManageExdPara(QWidget* parent = nullptr);
// Picks a template of lot type `lotType`; true with its ID when the user chose one. A list of
// exactly one template picks it by itself half a second after the window opens.
bool SelectExdParaType(int lotType, int& templateId, QWidget* parent = nullptr);
// Picks a line of any template; true with its attribute name when the user chose one.
bool SelectExdParaProperty(QString& propertyName, QWidget* parent = nullptr);
// The editors; true when saved. -1 for a new template or line.
bool EditExdParaType(int id, QWidget* parent = nullptr);
bool EditExdParaProperty(int templateId, int lineId, QWidget* parent = nullptr);

// The units offered by the attribute and calculated-value editors.
const QStringList& AttributeUnitChoices();
