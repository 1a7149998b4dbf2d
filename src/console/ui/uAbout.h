#pragma once
// The About box: product title, rights notice, telephone and fax, website and the installed
// version.

#include <QDialog>

class QLabel;
class QPushButton;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The project's website: "Website" in section [About] of "Help/About.ini" in the program
    // folder, or the project's placeholder address when that is not set.
    static QString WebsiteAddress();

    QLabel* imgLogo = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblRights = nullptr;     // a click opens the website
    QLabel* lblPhone = nullptr;      // telephone and fax; a click opens the website
    QLabel* lblWebsite = nullptr;    // a click opens the website
    QLabel* Label3 = nullptr;        // "版本 V " + the installed version stamp
    QPushButton* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "关于本软件": shows the About box modally; always true.
bool ShowAbout(QWidget* parent = nullptr);
