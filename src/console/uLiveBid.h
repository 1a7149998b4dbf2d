#pragma once
// The live-bidding page of the console ("拍卖现场录入").
#include <QWidget>

class QKeyEvent;

class TLiveBidPage : public QWidget {
    Q_OBJECT
public:
    explicit TLiveBidPage(QWidget* parent = nullptr);
    // Keys the console passes on while this page is shown (the console's key preview).
    // Returns true when the key was used.
    bool HandleKey(QKeyEvent* event);
    // Lays the admitted paddles out again in an n x n grid (also after the console resizes).
    void ResetGrid(int n);
    int GridRowCount() const;
    // "减价" follows the parameter CanUseDec.
    void SetCanUseDec(bool enabled);
};
