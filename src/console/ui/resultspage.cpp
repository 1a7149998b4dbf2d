#include "resultspage.h"

#include <QVBoxLayout>

TResultsPage::TResultsPage(QWidget* parent) : TConsolePage(QStringLiteral("成交结果查询统计"), parent)
{
    body()->addStretch(1);
}
