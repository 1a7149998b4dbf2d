#pragma once
// "邮件群发管理": one plain e-mail, typed here, sent to every address of the list, one message
// per address over one SMTP connection; the settings live in "comm.ini".

#include "mailsender.h"
#include "recipientstore.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class TfrmMsgSend : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMsgSend(QWidget* parent = nullptr);
    ~TfrmMsgSend() override;

    void FormShow();       // reads the settings into the boxes
    void Button9Click();   // "保存参数"
    void Button1Click();   // "公告已报名竞买人"
    void Button2Click();   // "全部竞买人"
    void Button3Click();   // "全部提供方"
    void Button4Click();   // "全部职员"
    void Button7Click();   // "中断发送"
    void Button8Click();   // "发送"
    void ImportClick();    // "导入邮件地址"
    bool Sending() const { return m_sender.Running(); }

Q_SIGNALS:
    // The run ended (completed, stopped or failed) and the window is usable again.
    void RunEnded();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FillFrom(TRecipients which, int pubId = -1);
    void SetRunning(bool running);
    void Progress(int index, int last, const QString& address);
    void Finished(const TMailOutcome& outcome);

    TMailSender m_sender;
    TMailSettings m_settings;
    bool m_closing = false;

    QLineEdit* le_smtp = nullptr;
    QLineEdit* le_port = nullptr;
    QLineEdit* le_user = nullptr;
    QLineEdit* le_pass = nullptr;
    QLineEdit* le_email = nullptr;
    QCheckBox* cb_authentication = nullptr;
    QListWidget* ListBox1 = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;
    QLineEdit* le_title = nullptr;
    QPlainTextEdit* me_content = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QLabel* StatusBar1 = nullptr;
};

// Opens another bulk e-mail window without waiting; it frees itself when closed.
bool ShowMsgSend(QWidget* parent = nullptr);
