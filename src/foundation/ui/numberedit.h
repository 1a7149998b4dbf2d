#pragma once
// A line edit for amounts and rates, standing in for the old masked edits ("9999.99;1;_",
// "9999999;1;_", "999999.9999"). The mask only limits how many digits may stand before and
// after the decimal point: every "9", "0" or "#" before the point is one integer digit, every
// one after it one decimal. All digits are optional and no sign can be typed, as with the old
// masks. Whatever text the box holds goes through CleanNumText before it becomes a number, so
// a blank box is 0.

#include <QLineEdit>

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget* parent = nullptr);
    explicit NumberEdit(const QString& mask, QWidget* parent = nullptr);

    // A mask as the old forms wrote it; the part after the first ";" is ignored. An empty mask
    // means no limit on either side.
    void setNumberMask(const QString& mask);
    QString numberMask() const { return m_mask; }
    int integerDigits() const { return m_intDigits; }   // -1: no limit
    int decimals() const { return m_decimals; }         // -1: no limit; 0: no point allowed

    // The text as the program reads it: CleanNumText of what the box shows.
    QString cleanText() const;
    double value() const;
    // Shows `v` rounded (halves away from zero) to as many decimals as the mask allows, so that
    // reading it back gives the same amount.
    void setValue(double v);

    // Digit limits of a mask: {integer digits, decimals}; -1 for "no limit".
    static QPair<int, int> ParseMask(const QString& mask);

private:
    void applyValidator();

    QString m_mask;
    int m_intDigits = -1;
    int m_decimals = -1;
};
