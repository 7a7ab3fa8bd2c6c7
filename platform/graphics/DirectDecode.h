#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace zem {

// The commonest pictures decoded without QImageReader, whose set-up for each picture holds a lock
// shared by every thread (its plugin lookup): a picture batch on many cores would otherwise decode
// little faster than on one. Only kinds whose result is exactly what QImageReader gives are taken:
// 8-bit RGB and RGBA PNG without colour-space chunks, and uncompressed bottom-up 24-bit BMP. Everything else,
// and anything that fails here, gives nullopt, and the caller asks QImageReader as before.
// format is what sniffPictureFormat gave; bytes are complete (checked by the caller).

// The natural size, as QImageReader::size() would report it.
std::optional<QSize> directPictureSize(const QByteArray& format, const QByteArray& bytes);
// The decoded picture, in the format QImageReader gives it (RGB32 or ARGB32).
std::optional<QImage> decodePictureDirect(const QByteArray& format, const QByteArray& bytes);

} // namespace zem
