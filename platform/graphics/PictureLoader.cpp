#include "platform/graphics/PictureLoader.h"

#include "platform/graphics/DirectDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtEndian>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
constexpr int kAllocationLimitMB = 256;
constexpr int kMaxSide = 16384;
constexpr qint64 kMaxImageBytes = qint64(kAllocationLimitMB) * 1024 * 1024;

quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

bool pngComplete(const QByteArray& b)
{
    // Walks the chunks from the signature to IEND; a chunk running past the end means truncation.
    qint64 at = 8;
    while (at + 12 <= b.size()) {
        const qint64 length = qFromBigEndian<quint32>(b.constData() + at);
        if (b.mid(at + 4, 4) == "IEND")
            return true;
        at += 12 + length;
    }
    return false;
}

bool jpegComplete(const QByteArray& b)
{
    // Some writers pad a finished file with zero bytes.
    qsizetype end = b.size();
    while (end > 0 && b[end - 1] == '\0')
        --end;
    return end >= 4 && b[end - 2] == '\xFF' && b[end - 1] == '\xD9';
}

struct BmpHeader {
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
};

std::optional<BmpHeader> bmpHeader(const QByteArray& b)
{
    if (b.size() < 26)
        return std::nullopt;
    BmpHeader h;
    if (le32(b, 14) == 12) { // the old OS/2 header
        h.width = le16(b, 18);
        h.height = le16(b, 20);
        h.bitsPerPixel = le16(b, 24);
        return h;
    }
    if (b.size() < 34)
        return std::nullopt;
    h.width = qint32(le32(b, 18));
    h.height = qint32(le32(b, 22));
    h.bitsPerPixel = le16(b, 28);
    h.compression = le32(b, 30);
    return h;
}

bool bmpComplete(const QByteArray& b)
{
    const std::optional<BmpHeader> h = bmpHeader(b);
    if (!h)
        return false;
    const quint64 size = quint64(b.size());
    const quint32 declaredSize = le32(b, 2);
    const quint32 pixelOffset = le32(b, 10);
    if (size < declaredSize || size <= pixelOffset)
        return false;
    // Uncompressed rows (also with bit fields) must all be there; the decoder would not notice.
    if (h->compression == 0 || h->compression == 3) {
        const quint64 rowBytes = (quint64(qAbs(h->width)) * quint64(h->bitsPerPixel) + 31) / 32 * 4;
        if (quint64(pixelOffset) + rowBytes * quint64(qAbs(h->height)) > size)
            return false;
    }
    return true;
}

bool icoComplete(const QByteArray& b)
{
    if (b.size() < 6)
        return false;
    const int count = le16(b, 4);
    if (count == 0 || b.size() < 6 + 16 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        if (quint64(le32(b, entry + 12)) + le32(b, entry + 8) > quint64(b.size()))
            return false;
    }
    return true;
}

bool complete(const QByteArray& format, const QByteArray& b)
{
    if (format == "png")
        return pngComplete(b);
    if (format == "jpeg")
        return jpegComplete(b);
    if (format == "gif")
        return b.endsWith(';');
    if (format == "bmp")
        return bmpComplete(b);
    return icoComplete(b);
}

// The largest size the decoder may allocate for: a GIF's canvas is its logical screen, whatever its
// frames say.
QSize claimedSize(const QByteArray& format, const QByteArray& b, QImageReader& reader)
{
    QSize size = reader.size().expandedTo(QSize(0, 0));
    if (format == "gif" && b.size() >= 10)
        size = size.expandedTo(QSize(le16(b, 6), le16(b, 8)));
    return size;
}

Picture failure(const QString& what, const QString& reason)
{
    Picture picture;
    picture.status = Picture::Status::Failed;
    picture.error = what + u": "_s + reason;
    return picture;
}

Picture decode(const QByteArray& bytes, const QString& what, bool pixels = true)
{
    if (bytes.isEmpty())
        return {};
    const QByteArray format = sniffPictureFormat(bytes);
    if (format.isEmpty())
        return failure(what, u"not a BMP, GIF, JPEG, PNG or ICO picture"_s);
    if (!complete(format, bytes))
        return failure(what, u"the %1 data is truncated"_s.arg(QString::fromLatin1(format.toUpper())));

    // The common kinds first, without QImageReader; what they leave (or fail) goes on as before.
    if (const std::optional<QSize> known = directPictureSize(format, bytes)) {
        if (known->width() > kMaxSide || known->height() > kMaxSide ||
            qint64(known->width()) * known->height() * 4 > kMaxImageBytes)
            return failure(what,
                           u"the picture is too large (%1 x %2 pixels)"_s.arg(known->width()).arg(known->height()));
        if (!pixels)
            return Picture{Picture::Status::Loaded, QImage(), QString(), *known};
        if (std::optional<QImage> image = decodePictureDirect(format, bytes))
            return Picture{Picture::Status::Loaded, std::move(*image), QString(), *known};
    }

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the format the leading bytes name; Qt would otherwise try others, text formats included.
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(kAllocationLimitMB);
    // A few bytes can claim a huge picture: refuse it before anything is allocated.
    const QSize size = claimedSize(format, bytes, reader);
    if (size.width() > kMaxSide || size.height() > kMaxSide ||
        qint64(size.width()) * size.height() * 4 > kMaxImageBytes)
        return failure(what, u"the picture is too large (%1 x %2 pixels)"_s.arg(size.width()).arg(size.height()));

    Picture picture;
    if (!pixels) {
        if (!reader.canRead() || size.isEmpty())
            return failure(what, reader.errorString());
        picture.size = size;
        picture.status = Picture::Status::Loaded;
        return picture;
    }
    picture.image = reader.read();
    if (picture.image.isNull())
        return failure(what, reader.errorString());
    // A damaged header can make the decoder read a size other than the one it reported first.
    const QSize read = picture.image.size();
    if (read.width() > kMaxSide || read.height() > kMaxSide)
        return failure(what, u"the picture is too large (%1 x %2 pixels)"_s.arg(read.width()).arg(read.height()));
    picture.size = read;
    picture.status = Picture::Status::Loaded;
    return picture;
}

} // namespace

QByteArray sniffPictureFormat(const QByteArray& b)
{
    if (b.startsWith("BM"))
        return "bmp";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return "gif";
    if (b.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (b.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (b.startsWith(QByteArray("\0\0\1\0", 4)))
        return "ico";
    return {};
}

Picture loadPictureBytes(const QByteArray& bytes)
{
    return decode(bytes, u"Cannot read the picture"_s);
}

Picture inspectPictureBytes(const QByteArray& bytes)
{
    return decode(bytes, u"Cannot read the picture"_s, false);
}

namespace {

Picture readPictureFile(const QString& path, bool pixels)
{
    if (path.isEmpty())
        return {};
    const QString what = u"Cannot read the picture \"%1\""_s.arg(path);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // strerror_r: batches read files on several threads at once.
        char buffer[256];
        const int error = errno;
        return failure(what, error == ENOENT ? u"no such file"_s
                                             : QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer)));
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return failure(what, file.errorString());
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return failure(what, u"not a regular file"_s);
    if (st.st_size > kMaxFileBytes)
        return failure(what, u"the file is larger than 64 MiB"_s);
    // Asking for the limit would allocate 64 MiB for every picture; one byte more than the size seen
    // still tells a file that grew past the limit.
    const QByteArray bytes = file.read(qMin(qint64(st.st_size), kMaxFileBytes) + 1);
    if (bytes.size() > kMaxFileBytes)
        return failure(what, u"the file is larger than 64 MiB"_s);
    if (bytes.isEmpty())
        return failure(what, u"the file is empty"_s);
    return decode(bytes, what, pixels);
}

} // namespace

Picture loadPictureFile(const QString& path)
{
    return readPictureFile(path, true);
}

Picture inspectPictureFile(const QString& path)
{
    return readPictureFile(path, false);
}

namespace {

Picture loadSource(const PictureSource& source)
{
    if (source.headerOnly)
        return source.isFile ? inspectPictureFile(source.path) : inspectPictureBytes(source.bytes);
    Picture picture = source.isFile ? loadPictureFile(source.path) : loadPictureBytes(source.bytes);
    if (source.forDisplay && picture.loaded()) {
        const QImage::Format format = picture.image.format();
        if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
            picture.image = picture.image.convertToFormat(
                picture.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
    return picture;
}

} // namespace

// Workers take the pictures in order; a caller asking for one nobody has started decodes it itself,
// so the caller's thread never waits idle on a machine with few cores.
struct PictureBatch::Impl {
    enum class State : unsigned char { Waiting, Decoding, Done };

    std::vector<PictureSource> sources;
    std::vector<Picture> results;
    std::vector<State> states;
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;   // the next picture a worker takes
    int workers = 0;   // workers still running
    bool stop = false; // set when the batch goes: workers take no more

    // Claims picture i for the calling thread; false when another has it already.
    bool claim(size_t i)
    {
        if (states[i] != State::Waiting)
            return false;
        states[i] = State::Decoding;
        return true;
    }

    void decode(size_t i, std::unique_lock<std::mutex>& lock)
    {
        lock.unlock();
        Picture picture = loadSource(sources[i]);
        lock.lock();
        results[i] = std::move(picture);
        states[i] = State::Done;
        changed.notify_all();
    }

    void work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop && next < sources.size()) {
            const size_t i = next++;
            if (claim(i))
                decode(i, lock);
        }
        --workers;
        changed.notify_all();
    }
};

PictureBatch::PictureBatch(std::vector<PictureSource> sources) : d(std::make_unique<Impl>())
{
    const size_t count = sources.size();
    d->sources = std::move(sources);
    d->results.resize(count);
    d->states.assign(count, Impl::State::Waiting);
    // A single picture is decoded when asked for: starting a worker would cost more than it saves.
    if (count < 2)
        return;
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = int(qMin<size_t>(count, size_t(qMax(1, pool->maxThreadCount()))));
    d->workers = workers;
    for (int w = 0; w < workers; ++w)
        pool->start([impl = d.get()] { impl->work(); });
}

PictureBatch::~PictureBatch()
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->stop = true;
    d->changed.wait(lock, [this] { return d->workers == 0; });
}

int PictureBatch::size() const
{
    return int(d->sources.size());
}

Picture PictureBatch::take(int index)
{
    if (index < 0 || size_t(index) >= d->sources.size())
        return {};
    const size_t i = size_t(index);
    std::unique_lock<std::mutex> lock(d->mutex);
    if (d->claim(i))
        d->decode(i, lock);
    // While a worker finishes this one, the caller decodes the next waiting picture instead of
    // sleeping: on few cores, waiting and waking for each picture cost more than the decoding.
    while (d->states[i] != Impl::State::Done) {
        while (d->next < d->sources.size() && d->states[d->next] != Impl::State::Waiting)
            ++d->next;
        if (d->stop || d->next >= d->sources.size()) {
            d->changed.wait(lock, [this, i] { return d->states[i] == Impl::State::Done; });
            break;
        }
        const size_t other = d->next++;
        d->claim(other);
        d->decode(other, lock);
    }
    return std::move(d->results[i]);
}

} // namespace zem
