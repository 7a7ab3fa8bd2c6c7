/*
 * Converts file names between Linux bytes and QString, and makes paths absolute. Decoding walks
 * the bytes one UTF-8 sequence at a time and gives each byte that fits none its own lone
 * surrogate; encoding looks for those surrogates and puts the bytes back. absoluteFilePath decodes
 * the working folder the same way, so its result can go through encodeNativePath.
 */
#include "scene/NativePath.h"

#include <QDir>

#include <unistd.h>

#include <cstdlib>

namespace zem {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at data[i] (Unicode table 3-7), or 0 when there is none.
int sequenceLength(const unsigned char* data, qsizetype i, qsizetype size)
{
    const unsigned char lead = data[i];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end of a sequence cut
    // short.
    if (i + length > size)
        return 0;
    // Only the second byte has a narrower range for some leads; later ones take the full 0x80 to
    // 0xBF.
    if (data[i + 1] < low || data[i + 1] > high)
        return 0;
    for (int k = 2; k < length; ++k) {
        if (data[i + k] < 0x80 || data[i + k] > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

QString decodeNativePath(const QByteArray& native)
{
    const auto* data = reinterpret_cast<const unsigned char*>(native.constData());
    const qsizetype size = native.size();
    QString path;
    path.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const int length = sequenceLength(data, i, size);
        if (length == 0) {
            // A lone byte 0xE9 becomes U+DCE9. Only one byte is consumed, so decoding picks up
            // again at the very next one.
            path += QChar(char16_t(kEscapeBase + data[i]));
            ++i;
            continue;
        }
        path += QString::fromUtf8(native.constData() + i, length);
        i += length;
    }
    return path;
}

QByteArray encodeNativePath(const QString& path)
{
    QByteArray native;
    native.reserve(path.size());
    qsizetype runStart = 0;
    // Ordinary text is encoded in whole runs, so surrogate pairs stay together.
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            native += QStringView(path).mid(runStart, end - runStart).toUtf8();
    };
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        // A low surrogate after a high one is half of a real character, not an escaped byte.
        const bool paired = i > 0 && path.at(i - 1).isHighSurrogate();
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF && !paired) {
            flush(i);
            native += char(c - kEscapeBase);
            runStart = i + 1;
        }
    }
    flush(path.size());
    return native;
}

QString absoluteFilePath(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return {};
    if (path.startsWith(u'/'))
        return QDir::cleanPath(path);
    // QDir::currentPath() would decode the working folder's name through decodeName and lose bytes.
    char* folder = ::getcwd(nullptr, 0);
    if (!folder)
        return {};
    // Copied into the QByteArray first, because getcwd allocated the buffer and it is freed next.
    const QString base = decodeNativePath(QByteArray(folder));
    std::free(folder);
    return QDir::cleanPath(base + u'/' + path);
}

} // namespace zem
