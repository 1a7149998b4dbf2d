#pragma once
// The download wizard of the off-site edition: connect to the central database, empty the local
// working set, choose announcements, copy them with everything they need, end the program.

#include "offsitewizard.h"

#include <memory>

class TOffsiteDownload;
class QTableWidget;

class TfrmYiDiDownLoad : public TOffsiteWizard {
    Q_OBJECT
public:
    explicit TfrmYiDiDownLoad(QWidget* parent = nullptr);
    ~TfrmYiDiDownLoad() override;

    // Empties the local tables (inside the download's transaction), then lists the central
    // announcements.
    bool DealDatabase();
    bool ReaduPub();
    // The download itself.
    void Button4Click();

protected:
    void reject() override;

private:
    void goToChoice(bool announce);
    void backToConnection();

    std::unique_ptr<TOffsiteDownload> m_download;
    QLabel* lblHint = nullptr;
    QLabel* lblDown = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* cmdBack = nullptr;
    QList<QVariantList> m_rows;
    QStringList m_fields;
};

// Shows the download wizard modally; a finished download ends the program.
void ShowYiDiDownLoad(QWidget* parent = nullptr);
