#include "benchsupport.h"

#include "messages.h"
#include "schema.h"
#include "sharedstate.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

double BenchStats::percentile(double p) const
{
    if (ms.isEmpty())
        return 0;
    QList<double> s = ms;
    std::sort(s.begin(), s.end());
    const int i = std::clamp(int(std::ceil(p / 100.0 * s.size())) - 1, 0, int(s.size()) - 1);
    return s.at(i);
}

void BenchStats::print(const char* what, int labelWidth) const
{
    std::printf("%-*s n=%4lld  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", labelWidth, what, (long long)ms.size(),
                percentile(50), percentile(99), percentile(100));
}

BenchAppDir::BenchAppDir(std::initializer_list<const char*> folders, const QString& templatePath)
    : m_tmp(templatePath)
{
    if (!m_tmp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return;
    }
    m_root = QDir(m_tmp.path()).absolutePath() + u'/';
    for (const char* f : folders)
        QDir().mkpath(m_root + QString::fromLatin1(f));
    AppPath = m_root;
    ResetSharedState();
    QString error;
    if (!CreateDatabaseFile(DatabaseFileName(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return;
    }
    m_dm = std::make_unique<TDM>();
    if (!m_dm->OpenFile(DatabaseFileName(), &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return;
    }
    DM = m_dm.get();
    m_ok = true;
}

BenchAppDir::~BenchAppDir()
{
    if (m_dm && DM == m_dm.get())
        DM = nullptr;
}

BenchMessages::BenchMessages()
{
    SetMessageHook([this](MsgKind kind, const QString& text) {
        if (kind != MsgKind::Question)
            m_texts.append(text);
        return true;
    });
}

BenchMessages::~BenchMessages()
{
    SetMessageHook({});
}

void BenchMessages::report() const
{
    if (!m_texts.isEmpty())
        std::printf("messages shown: %s\n", qPrintable(joined()));
}
