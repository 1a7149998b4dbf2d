/*
 * Builds the modal About dialog: a logo painted in code next to a column of labels for the title,
 * the rights, a contact note, the website and the version, with a close button below. The website
 * address is read from an INI file on each call to WebsiteAddress, with a built-in placeholder as
 * the fallback. The dialog is the event filter of the three clickable labels and opens that
 * address when the left button is released on any of them.
 */
#include "uAbout.h"

#include "apppaths.h"
#include "gbktext.h"
#include "sharedroutines.h"
#include "sharedstate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A reserved domain: the project names no real company or site of its own here.
const QString kDefaultWebsite = QStringLiteral("https://www.tavorin.example/");

// Paints the logo in code, so no image file is needed: a dark blue disc, then, with the origin
// moved near its centre and turned 35 degrees anticlockwise, a gold rounded bar and a darker,
// narrower bar below it.
QPixmap logoPixmap()
{
    QPixmap pm(72, 72);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 52, 96));
    p.drawEllipse(QRectF(2, 2, 68, 68));
    const QColor gold(214, 170, 76);
    p.translate(36, 32);
    p.rotate(-35);
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(-16, -8, 32, 16), 3, 3);
    p.setBrush(gold.darker(130));
    p.drawRoundedRect(QRectF(-3, 7, 6, 24), 2, 2);
    return pm;
}

} // namespace

QString TfrmAbout::WebsiteAddress()
{
    GbkIniFile ini(AppFile(QStringLiteral("Help/About.ini")));
    // The file is read again on every call, so the label and each click use what the INI holds at
    // that moment. An unreadable file, or a value made only of spaces, gives the placeholder.
    if (!ini.Load())
        return kDefaultWebsite;
    const QString address = ini.ReadString(QStringLiteral("About"), QStringLiteral("Website")).trimmed();
    return address.isEmpty() ? kDefaultWebsite : address;
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于 Tavorin拍卖现场管理系统"));

    imgLogo = new QLabel(this);
    imgLogo->setPixmap(logoPixmap());
    imgLogo->setAlignment(Qt::AlignTop);

    lblTitle = new QLabel(QStringLiteral("Tavorin拍卖现场管理系统"), this);
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblTitle->setFont(f);
    lblRights = new QLabel(QStringLiteral("版权所有 © Tavorin项目组  保留所有权利"), this);
    // The project has no switchboard of its own to print here; the website lists the contacts.
    lblPhone = new QLabel(QStringLiteral("电话/传真：请见网站"), this);
    lblWebsite = new QLabel(QStringLiteral("网站：") + WebsiteAddress(), this);
    lblWebsite->setStyleSheet(QStringLiteral("color: #1a4f9c; text-decoration: underline;"));
    Label3 = new QLabel(QStringLiteral("版本 V ") + SysPara.ClientVerExd, this);
    // Each of these three labels gets a hand cursor and this dialog as its event filter, which
    // turns a left-button release on it into opening the website.
    for (QLabel* l : {lblRights, lblPhone, lblWebsite}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }

    cmdClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // Named like the members, so tests and style sheets can find them.
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblRights->setObjectName(QStringLiteral("lblRights"));
    lblPhone->setObjectName(QStringLiteral("lblPhone"));
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    Label3->setObjectName(QStringLiteral("Label3"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblRights);
    text->addWidget(lblPhone);
    text->addWidget(lblWebsite);
    text->addWidget(Label3);
    auto* top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the release. Every other event of these labels, and all events of
    // other objects, go on to QDialog.
    const bool link = watched == lblRights || watched == lblPhone || watched == lblWebsite;
    if (link && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenInIE(WebsiteAddress());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowAbout(QWidget* parent)
{
    // Runs modally on the stack. The dialog is destroyed when exec returns, and its result is not
    // used.
    TfrmAbout frm(parent);
    frm.exec();
    return true;
}
