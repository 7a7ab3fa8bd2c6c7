/*
 * Makes pictures of one colour as an image, as encoded bytes or as a file, the last two by way of
 * solidImage; a failed encode or write ends the program through qFatal, so callers need not check.
 */
#include "tests/support/TestPictures.h"

#include <QBuffer>

namespace zem::test {

QImage solidImage(const QSize& size, const QColor& colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QByteArray pictureBytes(const QSize& size, const QColor& colour, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!solidImage(size, colour).save(&buffer, format))
        qFatal("cannot encode a %s picture", format);
    return bytes;
}

QString writePicture(const QString& path, const QSize& size, const QColor& colour, const char* format)
{
    if (!solidImage(size, colour).save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace zem::test
