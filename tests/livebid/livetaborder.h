#pragma once
// The live page's Tab walk as the clerk sees it, for the page alone and inside the console: the
// controls in the order Tab reaches them, and the control that holds the keyboard.

#include <QApplication>
#include <QStringList>
#include <QWidget>

// The controls Tab reaches, by name, from "EditPubNo" to "cmdPrintXC": before the start (a
// pending lot chosen) or while it runs (the display hand-off written); "减价" stays disabled.
inline QStringList LivePageTabWalk(bool bidding)
{
    const QStringList top = {"EditPubNo", "sbSelectPub", "EditPubTitle", "EditAddress",
                             "EditZCR",   "EditPMZC",    "EditJDR",      "EditJDJG"};
    const QStringList bottom = {"SpeedButton29", "cmdSHowXC", "SpeedButton32", "cmdPrintXC"};
    if (!bidding)
        return top + QStringList{"GridRes", "cmdEditStartPrice", "cmdStart", "GridBids"} + bottom;
    return top +
           QStringList{"GridRes", "cmdEditStartPrice", "GridHP", "EditStep", "SpeedButton13", "chk2580",
                       "cmb2580Unit", "cmbHP", "SpeedButton16", "EditPrice", "sbAdd", "sbSEPARATOR", "EditNext",
                       "sbPub", "GridBids", "SpeedButton20", "SpeedButton21", "SpeedButton22", "cmdLowPrice"} +
           bottom;
}

// The page's control that holds the keyboard (a list's view or a box's editor stands for it).
inline QString LivePageFocusName(const QWidget* page)
{
    for (QWidget* w = QApplication::focusWidget(); w && w != page; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return QStringLiteral("(outside the page)");
}
