#pragma once
// The frame of every record editor: the record's ID (-1 for a new record), the caption that
// tells a new record from an existing one, Enter moving to the next field, the confirm and cancel
// buttons, and the result flag that only a successful save sets.
//
//     class TfrmHPEdit : public TRecordEditor {
//         TfrmHPEdit(int id, QWidget* parent) : TRecordEditor(id, parent)
//         {
//             setCaptions(QStringLiteral("新增竞价牌号信息"), QStringLiteral("查看/修改竞价牌号信息"));
//             ...
//             addConfirmButton(QStringLiteral("cmdOK"), QStringLiteral("确认"));
//             addCancelButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"));
//         }
//         bool ReadyData() override;   // reads through a store; message + false on failure
//         bool SaveData() override;    // checks in their order, then the store; false stays open
//     };
//     bool EditHP(int id, QWidget* parent) { TfrmHPEdit dlg(id, parent); return RunEditor(dlg); }
//
// The editor holds no SQL: ReadyData and SaveData call stores.

#include <QDialog>

class QHBoxLayout;
class QPushButton;

class TRecordEditor : public QDialog {
    Q_OBJECT
public:
    int recordId() const { return m_id; }
    // No stored row was found for the ID (or the ID was -1): the record is added on save.
    bool isNew() const { return m_new; }
    // The user saved (the opener's result).
    bool Saved() const { return m_saved; }

    // Loads the record; on failure it has shown the message and returns false.
    virtual bool ReadyData() = 0;
    // Checks and stores; on a refused or failed save it has shown the message (and put the
    // focus where the fault is) and returns false, and the editor stays open.
    virtual bool SaveData() = 0;

    // The confirm button's action: SaveData, then close with the saved flag.
    void Confirm();

Q_SIGNALS:
    // After every successful save (the editor may stay open, e.g. "保存(不退出)").
    void saved(int id);

protected:
    TRecordEditor(int id, QWidget* parent = nullptr);

    // The caption of a new and of an existing record; applied by setRecord.
    void setCaptions(const QString& newCaption, const QString& editCaption);
    // Called by ReadyData once it knows whether the row exists, and by SaveData after the
    // first save of a new record (which then has its ID).
    void setRecord(int id, bool isNew);

    // Buttons in the bottom bar, right-aligned in the order added.
    QPushButton* addConfirmButton(const QString& objectName, const QString& caption);
    QPushButton* addCancelButton(const QString& objectName, const QString& caption);
    QPushButton* addBarButton(const QString& objectName, const QString& caption);
    // The bar, for a layout of the derived editor to place (added to no layout by itself).
    QHBoxLayout* buttonBar() const { return m_buttonBar; }

    // Marks a save done without closing (for "save and stay" commands).
    void markSaved() { m_saved = true; }

    // The first showing, filled: the editor opens wide enough to show its boxes whole.
    void showEvent(QShowEvent* event) override;

private:
    void applyCaption();

    int m_id;
    bool m_new = true;
    bool m_saved = false;
    bool m_widened = false;
    QString m_newCaption;
    QString m_editCaption;
    QHBoxLayout* m_buttonBar = nullptr;
};

// The opener's part every editor shares: load (a failed load returns false without showing the
// editor), show modally, true only when the user saved.
bool RunEditor(TRecordEditor& editor);
