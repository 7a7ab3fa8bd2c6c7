#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace zem::test {

// Pictures of one colour, for scenes and dialogs under test.
QImage solidImage(const QSize& size, const QColor& colour, QImage::Format format = QImage::Format_RGB32);
// Encoded as PNG (or another format Qt writes); fails the test program when it cannot.
QByteArray pictureBytes(const QSize& size, const QColor& colour, const char* format = "PNG");
// Written to the path, which it returns.
QString writePicture(const QString& path, const QSize& size, const QColor& colour, const char* format = "PNG");

} // namespace zem::test
