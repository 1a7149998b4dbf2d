#include "consolepage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TConsolePage::TConsolePage(const QString& title, QWidget* parent) : QWidget(parent)
{
    // The skin gives the pages their light background; a QWidget subclass draws a style-sheet
    // background only when asked to, and the console's dark picture would show through.
    setAttribute(Qt::WA_StyledBackground, true);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(4, 4, 4, 4);

    auto* panel = new QLabel(title, this);
    panel->setObjectName(QStringLiteral("TitlePanel"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setProperty("pmTitlePanel", true);
    QFont f = panel->font();
    f.setBold(true);
    f.setPixelSize(16);
    panel->setFont(f);
    panel->setMinimumHeight(28);
    m_body->addWidget(panel);
}

QWidget* TConsolePage::MakeButtonBar(QWidget* parent, const char* name)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    return bar;
}
