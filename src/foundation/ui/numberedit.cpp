/*
 * Turns an old-style digit mask into a regular-expression validator, and converts between the
 * box's text and a double. setNumberMask runs ParseMask to get the integer and decimal limits,
 * stores them and rebuilds the validator. value reads the text back through cleanText, and
 * setValue writes text rounded to the decimal limit so that the validator accepts it.
 */
#include "numberedit.h"

#include "formats.h"
#include "sharedroutines.h"

#include <QRegularExpressionValidator>

namespace {

bool isMaskDigit(QChar c)
{
    return c == u'9' || c == u'0' || c == u'#';
}

} // namespace

NumberEdit::NumberEdit(QWidget* parent) : QLineEdit(parent)
{
    applyValidator();
}

NumberEdit::NumberEdit(const QString& mask, QWidget* parent) : QLineEdit(parent)
{
    setNumberMask(mask);
}

QPair<int, int> NumberEdit::ParseMask(const QString& mask)
{
    // Only the part before the first ";" counts, so "9999.99;1;_" gives "9999.99". A body that is
    // empty or all spaces returns {-1, -1}, which means no limit on either side.
    const QString body = mask.section(u';', 0, 0);
    if (body.trimmed().isEmpty())
        return {-1, -1};
    int before = 0, after = 0;
    bool pastPoint = false;
    // Trace: "9999.99" gives {4, 2} and "9999999" gives {7, 0}, so no point can be typed. Other
    // characters, such as "_", count for nothing, and a second "." changes nothing.
    for (QChar c : body) {
        if (c == u'.')
            pastPoint = true;
        else if (isMaskDigit(c))
            ++(pastPoint ? after : before);
    }
    return {before, after};
}

void NumberEdit::setNumberMask(const QString& mask)
{
    m_mask = mask;
    const auto limits = ParseMask(mask);
    m_intDigits = limits.first;
    m_decimals = limits.second;
    applyValidator();
}

void NumberEdit::applyValidator()
{
    // With {4, 2} the pattern is ^\d{0,4}(\.\d{0,2})?$. Decimals 0 leave out the fraction group,
    // so a "." is refused; -1 on either side gives \d*.
    const QString intPart = m_intDigits < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(m_intDigits);
    QString pattern = QStringLiteral("^") + intPart;
    if (m_decimals != 0) {
        const QString fracPart = m_decimals < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(m_decimals);
        pattern += QStringLiteral("(\\.") + fracPart + QStringLiteral(")?");
    }
    pattern += u'$';
    auto* old = validator();
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    // Only a validator this edit owns is deleted; one with another parent is left to that parent.
    if (old && old->parent() == this)
        delete old;
}

QString NumberEdit::cleanText() const
{
    return CleanNumText(text());
}

double NumberEdit::value() const
{
    bool ok = false;
    const double v = cleanText().toDouble(&ok);
    // Text that does not convert reads as 0.0 instead of failing.
    return ok ? v : 0.0;
}

void NumberEdit::setValue(double v)
{
    if (m_decimals >= 0) {
        // With a decimal limit the text is rounded to that many places, so the validator's
        // fraction part accepts it when the value is read back.
        setText(RoundedText(v, m_decimals));
        return;
    }
    // No limit: enough places for any amount the program stores, without trailing zeros.
    QString s = RoundedText(v, 6);
    // Trace: "12.500000" loses zeros down to "12.5", and "3.000000" goes to "3." and then "3". The
    // check for "." keeps "100" from losing its zeros.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    setText(s);
}
