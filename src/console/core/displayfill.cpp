#include "displayfill.h"

#include "calcexpr.h"
#include "formats.h"
#include "handoff.h"
#include "uDM.h"

#include <QDebug>
#include <QRegularExpression>
#include <cmath>

namespace {

QString numberText(const QString& pattern, double value)
{
    // An empty pattern shows the number in its general form.
    if (pattern.trimmed().isEmpty())
        return QString::number(value, 'g', 15);
    return FormatFloat(pattern, value);
}

QString bracketed(const QString& name)
{
    return QStringLiteral("[<") + name + QStringLiteral(">]");
}

} // namespace

namespace DisplayFill {

void ResetData(QList<TDisplayText>& items, const QString& placeholder, const QString& value)
{
    if (placeholder.isEmpty())
        return;
    for (TDisplayText& t : items) {
        const qsizetype at = t.Text.indexOf(placeholder);
        if (at >= 0)
            t.Text.replace(at, placeholder.size(), value);
    }
}

std::optional<QString> ApplyConsoleValues(QList<TDisplayText>& items, const QStringList& listPara)
{
    std::optional<QString> mainMap;
    for (const QString& line : listPara) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString placeholder = line.left(eq);
        if (placeholder == MainMapFile) {
            if (!mainMap)
                mainMap = line.mid(eq + 1);
            continue;
        }
        ResetData(items, placeholder, line.mid(eq + 1));
    }
    return mainMap;
}

void ApplyLotAttributes(QList<TDisplayText>& items, const QList<TLotAttribute>& attributes, QStringList& listPara)
{
    for (const TLotAttribute& a : attributes) {
        const QString placeholder = bracketed(a.ParaName);
        ResetData(items, placeholder, a.ParaValue + a.Unit);
        listPara.append(placeholder + u'=' + a.ParaValue);
    }
}

void ApplyStartAndStep(QList<TDisplayText>& items, const TLotMoney& m)
{
    // The increment keeps its decimals like the start price: 0.5 万元 is not "1".
    const QString unit = m.MoneyUnit != 0 ? QStringLiteral("元") : QStringLiteral("万元");
    ResetData(items, QStringLiteral("[<起始价>]"), Handoff::MoneyText(m.MoneyStart, m.MoneyUnit) + unit);
    ResetData(items, QStringLiteral("[<增价幅度>]"), Handoff::MoneyText(m.MoneyStep, m.MoneyUnit) + unit);
    // The console's amounts come without their unit; a template puts this beside them, so the
    // room can tell 万元 from 元.
    ResetData(items, QStringLiteral("[<竟价单位>]"), unit);
}

void BlankUnfilled(QList<TDisplayText>& items)
{
    static const QRegularExpression placeholder(QStringLiteral("\\[<.*?>\\]"));
    for (TDisplayText& t : items) {
        if (t.Text.contains(QStringLiteral("[<")))
            t.Text.remove(placeholder);
    }
}

std::optional<QString> ParaValue(const QStringList& listPara, const QString& placeholder)
{
    for (const QString& line : listPara) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && QStringView(line).left(eq) == placeholder)
            return line.mid(eq + 1);
    }
    return std::nullopt;
}

QString CalcExpression(const QString& calcStr, const QStringList& listPara)
{
    return CalcExpr::ReplacePlaceholders(
        calcStr, [&listPara](const QString& span) { return ParaValue(listPara, span); });
}

void ApplyCalcValues(QList<TDisplayText>& items, const QList<TCalcFieldRow>& rows, const QStringList& listPara,
                     const std::function<QString(const QString&)>& evaluate)
{
    for (const TCalcFieldRow& row : rows) {
        if (row.PropertyName.isEmpty())
            continue;
        // The bare name is looked for, so a name mentioned without brackets is evaluated too.
        const bool used = std::any_of(items.cbegin(), items.cend(),
                                      [&](const TDisplayText& t) { return t.Text.contains(row.PropertyName); });
        if (!used)
            continue;
        QString text = evaluate(CalcExpression(row.CalcStr, listPara));
        if (row.PropertyType == 1) {
            bool ok = false;
            double v = text.trimmed().toDouble(&ok);
            // A result that is no number shows as 0, like a failed expression; the values
            // after it are still filled.
            if (!ok || !std::isfinite(v))
                v = 0;
            text = numberText(row.FormatStr, v);
        }
        ResetData(items, bracketed(row.PropertyName), text + row.Unit);
    }
}

} // namespace DisplayFill

const TFaceTemplate& TDisplayContent::Template(TDM& dm, int modelId)
{
    if (!m_haveTemplate || m_template.ModelID != modelId || !FaceModelStore::StillCurrent(m_template)) {
        m_template = FaceModelStore::Load(dm, modelId);
        m_haveTemplate = true;
        ++m_templateReads;
    }
    return m_template;
}

TDisplayContent::Filled TDisplayContent::Fill(TDM& dm, int lotId, const QStringList& paras)
{
    if (lotId != m_lotId) {
        m_lotId = lotId;
        m_attributes.reset();
        m_money.reset();
        m_calc.reset();
    }
    auto readAgain = [this](auto& kept, auto read, const char* what) {
        if (kept)
            return;
        auto r = read();
        if (r)
            kept = *r;
        else
            qWarning() << "display:" << what << "not read:" << r.error();
    };
    const int readsBefore = bool(m_attributes) + bool(m_calc);
    readAgain(m_attributes, [&] { return DisplayStore::LotAttributes(dm, lotId); }, "lot attributes");
    readAgain(m_calc, [&] { return DisplayStore::CalcFields(dm); }, "calculated values");
    if (readsBefore < 2)
        ++m_lotReads;
    // The start price and increment change during a lot ("修改起拍价格", a price cut stored as
    // the start), so their one row is read at every update; a failed read keeps what this lot
    // showed last rather than a start price of nothing.
    const Result<TLotMoney> money = DisplayStore::LotMoney(dm, lotId);
    if (money)
        m_money = *money;
    else
        qWarning() << "display: lot prices not read:" << money.error();

    Filled f;
    f.Items = m_haveTemplate ? m_template.Items : QList<TDisplayText>();
    f.ListPara = paras;
    f.MainMap = DisplayFill::ApplyConsoleValues(f.Items, f.ListPara);
    if (m_attributes)
        DisplayFill::ApplyLotAttributes(f.Items, *m_attributes, f.ListPara);
    if (m_money)
        DisplayFill::ApplyStartAndStep(f.Items, *m_money);
    if (m_calc)
        DisplayFill::ApplyCalcValues(f.Items, *m_calc, f.ListPara,
                                     [&dm](const QString& expr) { return CalcExpr::EvaluateToText(dm, expr); });
    return f;
}

void TDisplayContent::Forget()
{
    m_haveTemplate = false;
    m_template = TFaceTemplate();
    m_lotId = INT_MIN;
    m_attributes.reset();
    m_money.reset();
    m_calc.reset();
}
