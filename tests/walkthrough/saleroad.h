#pragma once
// The road of one sale through the program's own windows, as a newcomer takes it on a fresh
// program folder: an announcement whose templates are taken by "默认选择", a lot, a registration,
// the live page with the small audience display, a bid, the hammer, the results page and the deal
// confirmation generated from the template it finds and saved. The first-sale test runs it and
// checks what it left; the walkthrough's picture maker runs it and grabs each window on the way.
//
// Runs on a console started on an assembled program folder; only the organiser's details, a
// bidder and a paddle are written directly, as generated data.

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TfrmMainPM;

class TSaleRoad {
public:
    // Called with a picture name ("01-console", ...) and the window to grab at that step.
    using Shot = std::function<void(const QString& name, QWidget* window)>;

    explicit TSaleRoad(Shot shot = {}) : m_shot(std::move(shot)) {}

    // False with `Failure` at the first step that did not go as a user would see it go.
    bool Run(TfrmMainPM& console);

    QString Failure;
    int PubID = -1, LotID = -1, BidderID = -1, DealID = -1;
    QString PubCode = QStringLiteral("HDPM-2026-018");
    QString LotCode = QStringLiteral("HD2026018-001");
    QString BidderName = QStringLiteral("林晓东");
    int Paddle = 8;
    // The display's texts after each update it applied: "opening", "start", "bid", "hammer".
    QMap<QString, QStringList> DisplayTexts;
    // The deal confirmation as the window showed it after generating it.
    QString Confirmation;

    // The picture names in the order the road takes them.
    static QStringList ShotNames();

private:
    bool fail(const QString& why);
    void shot(const QString& name, QWidget* window);
    Shot m_shot;
};

// Makes a program folder with the assembly tool alone, as a fresh install, and points its update
// check at a closed port of this machine. False with `error` when the tool failed.
bool AssembleProgramFolder(const QString& dir, const QString& edition, QString* error);
