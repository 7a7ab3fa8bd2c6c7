/*
 * Turns the bytes of a stored picture field into a complete picture file and the name of its
 * format. unwrapStoredPicture takes off the 8-byte wrapper where there is one and hands the rest
 * to bareFile. That recognises complete files by their leading bytes first and only then tries the
 * bytes as a bitmap lacking its file header. A failure comes back as nullopt with the reason in
 * *error, while an empty field is a success with empty bytes.
 */
#include "scene/jet/StoredPicture.h"

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Joins single bytes, so neither the machine's byte order nor alignment matters. Nothing is
// checked here: the caller must know that at + 4 bytes exist.
quint32 le32(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// As le32, for two bytes; the caller must know that at + 2 bytes exist.
quint16 le16(const QByteArray& b, qsizetype at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// Appends the lowest byte first: 54 becomes 36 00 00 00 in hexadecimal.
void putLe32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// The format of a complete picture file, from its leading bytes.
QByteArray fileFormat(const QByteArray& b)
{
    if (b.startsWith("BM"))
        return "bmp";
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a"))
        return "gif";
    if (b.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (b.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    // Icons have no distinctive signature, so a zero word, a type of 1 and a nonzero image count
    // must do. The size test comes first because le16 does not check bounds.
    if (b.size() >= 6 && le16(b, 0) == 0 && le16(b, 2) == 1 && le16(b, 4) > 0)
        return "ico";
    // A placeable metafile, or a plain one (memory or disk type, 9-word header).
    if (b.startsWith("\xd7\xcd\xc6\x9a"))
        return "wmf";
    if (b.size() >= 6 && (le16(b, 0) == 1 || le16(b, 0) == 2) && le16(b, 2) == 9 &&
        (le16(b, 4) == 0x0100 || le16(b, 4) == 0x0300))
        return "wmf";
    // A bare bitmap starts with its header size (12, 40 and so on), which none of the tests in
    // this function match, so it falls through to the empty result.
    if (b.size() >= 44 && le32(b, 0) == 1 && b.mid(40, 4) == " EMF")
        return "emf";
    return {};
}

// Short is kept apart from NotOne so that bareFile can tell a truncated bitmap from bytes that are
// no bitmap at all.
enum class Dib { NotOne, Short, Sound };

// A device-independent bitmap: a BITMAPCOREHEADER or BITMAPINFOHEADER (or later) with its colour
// table and bits. *bitsOffset is where the bits start.
Dib inspectDib(const QByteArray& b, qint64* bitsOffset)
{
    if (b.size() < 12)
        return Dib::NotOne;
    const quint32 headerSize = le32(b, 0);
    qint64 width = 0, height = 0, planes = 0, bitCount = 0, compression = 0, sizeImage = 0, colours = 0;
    qint64 entrySize = 4, masks = 0;
    if (headerSize == 12) {
        // The 12-byte header holds unsigned 16-bit sizes and is followed by 3-byte colour entries,
        // not 4-byte ones.
        width = le16(b, 4);
        height = le16(b, 6);
        planes = le16(b, 8);
        bitCount = le16(b, 10);
        entrySize = 3;
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
            return Dib::NotOne;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (b.size() < 40)
            return Dib::NotOne;
        // Read as signed: a negative height marks a bitmap stored top row first, and qAbs below
        // turns it back into a row count.
        width = qint32(le32(b, 4));
        height = qint32(le32(b, 8));
        planes = le16(b, 12);
        bitCount = le16(b, 14);
        compression = le32(b, 16);
        sizeImage = le32(b, 20);
        colours = le32(b, 32);
        if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
            return Dib::NotOne;
        if (compression > 6)
            return Dib::NotOne;
        // BI_BITFIELDS and BI_ALPHABITFIELDS keep their masks after a 40-byte header.
        if (headerSize == 40 && compression == 3)
            masks = 12;
        else if (headerSize == 40 && compression == 6)
            masks = 16;
    } else {
        return Dib::NotOne;
    }
    if (planes != 1 || width <= 0 || width > 65535 || height == 0 || height < -65535 || height > 65535)
        return Dib::NotOne;
    // A count of 0 stands for the full colour table: 4 bits per pixel give 16 entries. Above 8
    // bits the count is taken as it is, since such a table is optional.
    if (bitCount <= 8) {
        const qint64 maximum = qint64(1) << bitCount;
        if (colours == 0)
            colours = maximum;
        if (colours > maximum)
            return Dib::NotOne;
    }
    *bitsOffset = headerSize + masks + colours * entrySize;
    qint64 bits = 0;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8 words, so
    // 32 bytes a row. The size of compressed bits cannot be worked out this way, so the header's
    // own figure is used, and a 0 there ends as Short.
    if (compression == 0 || compression == 3 || compression == 6)
        bits = ((width * bitCount + 31) / 32) * 4 * qAbs(height);
    else
        bits = sizeImage;
    if (bits <= 0 || *bitsOffset + bits > b.size())
        return Dib::Short;
    return Dib::Sound;
}

std::optional<UnwrappedPicture> bareFile(const QByteArray& b, QString* error)
{
    UnwrappedPicture picture;
    picture.format = fileFormat(b);
    if (!picture.format.isEmpty()) {
        picture.bytes = b;
        return picture;
    }
    qint64 bitsOffset = 0;
    switch (inspectDib(b, &bitsOffset)) {
    case Dib::Sound:
        break;
    case Dib::Short:
        *error = u"the stored bitmap is shorter than its header says"_s;
        return std::nullopt;
    case Dib::NotOne:
        *error = u"the stored bytes are not a picture of a known kind"_s;
        return std::nullopt;
    }
    // BITMAPFILEHEADER: "BM", file size, two reserved words, offset of the bits.
    picture.bytes.reserve(14 + b.size());
    picture.bytes.append("BM");
    putLe32(picture.bytes, quint32(14 + b.size()));
    // Both reserved words in one write.
    putLe32(picture.bytes, 0);
    // With a 40-byte header, no masks and no colour table this is 14 + 40 = 54.
    putLe32(picture.bytes, quint32(14 + bitsOffset));
    picture.bytes.append(b);
    picture.format = "bmp";
    picture.headerAdded = true;
    return picture;
}

} // namespace

std::optional<UnwrappedPicture> unwrapStoredPicture(const QByteArray& stored, QString* error)
{
    // Callers may pass a null error; pointing it at a local lets the code below write a reason
    // without checking.
    QString ignored;
    if (!error)
        error = &ignored;
    if (stored.isEmpty())
        return UnwrappedPicture{};
    // The length is given explicitly because the marker itself contains zero bytes.
    if (!stored.startsWith(QByteArrayView("lt\0\0", 4)))
        return bareFile(stored, error);

    if (stored.size() < 8) {
        *error = u"the stored picture is cut short"_s;
        return std::nullopt;
    }
    const quint32 length = le32(stored, 4);
    // Compared as 64-bit signed numbers, so a very large length stays positive and is refused.
    if (qint64(length) > stored.size() - 8) {
        *error =
            u"the stored picture is shorter than its header says (%1 of %2 bytes)"_s.arg(stored.size() - 8).arg(length);
        return std::nullopt;
    }
    if (length == 0)
        return UnwrappedPicture{{}, {}, true, false};
    // Bytes after the declared length are dropped. The inner bytes are not unwrapped a second
    // time, so a wrapper inside a wrapper is refused as an unknown kind.
    std::optional<UnwrappedPicture> inner = bareFile(stored.mid(8, length), error);
    if (inner)
        inner->wasWrapped = true;
    return inner;
}

} // namespace zem
