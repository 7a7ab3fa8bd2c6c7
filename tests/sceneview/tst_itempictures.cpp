// The pieces both programs share in turning rows into elements: picture slots, the picture batch of
// a set of rows with shared and deferred pictures, and the font of a FontSpec.
#include "scene/SceneTypes.h"
#include "sceneview/ElementFont.h"
#include "sceneview/ItemPictures.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// Encodes a one-colour image as PNG bytes in memory, so the same helper serves both rows that
// embed their picture and files written by writeFile(). The buffer writes straight into bytes,
// which therefore has to be declared before it.
QByteArray png(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives back the full path, or an empty string when the file cannot be opened or takes fewer bytes
// than given. The file is closed, and so flushed, by its destructor on return; callers can read it
// at once.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// The three paths become slots 0, 1 and 2 in the order of the parameters; the hover test relies on
// this when it asks for a slot by number.
ItemRecord animation(const QString& inactive, const QString& over, const QString& activated)
{
    ItemRecord row;
    row.itmType = qint16(ItemType::Animation);
    row.itmPath = inactive;
    row.itmHPath = over;
    row.itmLPath = activated;
    return row;
}

ItemRecord picture(const std::optional<QString>& path)
{
    ItemRecord row;
    row.itmType = qint16(ItemType::Picture);
    row.itmPath = path;
    return row;
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds fontOfElement() from the
// function with the same name plus _data. The tests share no members: those that need files make
// their own temporary directory.
class tst_ItemPictures : public QObject {
    Q_OBJECT
private slots:
    void slotsOfEachType();
    void identicalPicturesAreDecodedOnceAndShared();
    void hoverPicturesAreCheckedNowAndDecodedLater();
    void cacheKeepsUnchangedPicturesAcrossBuilds();
    void fontOfElement_data();
    void fontOfElement();
};

void tst_ItemPictures::slotsOfEachType()
{
    ItemRecord row;
    QCOMPARE(pictureSlotCount(row), 0);
    for (const auto& [type, count] : {std::pair{ItemType::Hotspot, 0},
                                      {ItemType::Picture, 1},
                                      {ItemType::Animation, 3},
                                      {ItemType::Text, 0},
                                      {ItemType::TimeDate, 0}}) {
        row.itmType = qint16(type);
        QCOMPARE(pictureSlotCount(row), count);
    }
    // A field listed as malformed counts as absent whatever value the row still holds, here and
    // for the path below.
    row.malformed.insert(ItemField::ItmType);
    QCOMPARE(pictureSlotCount(row), 0);

    // The embedded flag decides where the picture comes from: with it set the path is not fallen
    // back on, even when there are no bytes.
    ItemRecord embedded = picture(u"/ignored.png"_s);
    embedded.itmPicEmbedded = true;
    QVERIFY(!itemSlotSource(embedded, 0)); // no bytes
    embedded.itmPicture = QByteArray("bytes");
    QCOMPARE(itemSlotSource(embedded, 0)->bytes, QByteArray("bytes"));
    QVERIFY(!itemSlotSource(picture(QString()), 0));
    QVERIFY(!itemSlotSource(picture(std::nullopt), 0));
    ItemRecord malformed = picture(u"/a.png"_s);
    malformed.malformed.insert(ItemField::ItmPath);
    QVERIFY(!itemSlotSource(malformed, 0));
    QCOMPARE(itemSlotSource(picture(u"/a.png"_s), 0)->path, u"/a.png"_s);
}

void tst_ItemPictures::identicalPicturesAreDecodedOnceAndShared()
{
    QTemporaryDir dir;
    const QString red = writeFile(dir, u"red.png"_s, png(QSize(8, 8), Qt::red));
    const QByteArray blue = png(QSize(4, 4), Qt::blue);
    ItemRecord embeddedA = picture(QString());
    embeddedA.itmPicEmbedded = true;
    embeddedA.itmPicture = blue;
    ItemRecord embeddedB = embeddedA;
    // Four rows but two distinct sources: rows 0 and 1 name one file, rows 2 and 3 carry equal
    // bytes.
    const std::vector<ItemRecord> rows = {picture(red), picture(red), embeddedA, embeddedB};
    ItemPictures pictures(rows, false);
    std::vector<ItemPictures::Result> results;
    for (size_t r = 0; r < rows.size(); ++r)
        results.push_back(pictures.take(r, 0, *itemSlotSource(rows[r], 0)));
    for (const ItemPictures::Result& result : results)
        QVERIFY(result.loaded());
    QCOMPARE(results[0].picture, results[1].picture);
    // Two separate decodes of one file would give equal pixels but different cache keys. Equal
    // keys mean both results hold the same image data.
    QCOMPARE(results[0].picture.image().cacheKey(), results[1].picture.image().cacheKey());
    QCOMPARE(results[2].picture, results[3].picture);
    QCOMPARE(results[2].picture.image().size(), QSize(4, 4));
    // Pictures come in the format painting is fastest with.
    QCOMPARE(results[0].picture.image().format(), QImage::Format_ARGB32_Premultiplied);
}

void tst_ItemPictures::hoverPicturesAreCheckedNowAndDecodedLater()
{
    QTemporaryDir dir;
    const QString inactive = writeFile(dir, u"a.png"_s, png(QSize(8, 8), Qt::red));
    const QString over = writeFile(dir, u"b.png"_s, png(QSize(16, 12), Qt::green));
    // A PNG ends in a 12-byte IEND chunk, so chopping 20 bytes also takes 8 from the chunk before
    // it. The header with the size stays whole, so reading that alone would not reveal the damage.
    QByteArray cut = png(QSize(16, 16), Qt::blue);
    cut.chop(20);
    const QString truncated = writeFile(dir, u"cut.png"_s, cut);
    const QString missing = dir.filePath(u"gone.png"_s);
    // b.png is used twice, as slot 1 of row 0 and slot 2 of row 1, while each row has one slot
    // that must fail.
    const std::vector<ItemRecord> rows = {animation(inactive, over, truncated), animation(inactive, missing, over)};
    ItemPictures pictures(rows, true);

    const auto take = [&](size_t row, int slot) { return pictures.take(row, slot, *itemSlotSource(rows[row], slot)); };
    // Slot 0 is decoded at once even though deferring is on, since it is the picture shown first.
    const ItemPictures::Result first = take(0, 0);
    QVERIFY(first.loaded());
    QVERIFY(!first.picture.isPending());
    // The header gives the size at once; the pixels wait.
    const ItemPictures::Result hover = take(0, 1);
    QVERIFY(hover.loaded());
    QVERIFY(hover.picture.isPending());
    QCOMPARE(hover.picture.size(), QSize(16, 12));
    // What a full decode refuses is refused by the check as well, in the same slot.
    QVERIFY(take(0, 2).failed());
    QVERIFY(take(1, 1).failed());
    QCOMPARE(take(1, 2).picture, hover.picture); // the same file: the same picture

    // Of the four slots after slot 0, two fail and two share b.png, which leaves one picture to
    // decode.
    const std::vector<CanvasPicture> deferred = pictures.deferredPictures();
    QCOMPARE(deferred.size(), size_t(1));
    ItemPictures::decodeLater(deferred);
    const QImage image = hover.picture.image();
    QVERIFY(!hover.picture.isPending());
    QCOMPARE(image.size(), QSize(16, 12));
    QCOMPARE(image.pixelColor(3, 3), QColor(Qt::green));
}

void tst_ItemPictures::cacheKeepsUnchangedPicturesAcrossBuilds()
{
    QTemporaryDir dir;
    const QString red = writeFile(dir, u"red.png"_s, png(QSize(8, 8), Qt::red));
    const QString blue = writeFile(dir, u"blue.png"_s, png(QSize(8, 8), Qt::blue));
    ItemRecord embedded = picture(QString());
    embedded.itmPicEmbedded = true;
    embedded.itmPicture = png(QSize(4, 4), Qt::green);
    PictureCache cache;
    // Files are trusted when they have not changed since shortly before the build that decoded them.
    QTest::qWait(100);
    // One build: the rows one at a time, then what each slot shows.
    const auto build = [&cache](const std::vector<ItemRecord>& rows) {
        cache.beginBuild();
        ItemPictures pictures(true, &cache);
        for (const ItemRecord& row : rows)
            pictures.addRow(row);
        pictures.start();
        std::vector<CanvasPicture> shown;
        for (size_t r = 0; r < rows.size(); ++r)
            shown.push_back(pictures.take(r, 0, *itemSlotSource(rows[r], 0)).picture);
        cache.endBuild();
        return shown;
    };
    const std::vector<CanvasPicture> first = build({picture(red), picture(blue), embedded});
    QCOMPARE(cache.size(), 3);
    QCOMPARE(first[0].image().pixelColor(1, 1), QColor(Qt::red));

    // blue.png is written anew with another colour: only it is decoded again.
    QVERIFY(!writeFile(dir, u"blue.png"_s, png(QSize(8, 8), Qt::yellow)).isEmpty());
    // The rows come in another order, the embedded one moving from 2 to 0, so a match shows that
    // pictures are found by their source and not by row number.
    const std::vector<CanvasPicture> second = build({embedded, picture(red), picture(blue)});
    QCOMPARE(second[0], first[2]);
    QCOMPARE(second[1], first[0]);
    QVERIFY(!(second[2] == first[1]));
    QCOMPARE(second[2].image().pixelColor(1, 1), QColor(Qt::yellow));

    // What a build no longer uses is let go; a missing file is not kept.
    const std::vector<CanvasPicture> third = build({picture(red), picture(dir.filePath(u"gone.png"_s))});
    QCOMPARE(third[0], first[0]);
    QVERIFY(third[1].isNull());
    // Only red.png remains: blue.png and the embedded picture were not in this build, and gone.png
    // gave no picture.
    QCOMPARE(cache.size(), 1);
}

void tst_ItemPictures::fontOfElement_data()
{
    QTest::addColumn<QString>("fontText");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("sizeUsable");
    // The last row tells the flags apart: with only its second field True it expects bold without
    // underline, so the second field is bold and the sixth underline.
    QTest::newRow("every value") << u"Arial|True|False|12|False|True"_s << u"Arial"_s << 12.0 << true << true << true;
    QTest::newRow("empty name keeps the base family")
        << u"|False|False|14|False|False"_s << u"Base"_s << 14.0 << false << false << true;
    // The font still gets a size, the 9 points of the base set in fontOfElement(), yet the spec's
    // own size is reported as not usable.
    QTest::newRow("zero size keeps the base size")
        << u"Serif|True|False|0|False|False"_s << u"Serif"_s << 9.0 << true << false << false;
}

void tst_ItemPictures::fontOfElement()
{
    QFETCH(QString, fontText);
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, underline);
    QFETCH(bool, sizeUsable);
    QFont base(u"Base"_s);
    base.setPointSizeF(9);
    const Result<FontSpec> parsed = parseFontSpec(fontText);
    // A failed QVERIFY leaves the function, so parsed is dereferenced below only when it holds a
    // value.
    QVERIFY(parsed);
    const QFont font = elementFont(*parsed, base);
    QCOMPARE(font.families().value(0), family);
    QCOMPARE(font.pointSizeF(), size);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(fontSizeUsable(*parsed), sizeUsable);
}

// QTEST_MAIN supplies main() and the application object. The moc output is included below because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ItemPictures)
#include "tst_itempictures.moc"
