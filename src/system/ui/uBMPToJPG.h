#pragma once
// Batch conversion of a folder's BMP pictures to JPEG files beside them.

#include <QDialog>

class QLineEdit;
class QListWidget;

inline const QString MsgBmpConvertDone = QStringLiteral("批量转换结束！");

class TfrmBMPToJPG : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBMPToJPG(QWidget* parent = nullptr);

    void Button1Click();   // "选择目录"
    void Button2Click();   // "开始转换(&S)"

private:
    QLineEdit* EditPath = nullptr;
    QListWidget* ListBox2 = nullptr;
};

// Opens the conversion window modally; returns true.
bool ConvertBMPToJPG(QWidget* owner = nullptr);
