#pragma once
// Rules of a lot's extra attributes as the lot editor's grid applies them: the number pattern of
// a format, formulas recomputed after a number changed, the required check, a template applied
// over the rows, choice lists and the date formats of the attribute templates.

#include "lotstore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The attribute types as the rows name them.
inline const QString ParaTypeText = QStringLiteral("文本");
inline const QString ParaTypeNumber = QStringLiteral("数值");
inline const QString ParaTypeDate = QStringLiteral("日期");

// "0." and one "0" per character after the first "." of `format`; "0" without a ".".
QString GetFloatFormat(const QString& format);

// Evaluates a formula ("Select " + expression); nullopt when the database refused it.
using TFormulaEvaluator = std::function<std::optional<double>(const QString& expression)>;
// After the number attribute `name` took `value`: every row whose formula names "[name]" gets
// the formula with that token's first occurrence replaced by the value, evaluated and shown in
// the pattern of its format; a refused formula shows 0. Other tokens stay as they are.
void CheckAutoCalc(QList<TResParaRow>& rows, const QString& name, const QString& value,
                   const TFormulaEvaluator& evaluate);

// The first row with a name, required and without a value; -1 when every required one is filled.
int CheckNoNull(const QList<TResParaRow>& rows);
// The save's message for that row.
QString NoNullMessage(const TResParaRow& row);

// The rows after choosing a template: one per template line in its order, with the line's
// settings; the value is the value the grid showed under that name, else the stored value of
// the attribute of that name, else empty (names compared without regard to case).
QList<TResParaRow> ApplyTemplate(const QList<TResParaRow>& lines, const QList<TResParaRow>& stored,
                                 const QList<TResParaRow>& current);

// The choices of a list "甲;乙;": the pieces in order, a trailing empty piece left out.
QStringList ChoiceList(const QString& defaultSelect);

// A date format of the attribute templates ("yyyy-mm-dd", "yyyy年MM月dd日 hh:nn") as a Qt
// format: letters are read without regard to case, "n" is a minute and so is an "m" that
// follows an hour, quoted text and every other character stand for themselves.
QString DateFormatToQt(const QString& format);
// The value a date attribute shows: the date in its format, or, without a format, the short
// date of the regional settings followed by the time (left out at exactly midnight).
QString FormatAttributeDate(const QString& format, const QDateTime& when);
// The date a cell's text denotes under its format (every form FormatAttributeDate writes reads
// back); invalid when it denotes none.
QDateTime ParseAttributeDate(const QString& format, const QString& text);
