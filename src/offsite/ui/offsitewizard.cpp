/*
 * Builds the off-site wizard's window, whose pages sit in one stack, and keeps the central
 * connection settings. The server and user go to the server config file, and the password goes to
 * the secret store. ReadyPara fills the fields from those places, and SaveData writes them back.
 * connectCentral saves only after a successful connection. A 取消 pressed while the central database
 * is busy is only recorded. The waiting step then sees it through closeIfCancelled and closes the
 * window. endProgram ends the run through the hook set by SetProgramEndForTesting, or through
 * QCoreApplication::exit(0) when no hook is set.
 */
#include "offsitewizard.h"

#include "apppaths.h"
#include "messages.h"
#include "secretstore.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// A function-local static, so the hook exists on first use. It stays empty until
// SetProgramEndForTesting is called, and endProgram then falls back to QCoreApplication::exit.
std::function<void(int)>& ProgramEnd()
{
    static std::function<void(int)> end;
    return end;
}
}

void SetProgramEndForTesting(std::function<void(int)> end)
{
    ProgramEnd() = std::move(end);
}

TOffsiteWizard::TOffsiteWizard(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);
    resize(560, 420);
}

// Each call builds a new connection group through buildConnectionGroup. That reassigns
// EditServerNAME, EditUserName and EditPassWord, so those members name the fields of the page
// added last.
TOffsiteWizard::TConnectionPage TOffsiteWizard::addConnectionPage(const QString& nextCaption)
{
    TConnectionPage page;
    auto* connectPage = new QWidget;
    connectPage->setObjectName(QStringLiteral("TabSheet1"));
    connectPage->setWindowTitle(QStringLiteral("连接SQL Server数据库"));
    auto* v = new QVBoxLayout(connectPage);
    v->addWidget(buildConnectionGroup(&page.test));
    v->addStretch();
    page.next = new QPushButton(nextCaption);
    page.next->setObjectName(QStringLiteral("Button2"));
    page.cancel = new QPushButton(QStringLiteral("取消"));
    page.cancel->setObjectName(QStringLiteral("Button3"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(page.next);
    row->addWidget(page.cancel);
    v->addLayout(row);
    PageControl1->addWidget(connectPage);
    return page;
}

// The test button is created here and handed back through testButton, so the caller's page gets
// its own button while the edit fields are kept in members.
QGroupBox* TOffsiteWizard::buildConnectionGroup(QPushButton** testButton)
{
    auto* group = new QGroupBox(QStringLiteral("设置并测试数据库连接参数"));
    auto* form = new QFormLayout(group);
    EditServerNAME = new QLineEdit;
    EditServerNAME->setObjectName(QStringLiteral("EditServerNAME"));
    EditUserName = new QLineEdit;
    EditUserName->setObjectName(QStringLiteral("EditUserName"));
    EditPassWord = new QLineEdit;
    EditPassWord->setObjectName(QStringLiteral("EditPassWord"));
    EditPassWord->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("服务器地址"), EditServerNAME);
    form->addRow(QStringLiteral("用户名"), EditUserName);
    form->addRow(QStringLiteral("密码"), EditPassWord);
    *testButton = new QPushButton(QStringLiteral("测试连接"));
    (*testButton)->setObjectName(QStringLiteral("cmdTest"));
    form->addRow(QString(), *testButton);
    return group;
}

QLabel* TOffsiteWizard::progressLabel(const QString& name)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

void TOffsiteWizard::ReadyPara()
{
    QString legacy;
    // legacy receives a password still found in the config file, and stays empty when there is
    // none.
    m_config = ReadServerConfig(AppFile(QLatin1String(ServerConfigFile)), &legacy);
    EditServerNAME->setText(m_config.Server);
    EditUserName->setText(m_config.User);
    Result<QString> password = Secrets().Read(QLatin1String(CentralPasswordKey));
    // A failed read is only logged, and the field then starts empty.
    if (!password)
        qWarning().noquote() << "central password:" << password.error();
    QString typed = password.valueOr(QString());
    // A password an earlier version left in the file moves to the secret store once.
    if (!legacy.isEmpty()) {
        // The password already in the secret store wins. The legacy one is used only when the
        // store gave none.
        if (typed.isEmpty())
            typed = legacy;
        Status moved = Secrets().Write(QLatin1String(CentralPasswordKey), typed);
        if (moved) {
            // The file is rewritten from m_config only after the store holds the password. When
            // the store write fails, the file is left untouched.
            Status rewritten = WriteServerConfig(AppFile(QLatin1String(ServerConfigFile)), m_config);
            if (!rewritten)
                qWarning().noquote() << "ServerConfig.CFG:" << rewritten.error();
        } else {
            qWarning().noquote() << "central password:" << moved.error();
        }
    }
    EditPassWord->setText(typed);
}

void TOffsiteWizard::SaveData()
{
    m_config.Server = EditServerNAME->text();
    m_config.User = EditUserName->text();
    Status saved = WriteServerConfig(AppFile(QLatin1String(ServerConfigFile)), m_config);
    if (!saved)
        qWarning().noquote() << "ServerConfig.CFG:" << saved.error();
    const QString password = EditPassWord->text();
    // An empty password field removes the stored entry rather than storing an empty password. Both
    // failures here are only logged.
    Status kept = password.isEmpty() ? Secrets().Remove(QLatin1String(CentralPasswordKey))
                                     : Secrets().Write(QLatin1String(CentralPasswordKey), password);
    if (!kept)
        qWarning().noquote() << "central password:" << kept.error();
}

bool TOffsiteWizard::connectCentral(bool announce)
{
    // The typed values go into a copy, so m_config changes only through SaveData once the
    // connection has succeeded.
    TServerConfig config = m_config;
    config.Server = EditServerNAME->text();
    config.User = EditUserName->text();
    Status connected = m_central.Connect(config, EditPassWord->text());
    // Checked before the error so that a wait ended by 取消 closes the window without showing an
    // error box.
    if (closeIfCancelled())
        return false;
    if (!connected) {
        ShowError(QStringLiteral("ERROR:SQL Server 数据库服务失败!\n系统提示错误：") + connected.error(), this);
        return false;
    }
    if (announce)
        ShowInfo(QStringLiteral("连接SQL Server 数据库服务成功!"), this);
    SaveData();
    return true;
}

bool TOffsiteWizard::LinkTest1()
{
    return connectCentral(true);
}

bool TOffsiteWizard::LinkTest2()
{
    return connectCentral(false);
}

// While the central database is busy, this only flags the request and breaks off the wait. The
// window closes later, when the waiting step calls closeIfCancelled.
void TOffsiteWizard::reject()
{
    // "取消" while the central database is being waited for: the wait ends at once, the step
    // fails as it would on an error (rolling back), and then the wizard closes.
    if (m_central.Busy()) {
        m_cancelRequested = true;
        m_central.Cancel();
        return;
    }
    QDialog::reject();
}

bool TOffsiteWizard::closeIfCancelled()
{
    if (!m_cancelRequested)
        return false;
    // Cleared before reject so that the request is acted on only once.
    m_cancelRequested = false;
    reject();
    return true;
}

void TOffsiteWizard::endProgram()
{
    // Disconnects before accepting, so the central connection is closed before the program ends
    // with code 0.
    m_central.Disconnect();
    accept();
    if (ProgramEnd())
        ProgramEnd()(0);
    else
        QCoreApplication::exit(0);
}
