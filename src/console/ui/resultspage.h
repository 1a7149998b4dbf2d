#pragma once
// The results page "成交结果统计": the deal list and its documents, once their windows exist.

#include "consolepage.h"

class TResultsPage : public TConsolePage {
    Q_OBJECT
public:
    explicit TResultsPage(QWidget* parent = nullptr);
};
