#pragma once
// The number and date patterns the program shows, and the one way amounts are compared.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A number pattern such as "0.00", "0.0000", "#,0", "####0.00", "#.####": each "0" is a digit always
// shown, each "#" a digit shown only when significant, "." the decimal point, a "," before it
// groups thousands; other characters stand for themselves. Halves are rounded away from zero.
QString FormatFloat(const QString& pattern, double value);

// True for a text that reads as a number, amount, count, date or code ("12,345.6789万",
// "成交率:25.00%", "3条", "2026-01-05", "2026-TD-001"): printed lists and sheets never shorten
// such a text.
bool TextReadsAsNumber(const QString& text);

// `value` rounded to `decimals` places, halves away from zero, as a plain decimal text.
QString RoundedText(double value, int decimals);
// `value` rounded to `decimals` places, halves away from zero.
double RoundHalfAway(double value, int decimals);

// A date pattern such as "yyyy年MM月d日", "yyyyMMddhhnnss", "yyy-MM-dd hh:nn:ss": "yyyy"/"yyy" the
// year, "yy" its last two digits, "MM"/"M" month, "dd"/"d" day, "hh"/"h" hour of 24, "nn"/"n"
// minute, "ss"/"s" second; anything else stands for itself.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& when);

// Stored timestamps: local time as "yyyy-MM-dd hh:mm:ss".
QString DbDateTimeText(const QDateTime& when);
QDateTime DbDateTimeFromText(const QString& text);
// The date and time a stored timestamp text names, read without asking the time zone about
// them; false for any other text and for an impossible date or time.
bool DbDateTimePartsFromText(const QString& text, QDate* date, QTime* time);

// Amounts in 万元 compared in whole units of 0.0001 万元 (one yuan), never as raw doubles.
// Amounts beyond about ±9.2e14 万元 saturate at the largest unit count of their sign; NaN counts
// as the largest.
qint64 WanToUnits(double wan);
double UnitsToWan(qint64 units);
int CompareWan(double a, double b);   // -1, 0, 1
