#pragma once
// Settings files that once held a password: the same file without that one key.

#include "gbktext.h"

// A copy of `source`, to be saved as `fileName`, with every section and key but `key` of `section`.
GbkIniFile IniWithout(const GbkIniFile& source, const QString& fileName, const QString& section, const QString& key);
