#pragma once
// What the two off-site wizards share: the connection page's group, the settings of the central
// database (file and secret store) and the end of the program after a finished exchange.

#include "centralconfig.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// Ends the program after a finished exchange (the user starts it again). Tests replace it;
// nullptr restores the real one, which leaves every event loop with `code`.
void SetProgramEndForTesting(std::function<void(int code)> end);

class TOffsiteWizard : public QDialog {
    Q_OBJECT
public:
    explicit TOffsiteWizard(QWidget* parent = nullptr);

    // Reads "ServerConfig.CFG" and the password into the edits.
    void ReadyPara();
    // Writes them back after a successful connection.
    void SaveData();
    // Connects with the edits; LinkTest1 also says so when it worked.
    bool LinkTest1();
    bool LinkTest2();

    void reject() override;

protected:
    // After a step that waited for the central database: closes the wizard when "取消" was
    // pressed meanwhile (true), so the caller does nothing more.
    bool closeIfCancelled();
    bool connectCentral(bool announce);
    QGroupBox* buildConnectionGroup(QPushButton** testButton);
    // The first page: the connection group over "`nextCaption`" and "取消".
    struct TConnectionPage {
        QPushButton* test = nullptr;
        QPushButton* next = nullptr;
        QPushButton* cancel = nullptr;
    };
    TConnectionPage addConnectionPage(const QString& nextCaption);
    QLabel* progressLabel(const QString& name);
    void endProgram();

    TCentralConnection m_central;
    TServerConfig m_config;
    bool m_cancelRequested = false;
    QStackedWidget* PageControl1 = nullptr;
    QLineEdit* EditServerNAME = nullptr;
    QLineEdit* EditUserName = nullptr;
    QLineEdit* EditPassWord = nullptr;
};
