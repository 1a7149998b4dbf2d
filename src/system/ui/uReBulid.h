#pragma once
// "系统重建": empties the business data, and on request the basic data, then ends the program.

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

class TfrmReBulid : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReBulid(QWidget* parent = nullptr);

    // "系统重建": checks, warns, rebuilds and ends the program. A failed rebuild changes nothing,
    // says so and stays open.
    void cmdSHClick();

private:
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* cmkYW = nullptr;   // "清除业务数据"
    QCheckBox* chkJB = nullptr;   // "清除基本信息"
    QPushButton* cmdSH = nullptr;
    QPushButton* cmdClose = nullptr;
};

// Shows the rebuild window modally; the caller has checked the administrator password.
bool RebuildSystem(QWidget* parent = nullptr);

inline const QString MsgRebuildDone = QStringLiteral("系统重建完成！系统将退出，请人工重新启动本系统。");
inline const QString MsgRebuildFailed = QStringLiteral("系统重建发生错误，数据没有改变！");
