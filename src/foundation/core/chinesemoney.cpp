#include "chinesemoney.h"

#include "formats.h"

#include <QList>
#include <cmath>

namespace {

const QString kZero = QStringLiteral("零");

QString numeral(int digit)
{
    static const QString numerals[10] = {
        QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
        QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
        QStringLiteral("捌"), QStringLiteral("玖")};
    return numerals[digit];
}

bool emptyOrZero(const QString& piece)
{
    return piece.isEmpty() || piece == kZero;
}

// True when every piece from `low` up to `high` counts as empty.
bool allEmptyOrZero(const QList<QString>& pieces, int low, int high)
{
    for (int pos = low; pos <= high; ++pos)
        if (!emptyOrZero(pieces.at(pos)))
            return false;
    return true;
}

// The numeral text of a non-negative number written as "ddd.dd". Positions count from the
// right: 1 分, 2 角, 3 the point, 4 the units, and upwards through 万 (8), 亿 (12) and 万亿 (16).
QString upperFromFormatted(const QString& formatted)
{
    const int n = int(formatted.size());
    QList<QString> pieces(n + 1);
    for (int pos = 1; pos <= n; ++pos) {
        if (pos == 3)
            continue;
        const int digit = formatted.at(n - pos).digitValue();
        if (digit < 0)
            continue;
        if (digit == 0) {
            // A run of zeros collapses into one 零 at its left end; zeros at the end vanish.
            if (pos != 1 && pos != 4 && !emptyOrZero(pieces.at(pos - 1)))
                pieces[pos] = kZero;
            continue;
        }
        QString word;
        switch (pos) {
        case 1: word = QStringLiteral("分"); break;
        case 2: word = QStringLiteral("角"); break;
        case 4: break;
        case 5: word = QStringLiteral("拾"); break;
        case 6: word = QStringLiteral("佰"); break;
        case 7: word = QStringLiteral("仟"); break;
        case 8: word = QStringLiteral("万"); break;
        case 9: case 10: case 11:
            // The group word goes with the lowest non-zero digit of the 万 group.
            word = pos == 9 ? QStringLiteral("拾") : pos == 10 ? QStringLiteral("佰") : QStringLiteral("仟");
            if (allEmptyOrZero(pieces, 8, pos - 1))
                word += QStringLiteral("万");
            break;
        case 12: word = QStringLiteral("亿"); break;
        case 13: case 14: case 15:
            word = pos == 13 ? QStringLiteral("拾") : pos == 14 ? QStringLiteral("佰") : QStringLiteral("仟");
            if (allEmptyOrZero(pieces, 12, pos - 1))
                word += QStringLiteral("亿");
            break;
        case 16:
            word = QStringLiteral("万");
            if (allEmptyOrZero(pieces, 13, 15))
                word += QStringLiteral("亿");
            break;
        case 17: case 18: case 19:
            // Up to 仟万亿, as far as a double carries whole yuan with their cents.
            word = pos == 17 ? QStringLiteral("拾") : pos == 18 ? QStringLiteral("佰") : QStringLiteral("仟");
            if (allEmptyOrZero(pieces, 16, pos - 1))
                word += QStringLiteral("万亿");
            break;
        default:
            break;
        }
        pieces[pos] = numeral(digit) + word;
    }
    QString text;
    for (int pos = n; pos >= 1; --pos)
        text += pieces.at(pos);
    if (text.startsWith(kZero))
        text.remove(0, 1);
    return text;
}

} // namespace

QString NumToChineseUpper(const QString& numberText)
{
    bool ok = false;
    const double value = numberText.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return {};
    const QString text = upperFromFormatted(FormatFloat(QStringLiteral("####0.00"), std::fabs(value)));
    // An amount that rounds to nothing owes nothing: no lone "欠".
    if (value < 0 && !text.isEmpty())
        return QStringLiteral("欠") + text;
    return text;
}

QString MoneyWanToChinese(double wan)
{
    if (!std::isfinite(wan))
        return {};
    qint64 yuan = WanToUnits(wan);
    const bool negative = yuan < 0;
    if (negative)
        yuan = -yuan;
    const qint64 wholeWan = yuan / 10000;
    const qint64 belowWan = yuan % 10000;

    // Reading the whole-万 part as yuan gives its 亿 and 万 words directly, and no "万" when
    // the 万 group is empty (1亿 is "壹亿", not "壹亿万").
    const QString intText = wholeWan > 0 ? NumToChineseUpper(QString::number(yuan - belowWan)) : QString();
    QString text;
    if (belowWan == 0) {
        text = intText;
    } else {
        const QString fracText = NumToChineseUpper(QString::number(belowWan));
        if (wholeWan == 0)
            text = fracText;
        else if (belowWan < 1000 || wholeWan % 10000 == 0)
            text = intText + kZero + fracText;
        else
            text = intText + fracText;
    }
    if (negative && !text.isEmpty())
        text.prepend(QStringLiteral("欠"));
    return text;
}

QString MoneyToChineseUpper(double yuan)
{
    if (!std::isfinite(yuan))
        return {};
    const QString rounded = RoundedText(std::fabs(yuan), 2);
    const int dot = int(rounded.indexOf(u'.'));
    const QString whole = rounded.left(dot);
    const int jiao = rounded.at(dot + 1).digitValue();
    const int fen = rounded.at(dot + 2).digitValue();
    if (whole.size() > 12)
        return {};
    if (whole == u"0" && jiao == 0 && fen == 0)
        return QStringLiteral("零元整");

    static const QString groupWords[3] = {QStringLiteral("元"), QStringLiteral("万"), QStringLiteral("亿")};
    static const QString placeWords[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};

    QString text;
    bool unitsZero = false;
    if (whole != u"0") {
        const int n = int(whole.size());
        bool inZeroRun = false;
        for (int k = 0; k < n; ++k) {
            const int place = n - 1 - k;   // 0 the units, 4 the 万, 8 the 亿
            const int digit = whole.at(k).digitValue();
            if (digit != 0) {
                text += numeral(digit) + (place % 4 == 0 ? groupWords[place / 4] : placeWords[place % 4]);
                inZeroRun = false;
                continue;
            }
            if (place == 0) {
                if (text.endsWith(kZero))
                    text.chop(1);
                text += groupWords[0];
                unitsZero = true;
                continue;
            }
            if (place % 4 == 0) {
                // A zero on the 万 (or 亿) place still names its group when the group holds a
                // digit; an empty group gets no word, so 1亿 is "壹亿元整", not "壹亿万元整".
                bool groupHasDigit = false;
                for (int j = k - 1; j >= 0 && j >= k - 3; --j)
                    groupHasDigit = groupHasDigit || whole.at(j) != u'0';
                if (groupHasDigit) {
                    if (text.endsWith(kZero))
                        text.chop(1);
                    text += groupWords[place / 4] + kZero;
                    inZeroRun = true;
                    continue;
                }
            }
            if (!inZeroRun) {
                text += kZero;
                inZeroRun = true;
            }
        }
        if (jiao == 0 && fen != 0) {
            text += kZero + numeral(fen) + QStringLiteral("分");
        } else if (jiao != 0) {
            if (unitsZero)
                text += kZero;
            text += numeral(jiao) + QStringLiteral("角");
            if (fen != 0)
                text += numeral(fen) + QStringLiteral("分");
        }
    } else {
        // Below one yuan the cheque names only the 角 and 分.
        if (jiao != 0)
            text += numeral(jiao) + QStringLiteral("角");
        if (fen != 0)
            text += numeral(fen) + QStringLiteral("分");
    }
    text += QStringLiteral("整");
    if (yuan < 0)
        text.prepend(QStringLiteral("负"));
    return text;
}
