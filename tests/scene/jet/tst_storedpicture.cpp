/*
 * Checks unwrapStoredPicture, which takes the bytes of a stored picture field and returns the
 * picture, its format, and whether a stream header came off or a bitmap file header went on. The
 * helpers build the input in memory from images saved by Qt, hand-written leading bytes and an
 * optional 8-byte stream header. The data tables then cover three outcomes: pictures that come
 * back byte for byte, bitmaps without a file header that must decode to the same pixels, and input
 * refused with a fitting message.
 */
#include "scene/jet/StoredPicture.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage sample(QImage::Format format = QImage::Format_RGB32)
{
    // Red grows with x and green with y, so the 15 pixels all differ and a flipped or shifted row
    // shows. Five pixels of 24 bits take 15 bytes, which a bitmap pads to 16, so row padding is
    // covered too.
    QImage image(5, 3, format);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(40 * x, 80 * y, 200));
    }
    return image;
}

QByteArray streamOf(const QByteArray& picture, int declared = -1)
{
    // The header is these four bytes, with the length given because two are NUL, then the
    // picture's size as 32 bits in the machine's byte order. A declared size of 0 or more replaces
    // the real one, so a test can build a header that disagrees with its data.
    QByteArray out("lt\0\0", 4);
    const quint32 size = quint32(declared < 0 ? picture.size() : declared);
    out.append(reinterpret_cast<const char*>(&size), 4);
    return out + picture;
}

// A bitmap file without its 14-byte file header.
QByteArray dibOf(const QImage& image)
{
    return encoded(image, "BMP").mid(14);
}

// A 1-bit, two-colour bitmap with the old 12-byte header: 3 x 2 pixels, rows padded to 4 bytes.
QByteArray coreDib()
{
    // Little-endian fields: header size 12, width 3, height 2, one plane, one bit per pixel.
    QByteArray dib = QByteArray::fromHex("0c000000"
                                         "0300"
                                         "0200"
                                         "0100"
                                         "0100");
    // With this header a colour takes three bytes, not four: index 0 is black, index 1 is white.
    dib += QByteArray::fromHex("000000"
                               "ffffff");
    // 0xa0 is 1010 0000, so pixels 0 and 2 of the bottom row are white; 0x40 is 0100 0000, so only
    // pixel 1 of the top row is.
    dib += QByteArray::fromHex("a0000000"
                               "40000000");
    return dib;
}

} // namespace

class TestStoredPicture : public QObject {
    Q_OBJECT

private slots:
    void unwraps_data();
    void unwraps();
    void bareBitmapsDecode_data();
    void bareBitmapsDecode();
    void refuses_data();
    void refuses();
};

void TestStoredPicture::unwraps_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("wrapped");

    const QByteArray bmp = encoded(sample(), "BMP");
    const QByteArray png = encoded(sample(), "PNG");
    // The hand-written samples need not decode, as only bytes and format are compared. Lengths are
    // passed because a NUL would otherwise end the literal.
    const QByteArray gif("GIF89a\x05\x00\x03\x00\x80\x00\x00", 13);
    const QByteArray jpeg("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    const QByteArray ico = QByteArray::fromHex("000001000100") + QByteArray(16, '\x01');
    const QByteArray placeable = QByteArray::fromHex("d7cdc69a0000") + QByteArray(20, '\0');
    const QByteArray wmf = QByteArray::fromHex("010009000003") + QByteArray(20, '\0');
    // Four bytes and 36 zeros put the " EMF" mark at offset 40.
    QByteArray emf = QByteArray::fromHex("01000000") + QByteArray(36, '\0') + QByteArray(" EMF") + QByteArray(40, '\0');

    QTest::newRow("bare BMP") << bmp << bmp << QByteArray("bmp") << false;
    QTest::newRow("bare PNG") << png << png << QByteArray("png") << false;
    QTest::newRow("bare GIF") << gif << gif << QByteArray("gif") << false;
    QTest::newRow("bare JPEG") << jpeg << jpeg << QByteArray("jpeg") << false;
    QTest::newRow("bare icon") << ico << ico << QByteArray("ico") << false;
    QTest::newRow("placeable metafile") << placeable << placeable << QByteArray("wmf") << false;
    QTest::newRow("plain metafile") << wmf << wmf << QByteArray("wmf") << false;
    QTest::newRow("enhanced metafile") << emf << emf << QByteArray("emf") << false;
    QTest::newRow("stream with BMP") << streamOf(bmp) << bmp << QByteArray("bmp") << true;
    QTest::newRow("stream with GIF") << streamOf(gif) << gif << QByteArray("gif") << true;
    QTest::newRow("stream with JPEG") << streamOf(jpeg) << jpeg << QByteArray("jpeg") << true;
    QTest::newRow("stream with metafile") << streamOf(placeable) << placeable << QByteArray("wmf") << true;
    // The header declares 13 bytes, so the three after them must not reach the result.
    QTest::newRow("stream with bytes after it") << streamOf(gif) + "pad" << gif << QByteArray("gif") << true;
    // An empty field is a success with no format, and so is a header declaring 0 bytes; only
    // wasWrapped tells the two apart.
    QTest::newRow("empty field") << QByteArray() << QByteArray() << QByteArray() << false;
    QTest::newRow("empty stream") << streamOf({}) << QByteArray() << QByteArray() << true;
}

void TestStoredPicture::unwraps()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, format);
    QFETCH(bool, wrapped);
    QString error;
    const std::optional<UnwrappedPicture> result = unwrapStoredPicture(stored, &error);
    // A failure returns from the test here, so the lines below can dereference the result.
    QVERIFY2(result, qPrintable(error));
    QCOMPARE(result->bytes, picture);
    QCOMPARE(result->format, format);
    QCOMPARE(result->wasWrapped, wrapped);
    QVERIFY(!result->headerAdded);
}

void TestStoredPicture::bareBitmapsDecode_data()
{
    QTest::addColumn<QByteArray>("dib");
    QTest::addColumn<QImage>("expected");
    QTest::addColumn<bool>("wrapped");

    const QImage rgb = sample();
    // Reducing the colours may change pixels, so the converted image, not the original sample, is
    // what the decoded bitmap must match.
    const QImage indexed = sample().convertToFormat(QImage::Format_Indexed8);
    const QImage mono = sample().convertToFormat(QImage::Format_Mono);
    QTest::newRow("24 bits") << dibOf(rgb) << rgb << false;
    QTest::newRow("8 bits, colour table") << dibOf(indexed) << indexed << false;
    QTest::newRow("1 bit") << dibOf(mono) << mono << false;
    QTest::newRow("in a stream") << streamOf(dibOf(rgb)) << rgb << true;

    QImage core(3, 2, QImage::Format_RGB32);
    core.fill(Qt::black);
    core.setPixelColor(0, 1, Qt::white); // rows are stored bottom-up: the first row is the bottom one
    core.setPixelColor(2, 1, Qt::white);
    core.setPixelColor(1, 0, Qt::white);
    QTest::newRow("old 12-byte header") << coreDib() << core << false;
}

// A bitmap stored without its file header gets one and then decodes like the file it came from.
void TestStoredPicture::bareBitmapsDecode()
{
    QFETCH(QByteArray, dib);
    QFETCH(QImage, expected);
    QFETCH(bool, wrapped);
    QString error;
    const std::optional<UnwrappedPicture> result = unwrapStoredPicture(dib, &error);
    QVERIFY2(result, qPrintable(error));
    QCOMPARE(result->format, QByteArray("bmp"));
    QVERIFY(result->headerAdded);
    QCOMPARE(result->wasWrapped, wrapped);
    QVERIFY(result->bytes.startsWith("BM"));
    QImage decoded;
    // The file header holds the offset of the pixels, which depends on the colour table, so a
    // wrong offset shows up as wrong pixels in the comparison below.
    QVERIFY(decoded.loadFromData(result->bytes, "BMP"));
    // Image equality includes the pixel format, which follows the bitmap's depth, so both sides
    // are brought to RGB32 first.
    QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

void TestStoredPicture::refuses_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("expected");

    const QByteArray gif("GIF89a\x05\x00\x03\x00\x80\x00\x00", 13);
    const QByteArray dib = dibOf(sample());
    QTest::newRow("stream longer than its data") << streamOf(gif, gif.size() + 1) << u"shorter than its header says"_s;
    // Adding the 8 header bytes to this size would overflow a signed 32-bit integer.
    QTest::newRow("stream of a huge size") << streamOf(gif, 0x7fffffff) << u"shorter than its header says"_s;
    QTest::newRow("stream header cut") << QByteArray("lt\0\0\x05", 5) << u"cut short"_s;
    QTest::newRow("stream of unknown bytes") << streamOf("hello world") << u"not a picture"_s;
    // A 40-byte header and three rows of 16 bytes make 88; here 85 are left, and in the next row
    // just the header.
    QTest::newRow("bitmap cut short") << dib.left(dib.size() - 3) << u"shorter than its header says"_s;
    QTest::newRow("bitmap header only") << dib.left(40) << u"shorter than its header says"_s;
    QTest::newRow("text") << QByteArray("just some text, not a picture") << u"not a picture"_s;
    QByteArray planes = dib;
    // Offset 12 is the low byte of the plane count, which is 1 in a valid bitmap.
    planes[12] = 2;
    QTest::newRow("bitmap with two planes") << planes << u"not a picture"_s;
    QByteArray colours = dibOf(sample().convertToFormat(QImage::Format_Indexed8));
    // The number of colours used is little-endian at offset 32, so these two bytes make 0x0101.
    colours[32] = char(0x01);
    colours[33] = char(0x01); // 257 colours for 8 bits
    QTest::newRow("bitmap with too many colours") << colours << u"not a picture"_s;
}

void TestStoredPicture::refuses()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, expected);
    QString error;
    QVERIFY(!unwrapStoredPicture(stored, &error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

// Runs on QCoreApplication, so no display is needed. The moc include must follow the class
// definition it relies on.
QTEST_GUILESS_MAIN(TestStoredPicture)
#include "tst_storedpicture.moc"
