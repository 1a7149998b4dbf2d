#pragma once
// The advert play window: borderless, 1024 x 768, on this screen or the second one. It shows the
// pictures of a folder one after another, each brought in by a transition chosen at random, and
// closes at the first click.

#include "slideshow.h"

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTimer;

// Where the second screen is (global co-ordinates); an empty rect when there is none. The
// console puts its own second-screen lookup here; by default the first screen other than the
// primary one.
std::function<QRect()>& AdvertSecondScreenRect();

class TfrmShowGGFlash : public QWidget {
    Q_OBJECT
public:
    TfrmShowGGFlash(int screenChoice, int seconds, const QString& folder, const QStringList& files,
                    QWidget* parent = nullptr);

    int ScreenChoice() const { return m_screenChoice; }
    int Seconds() const { return m_seconds; }
    // The position in the list of the picture on show (-1 before the first) and its name.
    int Position() const { return m_position; }
    QString CurrentFile() const;
    int CurrentEffect() const { return m_effect; }
    int TransitionStep() const { return m_step; }
    // The window as drawn now.
    QImage Frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Timer1Timer();
    // Loads the picture at the next position that loads; false when none of them does.
    bool ReadyNewContent();
    QImage compose(const QImage& picture) const;
    void renderFrame();
    void transitionTick();

    int m_screenChoice;
    int m_seconds;
    QString m_folder;
    QStringList m_files;
    int m_position = -1;
    int m_effect = 0;
    int m_step = TransitionLastStep;
    QImage m_background;
    QImage m_old;
    QImage m_new;
    QImage m_frame;
    QTimer* Timer1 = nullptr;
    QTimer* m_transitionTimer = nullptr;
};

// Opens a play window and returns at once; several may be open. `files` holds one name a line.
// The second screen (choice 1) is refused with the display's own message, over `parent`, when
// there is none: false, and no window opens.
bool PlayAdvertShow(int screenChoice, int seconds, const QString& folder, const QString& files,
                    QWidget* parent = nullptr);
