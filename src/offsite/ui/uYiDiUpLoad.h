#pragma once
// The upload wizard of the off-site edition: connect to the central database and send the
// workstation's bids and deals back, then end the program.

#include "offsitewizard.h"

class TfrmYiDiUpLoad : public TOffsiteWizard {
    Q_OBJECT
public:
    explicit TfrmYiDiUpLoad(QWidget* parent = nullptr);
    // The upload itself.
    bool UpLoadData();

private:
    QLabel* lblDown = nullptr;
};

// Shows the upload wizard modally; a finished upload ends the program.
void ShowYiDiUpLoad(QWidget* parent = nullptr);
