/*
 * Window-free helpers for the lot picture dialog: fitting a picture into the preview rectangle,
 * suggesting a name from a chosen path, and producing the JPEG bytes to store.
 */
#include "lotpicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cmath>

QRect FitPicture(const QSize& panel, const QSize& picture)
{
    const int W = panel.width(), H = panel.height();
    const int w = picture.width(), h = picture.height();
    // A picture without area gets a zero-size rectangle at the panel's centre.
    if (w <= 0 || h <= 0)
        return QRect(W / 2, H / 2, 0, 0);
    // For example, 1026x409 in 513x409 gives factors 0.5 and 1, so f is 0.5 and the size is
    // 513x204 (204.5 rounds to even), placed at (0, 102).
    const double fx = w > W ? double(W) / w : 1.0;
    const double fy = h > H ? double(H) / h : 1.0;
    const double f = std::min(fx, fy);
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const int sw = int(std::nearbyint(w * f));
    const int sh = int(std::nearbyint(h * f));
    return QRect((W - sw) / 2, (H - sh) / 2, sw, sh);
}

QString NameFromFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

Result<QByteArray> JpegBytesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(file.errorString());
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    if (image.isNull())
        return Fail(reader.errorString());
    // A JPEG is stored byte for byte; any other readable format is decoded and re-encoded.
    if (format == "jpeg" || format == "jpg")
        return bytes;
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "JPG"))
        return Fail(QStringLiteral("cannot encode %1 as JPEG").arg(path));
    return jpeg;
}
