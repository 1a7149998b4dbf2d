#pragma once
// The registration page "报名管理": the registrations of bidders, reloaded whenever they change,
// whichever page is shown. Its buttons wait for the registration windows.

#include "consolepage.h"

class TRegistrationPage : public TConsolePage {
    Q_OBJECT
public:
    explicit TRegistrationPage(QWidget* parent = nullptr);

    // Reloads the registration list with the page's current filters.
    void Button3Click();

Q_SIGNALS:
    void ListReloaded();

private:
    QWidget* Panel21 = nullptr;   // registration buttons
};
