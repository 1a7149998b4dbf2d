#include "fontsubst.h"

#include <QFont>
#include <QFontDatabase>

namespace {

struct Substitution {
    QStringList windowsNames;
    QStringList candidates;   // best first
};

const QList<Substitution>& substitutions()
{
    // 宋体 is a Ming (serif) face, 黑体 a Gothic (sans) one, 楷体 the brush-script Kai face.
    static const QList<Substitution> table = {
        {{QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"), QStringLiteral("NSimSun")},
         {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC")}},
        {{QStringLiteral("黑体"), QStringLiteral("SimHei")},
         {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")}},
        {{QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi_GB2312"), QStringLiteral("楷体"), QStringLiteral("KaiTi")},
         {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")}},
    };
    return table;
}

} // namespace

QStringList FontSubstitutesFor(const QString& windowsFamily)
{
    const QStringList installed = QFontDatabase::families();
    for (const Substitution& s : substitutions()) {
        if (!s.windowsNames.contains(windowsFamily, Qt::CaseInsensitive))
            continue;
        QStringList found;
        for (const QString& c : s.candidates)
            if (installed.contains(c, Qt::CaseInsensitive))
                found.append(c);
        // Without any of them installed the names still do no harm: the font matcher falls
        // back as it would have anyway.
        return found.isEmpty() ? s.candidates : found;
    }
    return {};
}

void InstallFontSubstitutions()
{
    for (const Substitution& s : substitutions()) {
        const QStringList targets = FontSubstitutesFor(s.windowsNames.first());
        for (const QString& name : s.windowsNames)
            QFont::insertSubstitutions(name, targets);
    }
}

QFont DefaultFormFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    return f;
}
