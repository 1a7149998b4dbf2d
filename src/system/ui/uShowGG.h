#pragma once
// The advert slideshow's settings: the folder of the pictures, its picture list, the interval,
// and the buttons that start a play window on this screen or the second one. It stays open
// while play windows run.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QSpinBox;

inline const QString MsgNoAdvertPictures = QStringLiteral("没有可以播放的图片文件文件！");
inline const QString MsgNoAdvertFolder = QStringLiteral("请指定播放目录！");
inline const QString MsgNoAdvertFiles = QStringLiteral("没有可播放的文件！");

class TfrmShowGG : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowGG(QWidget* parent = nullptr);

    // "选择路径" and a double click in the folder box.
    void Button1Click();
    // "本屏播放(&P)" (screen 0) and "大屏播放(&P)" (screen 1).
    void PlayClick(int screenChoice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Lists the pictures of the folder in the box into the list.
    void searchpath(const QString& folder);

    QLineEdit* EditPath = nullptr;
    QListWidget* ListFiles = nullptr;
    QSpinBox* EditTimeStep = nullptr;
    bool m_shown = false;
};

// Opens the settings window modally; returns true.
bool SetupAdvertShow(QWidget* owner = nullptr);
