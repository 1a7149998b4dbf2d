#pragma once
// Paddle self-selection on the second screen: a newly registered bidder picks a free paddle with
// the mouse, by hand or by a random draw. The registration editor drives the window through
// DisplayWork/DisplayWork.Txt (an announcement ID, or "INIT" for the idle screen) and takes the
// choice from DisplayWork/HPSelected.txt.

#include <QList>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// Creates the window on the second screen and shows it without waiting.
void ShowAutoSelectHP();

class TfrmAutoSelectHP : public QWidget {
    Q_OBJECT
public:
    explicit TfrmAutoSelectHP(QWidget* parent = nullptr);
    ~TfrmAutoSelectHP() override;

    // The window that is open, if any.
    static TfrmAutoSelectHP* Instance();

    void TimerRcvTimer();
    void TimerRandoamTimer();
    void GridHPClick();
    void cmdZAClick();
    void cmdStartClick();
    void cmdStopClick();
    void cmdEnsureClick();
    // The largest point size from 200 down to 8 at which `text` fits a square of `side` pixels.
    int GetFontSize(const QString& text, int side) const;

    // The selection screen for an announcement (also what a received ID does).
    void ShowSelection(int pubId);
    // The idle screen: organiser and title over the background.
    void ShowIdle();

    QString CurrentCode() const;   // code of the grid's current cell, empty when none
    int GridSide() const { return m_n; }
    QStringList Codes() const { return m_codes; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void updateHint();
    void setSelectionVisible(bool on);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QTableWidget* GridHP = nullptr;
    QLabel* lblHP = nullptr;
    QLabel* lblHint = nullptr;
    QPushButton* cmdZA = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdStop = nullptr;
    QPushButton* cmdEnsure = nullptr;
    QTimer* TimerRcv = nullptr;
    QTimer* TimerRandoam = nullptr;

    QStringList m_codes;   // free paddles of the current grid, ascending
    int m_n = 1;           // the grid is n x n
    int m_gridHeight = 720;
};
