/*
 * Reads picture size and pixels straight from PNG and BMP bytes, and answers nullopt for whatever
 * it does not take. Both public functions choose by the format text, then rely on one header check
 * per kind, pngHeader or bmp24, so size and decoding agree on the dimensions. PNG pixels go
 * through libpng, whose errors jump back into decodePng; BMP rows are copied by hand. The format
 * must already match the leading bytes, since the PNG signature is not compared here.
 */
#include "platform/graphics/DirectDecode.h"

#include <QtEndian>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace zem {

namespace {

quint32 be32(const QByteArray& b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

struct PngHeader {
    QSize size;
    int depth = 0;
    int colourType = 0;
};

// The IHDR chunk, when it is a valid one; the size is what libpng (and so Qt) reads from it.
std::optional<PngHeader> pngHeader(const QByteArray& b)
{
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. Every fixed offset read below lies inside them.
    if (b.size() < 33 || be32(b, 8) != 13 || std::memcmp(b.constData() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const quint32 width = be32(b, 16);
    const quint32 height = be32(b, 20);
    const int depth = quint8(b[24]);
    const int type = quint8(b[25]);
    if (width == 0 || height == 0 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX || b[26] != 0 || b[27] != 0 ||
        quint8(b[28]) > 1)
        return std::nullopt;
    const bool valid = (type == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                       (type == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                       ((type == 2 || type == 4 || type == 6) && (depth == 8 || depth == 16));
    if (!valid)
        return std::nullopt;
    return PngHeader{QSize(int(width), int(height)), depth, type};
}

// Chunks before the pixel data that make Qt's result other than the plain pixels: a colour space,
// or a transparent colour.
bool pngPlain(const QByteArray& b)
{
    // Each step adds the chunk's data length and 12 bytes of length, type and checksum: IHDR at 8
    // with 13 data bytes leads to 33. Running out of bytes before IDAT counts as not plain.
    qint64 at = 8;
    while (at + 12 <= b.size()) {
        const char* type = b.constData() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0)
            return true;
        for (const char* kind : {"iCCP", "sRGB", "gAMA", "cHRM", "tRNS"}) {
            if (std::memcmp(type, kind, 4) == 0)
                return false;
        }
        at += 12 + qint64(be32(b, at));
    }
    return false;
}

// Serves as both libpng's error pointer and its read pointer. It refers to the caller's bytes, so
// they must outlive the decoding.
struct PngInput {
    const QByteArray& bytes;
    qsizetype at = 8;
    std::jmp_buf failed{};
};

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// decodePng.
void pngError(png_structp png, png_const_charp)
{
    std::longjmp(static_cast<PngInput*>(png_get_error_ptr(png))->failed, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // The position never passes the end, so the difference stays non-negative.
    if (qsizetype(length) > input->bytes.size() - input->at)
        png_error(png, "truncated");
    std::memcpy(data, input->bytes.constData() + input->at, length);
    input->at += qsizetype(length);
}

std::optional<QImage> decodePng(const QByteArray& bytes)
{
    const std::optional<PngHeader> header = pngHeader(bytes);
    if (!header || header->depth != 8 || (header->colourType != 2 && header->colourType != 6) || !pngPlain(bytes))
        return std::nullopt;
    const bool alpha = header->colourType == 6;
    QImage image(header->size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    // The row pointers lead into the image's own buffer, so the image must not be copied or
    // detached until libpng has filled it.
    std::vector<png_bytep> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = image.scanLine(y);

    PngInput input{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // Zero on the first pass, 1 after pngError. The image and rows are declared above it, so this
    // return still destroys them normally.
    if (setjmp(input.failed)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &input, pngRead);
    // The signature counts as already read, matching the input's start at byte 8.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Qt's ARGB32 and RGB32 are 0xAARRGGBB words: B, G, R, A in memory on this little-endian machine.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transformations requested above, so they must come first; only then does the row
    // size include the filler byte.
    png_read_update_info(png, info);
    // libpng writes whole rows through the bare pointers, so a row must be exactly four bytes per
    // pixel.
    if (png_get_rowbytes(png, info) != png_size_t(image.width()) * 4)
        png_error(png, "unexpected row size");
    png_read_image(png, rows.data());
    // Reads on to the end of the PNG; an error here discards the finished pixels too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

struct BmpLayout {
    QSize size;
    quint32 pixels = 0;
};

// An uncompressed 24-bit picture with the common 40-byte header, stored bottom-up (QImageReader
// reports a top-down one's size as negative).
std::optional<BmpLayout> bmp24(const QByteArray& b)
{
    if (b.size() < 54 || le32(b, 14) != 40 || qFromLittleEndian<quint16>(b.constData() + 26) != 1 ||
        qFromLittleEndian<quint16>(b.constData() + 28) != 24 || le32(b, 30) != 0)
        return std::nullopt;
    const qint32 width = qint32(le32(b, 18));
    const qint32 height = qint32(le32(b, 22));
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const BmpLayout layout{QSize(width, height), le32(b, 10)};
    // Stored rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, stored as 16.
    const qint64 rowBytes = (qint64(width) * 3 + 3) / 4 * 4;
    if (layout.pixels < 54 || qint64(layout.pixels) + rowBytes * layout.size.height() > b.size())
        return std::nullopt;
    return layout;
}

std::optional<QImage> decodeBmp(const QByteArray& bytes)
{
    const std::optional<BmpLayout> layout = bmp24(bytes);
    if (!layout)
        return std::nullopt;
    QImage image(layout->size, QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const qsizetype rowBytes = (qsizetype(image.width()) * 3 + 3) / 4 * 4;
    for (int y = 0; y < image.height(); ++y) {
        // The last stored row is the top one: with height 3, y 0 reads stored row 2.
        const int stored = image.height() - 1 - y;
        const auto* in = reinterpret_cast<const uchar*>(bytes.constData()) + layout->pixels + stored * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace

// Accepts more PNGs than decodePictureDirect does: a palette or 16-bit one gets its size here but
// no pixels there.
std::optional<QSize> directPictureSize(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "png") {
        if (const std::optional<PngHeader> header = pngHeader(bytes))
            return header->size;
    } else if (format == "bmp") {
        if (const std::optional<BmpLayout> layout = bmp24(bytes))
            return layout->size;
    }
    return std::nullopt;
}

std::optional<QImage> decodePictureDirect(const QByteArray& format, const QByteArray& bytes)
{
    if (format == "png")
        return decodePng(bytes);
    if (format == "bmp")
        return decodeBmp(bytes);
    return std::nullopt;
}

} // namespace zem
