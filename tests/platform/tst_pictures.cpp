/*
 * Checks the picture loader with fixtures built in memory: small pictures of each kind, the same
 * ones cut short or damaged, and headers that claim huge sizes. The helpers build the bytes, and
 * many tests pass them both to loadPictureBytes and, through a file in the temporary directory, to
 * loadPictureFile, since the two must agree. Three outcomes are kept apart: loaded, failed with a
 * message, and None when there was nothing to load. Qt's own reader serves as the measure for
 * decoded pixels, and single loads as the measure for batches.
 */
#include "platform/graphics/PictureLoader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using zem::Picture;

namespace {

// A 1 x 1 GIF with red and blue in its colour table: each frame is one LZW block of one pixel.
QByteArray gifFrame(char lzwCode)
{
    // The lengths are given because the literals hold zero bytes, at which a plain C string would
    // end. The colour is chosen by lzwCode alone; the 0x01 after it completes the end code.
    return QByteArray("\x2C\0\0\0\0\x01\0\x01\0\0", 10) + QByteArray("\x02\x02", 2) + lzwCode + QByteArray("\x01\0", 2);
}

// The header takes 13 bytes, with the screen's width at byte 6 and its height at byte 8, where
// gifClaiming overwrites them. The closing semicolon is the GIF trailer, the byte that the
// "without its last byte" row takes away.
QByteArray gif(const QList<char>& frames)
{
    QByteArray b("GIF89a\x01\0\x01\0\x80\0\0", 13);
    b += QByteArray("\xFF\0\0\0\0\xFF", 6); // red, blue
    for (char code : frames)
        b += QByteArray("\x21\xF9\x04\0\x0A\0\0\0", 8) + gifFrame(code);
    return b + ';';
}
// Codes are three bits wide, lowest bits first. 0x44 gives 4 (clear), then 0 (the first colour),
// then the low bits of 5 (end), whose top bit is in the next byte. 0x4C differs only in the middle
// code, which is 1.
constexpr char kRedPixel = 0x44;
constexpr char kBluePixel = 0x4C;

// A format that Qt cannot write here stops the whole run; an empty fixture would make later checks
// fail for a misleading reason.
QByteArray saved(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot write a %s fixture", format);
    return bytes;
}

// loadsEveryKind expects this size and colour, so change them together.
QByteArray encoded(const char* format, const QSize& size = QSize(5, 3))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    return saved(image, format);
}

// Qt reads GIF but does not write it, so that kind is built by hand and is 1 x 1 rather than 5 x
// 3.
QByteArray pictureOf(const QByteArray& kind)
{
    if (kind == "gif")
        return gif({kRedPixel});
    return encoded(kind.constData());
}

// There is no range check here or in putLittleEndian: four bytes must exist from the given
// position.
void putBigEndian(QByteArray& b, qsizetype at, quint32 v)
{
    qToBigEndian(v, b.data() + at);
}

void putLittleEndian(QByteArray& b, qsizetype at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Rewrites the size in a PNG's header (and its checksum) so that the file claims another size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Eight bytes of signature and the chunk's length and type come before the width at byte 16.
    // The checksum must be made anew, or the file could be refused as damaged before its size is
    // looked at.
    QByteArray b = encoded("png");
    putBigEndian(b, 16, width);
    putBigEndian(b, 20, height);
    // The CRC of IHDR covers its type and data: bytes 12..28.
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 12; i < 29; ++i) {
        crc ^= quint8(b[i]);
        // One step of the reflected CRC-32 for each bit: 0 - (crc & 1) is all ones when the low
        // bit is set and zero otherwise, so the polynomial is mixed in only when a one is shifted
        // out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    putBigEndian(b, 29, ~crc);
    return b;
}

// A BMP header has no checksum, so the two fields can simply be replaced. The height is signed, a
// negative one meaning rows stored from the top; the cast keeps its bits, so -100000 is written as
// 4294867296.
QByteArray bmpClaiming(qint32 width, qint32 height)
{
    QByteArray b = encoded("bmp");
    putLittleEndian(b, 18, quint32(width));
    putLittleEndian(b, 22, quint32(height));
    return b;
}

// Only the logical screen grows; the frame inside stays 1 x 1.
QByteArray gifClaiming(quint16 width, quint16 height)
{
    QByteArray b = gif({kRedPixel});
    qToLittleEndian(width, b.data() + 6);
    qToLittleEndian(height, b.data() + 8);
    return b;
}

// A picture with every pixel different, with alpha when the format has it.
QImage varied(const QSize& size, QImage::Format format)
{
    // Built with alpha first and converted at the end, so each format gets the nearest it can
    // hold. Pixel (1, 0) is red 37, green 0, blue 11, alpha 7, and (0, 1) is 0, 53, 11, 29:
    // swapped axes or channels would show.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x * 37 % 256, y * 53 % 256, (x + y) * 11 % 256, (x * 7 + y * 29) % 256));
    }
    return image.convertToFormat(format);
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void sniff_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        // No length is given, so the bytes end before the zero: three are enough to be taken for a
        // BMP.
        QTest::newRow("bmp") << QByteArray("BM\x36\0") << QByteArray("bmp");
        QTest::newRow("gif87a") << QByteArray("GIF87a..") << QByteArray("gif");
        QTest::newRow("gif89a") << QByteArray("GIF89a..") << QByteArray("gif");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0") << QByteArray("jpeg");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1A\n....") << QByteArray("png");
        QTest::newRow("ico") << QByteArray("\0\0\1\0\1\0", 6) << QByteArray("ico");
        // Differs from the icon above only in the type field, 2 instead of 1, so the leading zeros
        // alone must not decide.
        QTest::newRow("cursor") << QByteArray("\0\0\2\0\1\0", 6) << QByteArray();
        QTest::newRow("gif other version") << QByteArray("GIF88a..") << QByteArray();
        // The letters PNG are not enough; the signature's line-end bytes have to match too.
        QTest::newRow("png without its line ends") << QByteArray("\x89PNG....") << QByteArray();
        QTest::newRow("xpm") << QByteArray("/* XPM */\nstatic char*") << QByteArray();
        QTest::newRow("svg") << QByteArray("<svg xmlns=") << QByteArray();
        QTest::newRow("short") << QByteArray("B") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void sniff()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(zem::sniffPictureFormat(bytes), format);
    }

    void loadsEveryKind_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour"); // invalid: lossy, not compared
        QTest::newRow("bmp") << QByteArray("bmp") << QSize(5, 3) << QColor(10, 200, 30);
        QTest::newRow("png") << QByteArray("png") << QSize(5, 3) << QColor(10, 200, 30);
        QTest::newRow("ico") << QByteArray("ico") << QSize(5, 3) << QColor(10, 200, 30);
        QTest::newRow("jpeg") << QByteArray("jpeg") << QSize(5, 3) << QColor();
        QTest::newRow("gif") << QByteArray("gif") << QSize(1, 1) << QColor(Qt::red);
    }
    void loadsEveryKind()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        const QByteArray bytes = pictureOf(kind);
        const QString path = write(u"picture."_s + QString::fromLatin1(kind), bytes);

        // Bytes and file must give the same result. Only one pixel is compared, as the fixtures
        // have a single colour, and rgb() leaves alpha out.
        for (const Picture& picture : {zem::loadPictureBytes(bytes), zem::loadPictureFile(path)}) {
            QVERIFY2(picture.loaded(), qPrintable(picture.error));
            QCOMPARE(picture.image.size(), size);
            if (colour.isValid())
                QCOMPARE(picture.image.pixelColor(0, 0).rgb(), colour.rgb());
        }
    }

    // The kinds decoded without QImageReader come out exactly as it gives them, format included;
    // the others are left to it.
    void sameAsQtDecoder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An odd width brings in row padding: 7 pixels of 24 bits take 21 bytes, which BMP pads to
        // 24. A decoder that forgot this would shift each row after the first.
        const QSize odd(7, 5);
        QTest::newRow("png rgb") << saved(varied(odd, QImage::Format_RGB32), "png");
        QTest::newRow("png rgba") << saved(varied(odd, QImage::Format_ARGB32), "png");
        QTest::newRow("png premultiplied") << saved(varied(odd, QImage::Format_ARGB32_Premultiplied), "png");
        QTest::newRow("png grey") << saved(varied(odd, QImage::Format_Grayscale8), "png");
        QTest::newRow("png palette") << saved(varied(odd, QImage::Format_Indexed8), "png");
        QTest::newRow("png 16 bits") << saved(varied(odd, QImage::Format_RGBA64), "png");
        QImage described = varied(odd, QImage::Format_RGB32);
        described.setColorSpace(QColorSpace::DisplayP3);
        QTest::newRow("png with a colour space") << saved(described, "png");
        QTest::newRow("bmp 24 bits") << saved(varied(odd, QImage::Format_RGB32), "bmp");
        QTest::newRow("bmp 24 bits, one pixel") << saved(varied(QSize(1, 1), QImage::Format_RGB32), "bmp");
        QTest::newRow("bmp 32 bits") << saved(varied(odd, QImage::Format_ARGB32), "bmp");
        QTest::newRow("bmp palette") << saved(varied(odd, QImage::Format_Indexed8), "bmp");
    }
    void sameAsQtDecoder()
    {
        QFETCH(QByteArray, bytes);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, zem::sniffPictureFormat(bytes));
        // Asked for before read(), which moves the reader past the header that holds the size.
        const QSize size = reader.size();
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());

        const Picture picture = zem::loadPictureBytes(bytes);
        QVERIFY2(picture.loaded(), qPrintable(picture.error));
        QCOMPARE(picture.image.format(), expected.format());
        QCOMPARE(picture.image, expected);
        // The size told without decoding must be the one Qt's reader finds in the header.
        QCOMPARE(zem::inspectPictureBytes(bytes).size, size);
    }

    // An empty path or empty bytes mean that no picture was asked for: None, without a message. A
    // file that exists but is empty is a failure instead, as filesThatAreNoPictures checks.
    void nothingToLoad()
    {
        QCOMPARE(zem::loadPictureFile(QString()).status, Picture::Status::None);
        QCOMPARE(zem::loadPictureBytes(QByteArray()).status, Picture::Status::None);
        QVERIFY(zem::loadPictureBytes(QByteArray()).error.isEmpty());
    }

    // The file's kind comes from its bytes, never from its name.
    void extensionDoesNotMatter()
    {
        const Picture picture = zem::loadPictureFile(write(u"really-a-png.bmp"_s, encoded("png")));
        QVERIFY2(picture.loaded(), qPrintable(picture.error));
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("xpm") << QByteArray("/* XPM */\nstatic char* x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n")
                             << u"not a BMP, GIF, JPEG, PNG or ICO picture"_s;
        QTest::newRow("xbm") << QByteArray("#define x_width 1\n#define x_height 1\nstatic char x_bits[] = {0x01};\n")
                             << u"not a BMP"_s;
        QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>")
                             << u"not a BMP"_s;
        QTest::newRow("text") << QByteArray("hello") << u"not a BMP"_s;
        for (const char* kind : {"bmp", "gif", "jpeg", "png", "ico"}) {
            const QByteArray whole = pictureOf(kind);
            QTest::newRow(qPrintable(u"%1 cut in half"_s.arg(QLatin1String(kind))))
                << whole.left(whole.size() / 2) << u"truncated"_s;
            // Even one missing byte must be noticed, although what is left may still hold all the
            // pixels, as in a GIF that lacks only its trailer.
            QTest::newRow(qPrintable(u"%1 without its last byte"_s.arg(QLatin1String(kind))))
                << whole.chopped(1) << u"truncated"_s;
        }
        // Four bytes of chunk type and two of data are skipped, then one byte of the compressed
        // pixels is changed while the length stays right. The empty reason is contained in any
        // message, so the row asks only for a failure.
        QTest::newRow("png damaged inside") << [] {
            QByteArray b = encoded("png");
            b[b.indexOf("IDAT") + 6] = char(b[b.indexOf("IDAT") + 6] ^ 0x5A);
            return b;
        }() << QString();
        // These files hold the data of 15 pixels, so the claim must be refused from the header,
        // and as too large rather than truncated. Even 16000 x 16000 would take 1024000000 bytes
        // at four a pixel.
        QTest::newRow("png claiming 20000 x 20000") << pngClaiming(20000, 20000) << u"too large"_s;
        QTest::newRow("png claiming 100000 x 100000") << pngClaiming(100000, 100000) << u"too large"_s;
        QTest::newRow("png claiming 16000 x 16000") << pngClaiming(16000, 16000) << u"too large"_s;
        // The decoder would fill in the missing rows of these without a word.
        QTest::newRow("bmp claiming 8000 x 8000") << bmpClaiming(8000, 8000) << u"truncated"_s;
        // Rows of 300000 bytes times 100000 make 30000000000 bytes, more than 32 bits can hold,
        // and the negative height below would turn the product negative. Neither may slip past the
        // comparison with the file's real length.
        QTest::newRow("bmp claiming 100000 x 100000") << bmpClaiming(100000, 100000) << u"truncated"_s;
        QTest::newRow("bmp claiming 100000 x -100000") << bmpClaiming(100000, -100000) << u"truncated"_s;
        // Found by fuzzing: the decoder reads this header as 255 x 32768, whatever it reported first.
        QTest::newRow("bmp with a damaged header")
            << QByteArray::fromHex(
                   "424d020000008a0000007c00000007ffffffff0000800100180000000000780050505050505050505050505050505050"
                   "50505050505000000000505050505000000000080000000000000000ff0000ff0000ff00b7ff0000ff00424d02000000"
                   "010000008a0000007c00000007ffffffff00008001000200000000000000000000010000008a0000007c00000007ffff"
                   "ffff00008001001800000000007800505050505050505050505050505050505050505050500000000050505050500000"
                   "0000080000000000000000ff0000ff0000ff00b7ff0000ff00424d02000000010000008a0000007c00000007ffffffff"
                   "000080010002000000000000000000ff0000ff000000")
            << u"too large"_s;
        // The frame is 1 x 1, but the decoder allocates the whole logical screen.
        QTest::newRow("gif claiming 20000 x 20000") << gifClaiming(20000, 20000) << u"too large"_s;
        // At four bytes a pixel this screen would take 324000000 bytes, so the limit must lie
        // below that.
        QTest::newRow("gif claiming 9000 x 9000") << gifClaiming(9000, 9000) << u"too large"_s;
    }
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = write(u"broken"_s, bytes);
        for (const Picture& picture : {zem::loadPictureBytes(bytes), zem::loadPictureFile(path)}) {
            QCOMPARE(picture.status, Picture::Status::Failed);
            // A failed load must not hand out the part that was decoded before the error.
            QVERIFY(picture.image.isNull());
            QVERIFY2(picture.error.contains(reason), qPrintable(picture.error));
        }
        // Only the file's message can name a path, so this is checked apart from the loop.
        QVERIFY(zem::loadPictureFile(path).error.contains(path));
    }

    // Zero padding after the end marker is common in cameras' files and is no truncation.
    void jpegWithPadding()
    {
        // The search for the end marker must therefore look past trailing zeros, not just at the
        // last two bytes.
        const Picture picture = zem::loadPictureBytes(encoded("jpeg") + QByteArray(16, '\0'));
        QVERIFY2(picture.loaded(), qPrintable(picture.error));
    }

    // Both orders are tried: with one alone, a loader that gave the last frame, or always the same
    // colour, could pass.
    void gifGivesItsFirstFrame()
    {
        const Picture picture = zem::loadPictureBytes(gif({kRedPixel, kBluePixel}));
        QVERIFY2(picture.loaded(), qPrintable(picture.error));
        QCOMPARE(picture.image.pixelColor(0, 0).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(zem::loadPictureBytes(gif({kBluePixel, kRedPixel})).image.pixelColor(0, 0).rgb(),
                 QColor(Qt::blue).rgb());
    }

    void filesThatAreNoPictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << m_dir.filePath(u"missing.png"_s) << u"no such file"_s;
        QTest::newRow("folder") << m_dir.path() << u"not a regular file"_s;
        QTest::newRow("fifo") << m_dir.filePath(u"fifo"_s) << u"not a regular file"_s;
        QTest::newRow("null device") << u"/dev/null"_s << u"not a regular file"_s;
        // Reading this to its end would never finish, so the kind of file must be checked before
        // its content is read.
        QTest::newRow("endless device") << u"/dev/zero"_s << u"not a regular file"_s;
        QTest::newRow("empty file") << m_dir.filePath(u"empty.png"_s) << u"empty"_s;
        QTest::newRow("huge file") << m_dir.filePath(u"huge.png"_s) << u"larger than 64 MiB"_s;
        QTest::newRow("link to a picture") << m_dir.filePath(u"link.png"_s) << QString();
    }
    // The rows only name paths; the files are made here, again for each row, so that a row can be
    // run alone. mkfifo fails on an existing name, hence the check before it, while write() simply
    // overwrites.
    void filesThatAreNoPictures()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        const QString fifo = m_dir.filePath(u"fifo"_s);
        if (!QFile::exists(fifo))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        write(u"empty.png"_s, {});
        QFile huge(write(u"huge.png"_s, encoded("png")));
        // One byte over the limit of 67108864. The file begins with a real PNG, so only its length
        // can be the reason for refusing it.
        QVERIFY(huge.resize(64 * 1024 * 1024 + 1)); // sparse: costs no disk
        // From the second row on the link is already there and this call fails, which does no
        // harm: the old link leads to the same target. A link is followed, so this row must load.
        QFile::link(write(u"target.png"_s, encoded("png")), m_dir.filePath(u"link.png"_s));

        const Picture picture = zem::loadPictureFile(path);
        if (reason.isEmpty()) {
            QVERIFY2(picture.loaded(), qPrintable(picture.error));
            return;
        }
        QCOMPARE(picture.status, Picture::Status::Failed);
        QVERIFY2(picture.error.contains(reason), qPrintable(picture.error));
    }

    // A batch decodes on worker threads but gives, in the sources' order, what one-by-one loads give:
    // the same pictures, and the same failures with the same messages.
    void batchGivesWhatSingleLoadsGive()
    {
        std::vector<zem::PictureSource> sources;
        for (const char* kind : {"bmp", "gif", "jpeg", "png", "ico"}) {
            const QByteArray bytes = pictureOf(kind);
            // Each kind comes three times: as bytes, as a file and as bytes cut short, so
            // successes and failures are mixed in the batch.
            sources.push_back({false, QString(), bytes});
            sources.push_back({true, write(u"batch."_s + QLatin1String(kind), bytes), QByteArray()});
            sources.push_back({false, QString(), bytes.chopped(1)});
        }
        sources.push_back({false, QString(), pngClaiming(100000, 100000)});
        sources.push_back({false, QString(), QByteArray("hello")});
        sources.push_back({false, QString(), QByteArray()});
        sources.push_back({true, QString(), QByteArray()});
        sources.push_back({true, m_dir.filePath(u"missing.png"_s), QByteArray()});
        // batch.png was written as a file in the loop above, so this path cannot be opened, for
        // another reason than a missing name.
        sources.push_back({true, m_dir.filePath(u"batch.png/inside"_s), QByteArray()}); // not a folder
        sources.push_back({true, m_dir.path(), QByteArray()});
        for (int copies = 0; copies < 4; ++copies)
            sources.insert(sources.end(), sources.begin(), sources.begin() + 15);

        const auto single = [](const zem::PictureSource& source) {
            return source.isFile ? zem::loadPictureFile(source.path) : zem::loadPictureBytes(source.bytes);
        };
        // On a mismatch QCOMPARE leaves only this lambda: the test is marked as failed, but the
        // loop below goes on to the next picture.
        const auto same = [](const Picture& got, const Picture& expected) {
            QCOMPARE(got.status, expected.status);
            QCOMPARE(got.error, expected.error);
            QCOMPARE(got.image, expected.image);
        };
        zem::PictureBatch batch(sources);
        QCOMPARE(batch.size(), int(sources.size()));
        // Asked for from the end first: each result waits only for its own picture.
        for (int i = batch.size() - 1; i >= 0; --i)
            same(batch.take(i), single(sources[size_t(i)]));
        // An index one past the end gives None, the same as a source with nothing in it.
        QCOMPARE(batch.take(batch.size()).status, Picture::Status::None);

        // One picture alone is decoded when asked for, with the same result.
        zem::PictureBatch one({sources[1]});
        same(one.take(0), single(sources[1]));
        // Makes sure the comparison above was between two loaded pictures, not two equal failures.
        QVERIFY(single(sources[1]).loaded());
    }

private:
    // Gives the full path. Names are used again between rows, so old content is truncated, and a
    // fixture that cannot be written whole ends the run.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return file.fileName();
    }

    // Holds the fixture files for all tests and deletes them when the test object goes.
    QTemporaryDir m_dir;
};

// No GUI application: the command-line tool decodes pictures with a core application only.
QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
