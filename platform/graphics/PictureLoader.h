#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <vector>

namespace zem {

struct Picture {
    enum class Status { None, Loaded, Failed };
    Status status = Status::None;
    QImage image;  // set when Loaded
    QString error; // set when Failed, for messages and logs

    bool loaded() const { return status == Status::Loaded; }
    bool failed() const { return status == Status::Failed; }
};

// Decodes only BMP, GIF, JPEG, PNG and ICO, chosen from the leading bytes, under an allocation
// limit: a picture claiming more than 16384 pixels a side or 256 MiB of pixels fails before anything
// is allocated. A truncated picture is a failure, for files and bytes alike: a JPEG must end with
// its end marker (zero padding after it is allowed), a PNG must reach its IEND chunk, a GIF its
// trailer, a BMP or ICO must hold all the data its headers announce. A GIF gives its first frame.
// An empty path or an empty byte block gives no picture and no failure; a missing or unreadable
// file, anything but a regular file (folder, FIFO, device), a file over 64 MiB, or bytes of another
// kind, is a failure. Needs no GUI application.
Picture loadPictureFile(const QString& path);
Picture loadPictureBytes(const QByteArray& bytes);

// One picture of a batch: a file to read, or bytes to decode.
struct PictureSource {
    bool isFile = false;
    QString path;     // when isFile
    QByteArray bytes; // otherwise
};

// Decodes a batch of pictures on worker threads, exactly as loadPictureFile/loadPictureBytes would
// one by one. Decoding starts at once, in the order of the sources; take() waits for only the picture
// asked for (decoding it on the caller's thread when no worker has started it), so the caller can
// build with the first pictures while later ones are still decoding. Each picture is taken once.
// Destroying the batch stops the workers and waits for those still decoding.
class PictureBatch {
public:
    explicit PictureBatch(std::vector<PictureSource> sources);
    ~PictureBatch();
    PictureBatch(const PictureBatch&) = delete;
    PictureBatch& operator=(const PictureBatch&) = delete;

    int size() const;
    Picture take(int index);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// "bmp", "gif", "jpeg", "png", "ico", or empty when the leading bytes are none of these.
QByteArray sniffPictureFormat(const QByteArray& leadingBytes);

} // namespace zem
