#pragma once
// The announcement picker "选择公告".
#include <QString>

class QWidget;

// Lets the user choose an announcement; true with its ID, PubCode and PubTitle when one was
// chosen, false when the picker was left or its list could not be loaded.
bool SelectPub(int& id, QString& pubCode, QString& pubTitle, QWidget* parent = nullptr);
