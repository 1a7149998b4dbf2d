/*
 * Builds a new settings file for `fileName` from every section and key of `source`, leaving out
 * only the one pair, matched without regard to case.
 */
#include "inicopy.h"

GbkIniFile IniWithout(const GbkIniFile& source, const QString& fileName, const QString& section, const QString& key)
{
    GbkIniFile copy(fileName);
    for (const QString& s : source.Sections())
        for (const QString& k : source.Keys(s))
            if (s.compare(section, Qt::CaseInsensitive) != 0 || k.compare(key, Qt::CaseInsensitive) != 0)
                copy.WriteString(s, k, source.ReadString(s, k));
    return copy;
}
