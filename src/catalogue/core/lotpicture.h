#pragma once
// Rules of the lot picture dialog that need no window: how a picture is fitted into the preview,
// the attachment name a chosen file suggests, and the JPEG content a picture file is stored as.

#include "result.h"

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

// The preview panel's size.
inline constexpr QSize PicturePanelSize(513, 409);

// Where a picture of `picture` size is drawn in a panel of `panel` size: reduced (never
// enlarged) by the smaller of the two side factors, sides rounded halves to even, centred with
// the offsets truncated.
QRect FitPicture(const QSize& panel, const QSize& picture);

// The name a chosen file suggests: its file name without folder, cut before the first ".".
QString NameFromFileName(const QString& path);

// The bytes stored for a chosen picture: the file itself when it is a JPEG, otherwise the
// picture re-encoded as JPEG; a failure when the file is no readable picture.
Result<QByteArray> JpegBytesOf(const QString& path);
