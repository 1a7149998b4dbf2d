#pragma once
// The start-up splash: a borderless picture that fades in and closes itself after two seconds,
// however far the fade has come. Shown modally before the data module is created:
//
//     TfrmInitSys splash;
//     splash.exec();

#include <QDialog>
#include <QImage>

class QTimer;

class TfrmInitSys : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInitSys(QWidget* parent = nullptr);

    // The splash picture (400 x 263), drawn by the program itself.
    static QImage SplashPicture();

    QImage imgSrc;
    QTimer* Timer1 = nullptr;          // 2000 ms: closes the window
    QTimer* tmrShowBitmap = nullptr;   // 15 ms: one fade step
    int FadeSteps() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FadeStep();

    QImage m_canvas;   // what has been blended so far; each step draws over the last
    int m_fade = 0;
};
