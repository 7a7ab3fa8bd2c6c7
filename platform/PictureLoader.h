#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zem {

struct Picture {
    enum class Status { None, Loaded, Failed };
    Status status = Status::None;
    QImage image;   // set when Loaded
    QString error;  // set when Failed, for messages and logs

    bool loaded() const { return status == Status::Loaded; }
    bool failed() const { return status == Status::Failed; }
};

// Decodes only BMP, GIF, JPEG, PNG and ICO, chosen from the leading bytes, under an allocation
// limit. A truncated picture is a failure. An empty path or an empty byte block gives no picture
// and no failure; a missing or unreadable file, or bytes of another kind, is a failure.
Picture loadPictureFile(const QString& path);
Picture loadPictureBytes(const QByteArray& bytes);

// "bmp", "gif", "jpeg", "png", "ico", or empty when the leading bytes are none of these.
QByteArray sniffPictureFormat(const QByteArray& leadingBytes);

} // namespace zem
