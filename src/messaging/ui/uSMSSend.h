#pragma once
// "短信群发": collects mobile numbers, checks them, and sends one text through the SMS gateway
// in batches (see smssender.h), showing progress, the gateway's answers and the balance.

#include "recipientstore.h"
#include "smssender.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class TfrmSMSSend : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSMSSend(QWidget* parent = nullptr);
    ~TfrmSMSSend() override;

    // Reads the account, the last target list and the last text.
    void ReadyCFG();
    // Writes them back; the list files' errors are ignored.
    void SaveCFG();
    void me_contentChange();
    // Replaces the list and runs the number check; removed lines are listed in "tmp.txt".
    void SetTargets(const QStringList& lines);

    void Button1Click();   // "配置我的帐户信息"
    void Button2Click();   // window size
    void Button4Click();   // "全部竞买人"
    void Button5Click();   // "全部提供方"
    void Button6Click();   // "从文件导入"
    void Button7Click();   // "全部清除"
    void Button8Click();   // "发送"
    void Button9Click();   // "中断发送"
    void Button11Click();  // "刷新重新登陆"
    void Button12Click();  // "余额刷新"
    void Button15Click();  // "人工编辑"
    void Button16Click();  // "公告已报名"
    void DeleteSelected(); // pop-up "删除选定号码"

    TSmsSender& Sender() { return m_sender; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ShowCount();
    void ShowStatus(const QString& text, TSmsSender::Tone tone);
    void FillFrom(TRecipients which, int pubId = -1);
    void SetListButtonsEnabled(bool enabled);
    void RefreshList();

    TSmsSender m_sender;
    bool m_closing = false;
    QWidget* m_content = nullptr;

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button15 = nullptr;
    QPushButton* Button16 = nullptr;
    QLineEdit* EditEntID = nullptr;
    QLineEdit* EditUsername = nullptr;
    QLineEdit* EdituserPass = nullptr;
    QLabel* Label28 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* me_content = nullptr;
    QLabel* Panel6 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QGroupBox* GroupUnsure = nullptr;
    QListWidget* ListUnsure = nullptr;
    QPushButton* ButtonResend = nullptr;
    QPushButton* ButtonForget = nullptr;
};

// Opens another bulk SMS window (not modal); it frees itself when closed.
bool ShowSMSSend(QWidget* parent = nullptr);
