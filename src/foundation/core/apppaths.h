#pragma once
// Paths below the program folder. Files the program writes have one spelling (the one given
// here); files that come from outside are looked up without regard to case.

#include <QString>

// AppPath + a relative path; "\" in the relative path is taken as "/".
QString AppFile(const QString& relative);
// The folder of the running program with a trailing "/".
QString ProgramFolder();
// A plain file name: not empty, no separator, not "." or "..", not absolute, no NUL.
bool IsPlainFileName(const QString& name);
// `folder`/`name` when `name` is plain, otherwise empty: names from data stay inside their folder.
QString PathInFolder(const QString& folder, const QString& name);
// The existing file in `folder` whose name equals `name` without regard to case (exact match
// first); empty when there is none or the name is not plain.
QString FindFileNoCase(const QString& folder, const QString& name);
// Makes sure a folder exists; false when it cannot be made.
bool EnsureFolder(const QString& folder);
