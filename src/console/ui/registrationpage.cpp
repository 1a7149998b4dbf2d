#include "registrationpage.h"

#include <QVBoxLayout>

TRegistrationPage::TRegistrationPage(QWidget* parent) : TConsolePage(QStringLiteral("报名信息维护"), parent)
{
    Panel21 = MakeButtonBar(this, "Panel21");
    body()->addWidget(Panel21);
    body()->addStretch(1);
}

void TRegistrationPage::Button3Click()
{
    // The list itself is read here once the page has one.
    Q_EMIT ListReloaded();
}
