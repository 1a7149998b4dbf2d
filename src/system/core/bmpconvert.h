#pragma once
// Batch conversion of a folder's BMP pictures to JPEG files beside them.

#include <QString>
#include <QStringList>
#include <functional>

// The files of `folder` (not of its subfolders) whose names end ".bmp" without regard to case,
// names only, in alphabetical order.
QStringList ListBmpFiles(const QString& folder);

// The JPEG name for a BMP name: the name without its last three characters + "JPG"
// (photo.bmp gives photo.JPG).
QString JpegNameFor(const QString& bmpName);

// Converts each named file of `folder` in list order at the default JPEG quality, replacing an
// existing target and keeping the BMP. A file that cannot be read or written is skipped.
// `done` is called after each file with its index; returns how many were converted.
int ConvertBmpFiles(const QString& folder, const QStringList& names,
                    const std::function<void(int index, bool converted)>& done = {});
