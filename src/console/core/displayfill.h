#pragma once
// Filling a screen template's placeholders for the audience display, and the template and lot
// values the display keeps between bids.
//
// The sources come in a fixed order: the console's lines of Paras.txt, the lot's extra
// attributes, the lot's start price and increment, then the calculated values. Each replaces
// only the first remaining occurrence of its placeholder in each text item, so an earlier source
// wins and a second occurrence is left for a later one.

#include "displaystore.h"
#include "facemodelstore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TDM;

namespace DisplayFill {

// Carries the full path of the lot's main picture instead of a text.
inline const QString MainMapFile = QStringLiteral("[<MainMapFile>]");

// The first occurrence of `placeholder` in each item's text becomes `value`.
void ResetData(QList<TDisplayText>& items, const QString& placeholder, const QString& value);

// The console's "placeholder=value" lines, in order (a line without "=" changes nothing).
// Returns the value of the first "[<MainMapFile>]" line; nullopt when there is none.
std::optional<QString> ApplyConsoleValues(QList<TDisplayText>& items, const QStringList& listPara);

// "[<name>]" becomes value followed by unit; `listPara` gets "[<name>]=value" for the calculated
// values.
void ApplyLotAttributes(QList<TDisplayText>& items, const QList<TLotAttribute>& attributes,
                        QStringList& listPara);

// "[<起始价>]" and "[<增价幅度>]" from the lot row, both as money in the lot's unit (no row: 0
// in 万元), and "[<竟价单位>]" as that unit ("万元" or "元").
void ApplyStartAndStep(QList<TDisplayText>& items, const TLotMoney& money);

// Every placeholder still in the items becomes empty: what the room must not see once every
// source of an update has been applied. The designer keeps them, so authors see what is unfilled.
void BlankUnfilled(QList<TDisplayText>& items);

// The value of the first line of `listPara` whose text before its first "=" is `placeholder`.
std::optional<QString> ParaValue(const QStringList& listPara, const QString& placeholder);

// `calcStr` with each "[<...>]" replaced by its value from `listPara` ("0" when missing or
// blank), ready for the evaluator.
QString CalcExpression(const QString& calcStr, const QStringList& listPara);

// Evaluates the calculated values whose name occurs in some item's text; `evaluate` gets the
// expression and returns the database's text ("0" on any error). A number-type value whose result
// is not a number shows 0 in its format.
void ApplyCalcValues(QList<TDisplayText>& items, const QList<TCalcFieldRow>& rows, const QStringList& listPara,
                     const std::function<QString(const QString& expression)>& evaluate);

} // namespace DisplayFill

// The template and lot values of the display, kept until the template or the lot changes, so
// that a bid costs the reading of the two hand-off files, the lot's one price row and the
// evaluation of the calculated values, not a reload of the template and the lot.
class TDisplayContent {
public:
    // The template, read again only when another one is asked for, its files changed or this
    // program stored it. A template whose row could not be read is read again next time.
    const TFaceTemplate& Template(TDM& dm, int modelId);

    // What a lot update shows.
    struct Filled {
        QList<TDisplayText> Items;
        std::optional<QString> MainMap;   // the "[<MainMapFile>]" value, if the console sent one
        QStringList ListPara;             // the console's lines followed by the lot's attributes
    };
    // Fills a copy of the current template's items for lot `lotId` with the console's `paras`.
    // The lot's attributes and the calculated values are read when the lot changes, its start
    // price and increment at every update; a source that cannot be read is skipped and read
    // again at the next update.
    Filled Fill(TDM& dm, int lotId, const QStringList& paras);

    // Forget everything kept (the next update reads the template and the lot again).
    void Forget();

    // How often the template and the lot's kept values were read (for tests of the keeping).
    int TemplateReads() const { return m_templateReads; }
    int LotReads() const { return m_lotReads; }

private:
    TFaceTemplate m_template;
    bool m_haveTemplate = false;
    int m_lotId = INT_MIN;
    std::optional<QList<TLotAttribute>> m_attributes;
    std::optional<TLotMoney> m_money;
    std::optional<QList<TCalcFieldRow>> m_calc;
    int m_templateReads = 0;
    int m_lotReads = 0;
};
