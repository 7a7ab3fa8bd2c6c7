#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zem {

// A picture taken out of a Jet scene file's long-binary field, ready for the picture loader.
struct UnwrappedPicture {
    QByteArray bytes;         // a picture file; empty for an empty field
    QByteArray format;        // "bmp", "gif", "jpeg", "png", "ico", "wmf" or "emf"; empty for an empty field
    bool wasWrapped = false;  // it came inside a picture object stream
    bool headerAdded = false; // a bare device-independent bitmap that was given a file header
};

// A picture stored through a picture box is either a picture object stream (6C 74 00 00, a 4-byte
// little-endian length, then a picture file) or a bare picture file: BMP, GIF, JPEG, PNG, ICO,
// WMF, EMF, or a bitmap without its file header, which gets one here so the loader reads it.
// nullopt with *error when the bytes are none of these or are shorter than they say.
std::optional<UnwrappedPicture> unwrapStoredPicture(const QByteArray& stored, QString* error);

} // namespace zem
