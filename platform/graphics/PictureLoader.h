#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace zem {

struct Picture {
    enum class Status { None, Loaded, Failed };
    Status status = Status::None;
    QImage image;  // set when Loaded, unless only the header was read
    QString error; // set when Failed, for messages and logs
    QSize size;    // the natural size, set when Loaded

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

// Every check of loadPictureFile/loadPictureBytes, without decoding the pixels: Loaded with the size
// and a null image when the file's kind, completeness, header and size limits pass. Damaged pixel data
// is found only by decoding.
Picture inspectPictureFile(const QString& path);
Picture inspectPictureBytes(const QByteArray& bytes);

// One picture of a batch: a file to read, or bytes to decode.
struct PictureSource {
    bool isFile = false;
    QString path;            // when isFile
    QByteArray bytes;        // otherwise
    bool headerOnly = false; // inspect instead of decoding
    bool forDisplay = false; // a decoded image in premultiplied ARGB32, or RGB32 without alpha
};

// Decodes a batch of pictures on worker threads, exactly as loadPictureFile/loadPictureBytes would
// one by one. Decoding starts at once, in the order of the sources; take() waits for only the picture
// asked for (decoding it on the caller's thread when no worker has started it, and decoding later
// ones while a worker finishes it), so the caller can build with the first pictures while later ones
// are still decoding. Each picture is taken once.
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
