/*
 * Runs ItemRecords through ItemClipboard's byte format and back, and feeds its decoder payloads
 * that must be refused. fullItem() and bareItem() supply the two extremes, a record with every
 * field set and one with nothing but a Key. compareItems() then checks a decoded record against
 * the one that went in. For refusals the bytes are put together by hand from header(), u32() and
 * keyBit, or cut from a good payload, and each is matched to a phrase of the error text. The last
 * test damages a valid payload position by position, so it covers places the hand-made rows miss.
 */
#include "editor/ItemClipboard.h"
#include "scene/SceneSchema.h"

#include <QMimeData>
#include <QtEndian>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zem;

// QTest keeps column values as QVariants, so the vector needs a metatype before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(std::vector<zem::ItemRecord>)

namespace {

// Every field set, pictures with every byte value, and texts outside Latin-1.
ItemRecord fullItem()
{
    ItemRecord item;
    item.key = 2147483647;
    item.itmTop = -32768;
    item.itmLeft = 70000; // a format-2 file holds 32 bits
    item.itmWidth = 0;
    item.itmHeight = 720;
    item.itmTooltip = u"Öffnen — 開く"_s;
    item.itmType = 2;
    item.itmAction = 0;
    QByteArray bytes;
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i));
    item.itmPicEmbedded = true;
    item.itmPicture = bytes;
    item.itmPath = u"/tmp/a b.png"_s;
    item.itmString = u"Sample Text"_s;
    item.itmHPicEmbedded = false;
    // The length is given because the data starts with zero bytes; without it the constructor
    // would stop at the first one and the picture would be empty.
    item.itmHPicture = QByteArray("\0\0\x89PNG", 6);
    // Exactly the longest text a 255-character field takes; refusals_data() shows for the tooltip
    // that 256 is refused.
    item.itmHPath = QString(255, u'x');
    item.itmLPicEmbedded = true;
    // Set but empty, which is a different state from Null: the optional holds a value, and
    // has_value() must still be true after decoding.
    item.itmLPicture = QByteArray();
    item.itmLPath = QString();
    item.itmTextColor = u"-2147483641"_s;
    item.itmHTextColor = u"-2147483634"_s;
    item.itmFont = u"DejaVu Sans|True|False|9.75|False|True"_s;
    item.itmLaunchPath = u"x-terminal-emulator"_s;
    item.itmLaunchParams = u"-e \"top -d 5\""_s;
    item.itmLaunchStyle = 6;
    item.itmPassword = u"secret"_s;
    return item;
}

// Only Key; everything else Null.
ItemRecord bareItem(qint32 key)
{
    ItemRecord item;
    item.key = key;
    return item;
}

// A failing QCOMPARE returns from this helper, not from the test that called it, so a caller that
// must stop has to ask QTest::currentTestFailed(). The three pictures are compared through
// pictureSlot(0) to pictureSlot(2).
void compareItems(const ItemRecord& a, const ItemRecord& b)
{
    QCOMPARE(a.key, b.key);
    QCOMPARE(a.itmTop, b.itmTop);
    QCOMPARE(a.itmLeft, b.itmLeft);
    QCOMPARE(a.itmWidth, b.itmWidth);
    QCOMPARE(a.itmHeight, b.itmHeight);
    QCOMPARE(a.itmTooltip, b.itmTooltip);
    QCOMPARE(a.itmType, b.itmType);
    QCOMPARE(a.itmAction, b.itmAction);
    for (int slot = 0; slot < 3; ++slot) {
        const PictureSlot x = a.pictureSlot(slot);
        const PictureSlot y = b.pictureSlot(slot);
        QCOMPARE(x.embedded, y.embedded);
        QCOMPARE(x.picture, y.picture);
        QCOMPARE(x.path, y.path);
    }
    QCOMPARE(a.itmString, b.itmString);
    QCOMPARE(a.itmTextColor, b.itmTextColor);
    QCOMPARE(a.itmHTextColor, b.itmHTextColor);
    QCOMPARE(a.itmFont, b.itmFont);
    QCOMPARE(a.itmLaunchPath, b.itmLaunchPath);
    QCOMPARE(a.itmLaunchParams, b.itmLaunchParams);
    QCOMPARE(a.itmLaunchStyle, b.itmLaunchStyle);
    QCOMPARE(a.itmPassword, b.itmPassword);
}

// Builds the 14 bytes in front of the records: the 8-byte mark, a 16-bit version and a 32-bit
// record count, both little-endian whatever the host's byte order.
QByteArray header(quint16 version, quint32 count)
{
    QByteArray out("ZEMITEMS");
    char v[2];
    qToLittleEndian(version, v);
    out.append(v, 2);
    char c[4];
    qToLittleEndian(count, c);
    out.append(c, 4);
    return out;
}

QByteArray u32(quint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    return QByteArray(b, 4);
}

// A record begins with a 32-bit mask in which the bit numbered by an ItemField says that the field
// follows. So u32(keyBit) + u32(7) is a complete record holding just Key 7.
constexpr quint32 keyBit = 1u << int(ItemField::Key);

} // namespace

class TestItemClipboard : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void throughMimeData();
    void refusals_data();
    void refusals();
    void everyDamageIsHandled();
};

void TestItemClipboard::roundTrip_data()
{
    QTest::addColumn<std::vector<ItemRecord>>("items");
    QTest::newRow("nothing") << std::vector<ItemRecord>{};
    QTest::newRow("every field, blobs, empty texts and pictures") << std::vector<ItemRecord>{fullItem()};
    QTest::newRow("Null everywhere but Key") << std::vector<ItemRecord>{bareItem(-5)};
    ItemRecord emptyTexts = bareItem(3);
    emptyTexts.itmTooltip = QString(u""_s);
    emptyTexts.itmPicture = QByteArray("");
    QTest::newRow("several, in order") << std::vector<ItemRecord>{bareItem(9), fullItem(), emptyTexts, bareItem(1)};
}

void TestItemClipboard::roundTrip()
{
    QFETCH(std::vector<ItemRecord>, items);
    QString error;
    const std::optional<std::vector<ItemRecord>> back = ItemClipboard::decode(ItemClipboard::encode(items), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        compareItems((*back)[i], items[i]);
        if (QTest::currentTestFailed())
            return;
        // An empty value is not Null, and Null is not an empty value.
        QCOMPARE((*back)[i].itmTooltip.has_value(), items[i].itmTooltip.has_value());
        QCOMPARE((*back)[i].itmPicture.has_value(), items[i].itmPicture.has_value());
        QCOMPARE((*back)[i].itmLPath.has_value(), items[i].itmLPath.has_value());
    }
}

void TestItemClipboard::throughMimeData()
{
    const std::unique_ptr<QMimeData> data = ItemClipboard::toMimeData({fullItem()});
    QVERIFY(ItemClipboard::holdsItems(data.get()));
    QString error;
    const auto back = ItemClipboard::fromMimeData(data.get(), &error);
    QVERIFY2(back && back->size() == 1, qPrintable(error));
    compareItems(back->front(), fullItem());

    QMimeData text;
    text.setText(u"hello"_s);
    QVERIFY(!ItemClipboard::holdsItems(&text));
    QVERIFY(!ItemClipboard::fromMimeData(&text, &error));
    QVERIFY(!ItemClipboard::fromMimeData(nullptr, &error));
    QVERIFY(!error.isEmpty());
}

void TestItemClipboard::refusals_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("phrase");

    const QByteArray good = ItemClipboard::encode({fullItem(), bareItem(4)});
    QTest::newRow("empty") << QByteArray() << u"not items"_s;
    QTest::newRow("other bytes") << QByteArray("PNG\r\n....") << u"not items"_s;
    // Ten bytes hold the mark and the version but none of the count, which needs bytes 10 to 13.
    QTest::newRow("header cut short") << good.left(10) << u"ends before"_s;
    QTest::newRow("newer version") << header(2, 0) << u"another version"_s;
    QTest::newRow("version zero") << header(0, 0) << u"another version"_s;
    // Two separate limits on the count: this one is too large whatever follows, while 5000 in the
    // next row is acceptable in itself but cannot fit in the 8 bytes behind the header.
    QTest::newRow("huge count") << header(1, 0xFFFFFFFFu) + u32(keyBit) + u32(1) << u"more than"_s;
    QTest::newRow("count beyond the data") << header(1, 5000) + u32(keyBit) + u32(1) << u"shorter than"_s;
    // The last record is a mask and a Key, 8 bytes, so a cut of 1 ends inside it and the longer
    // cuts reach back into the full record before it.
    for (const int cut : {1, 20, 300, 600})
        QTest::addRow("truncated %d bytes before the end", cut)
            << good.left(good.size() - cut) << u"ends in the middle"_s;
    QTest::newRow("trailing bytes") << good + "x" << u"more data"_s;
    QTest::newRow("no Key") << header(1, 1) + u32(0) + u32(7) << u"no Key"_s;
    QTest::newRow("unknown field bit") << header(1, 1) + u32(keyBit | (1u << 30)) + u32(7) << u"does not know"_s;

    // A flag that is neither 0 nor 1.
    const quint32 flagBit = 1u << int(ItemField::ItmPicEmbedded);
    QTest::newRow("bad flag") << header(1, 1) + u32(keyBit | flagBit) + u32(7) + QByteArray(1, '\x02')
                              << u"not a flag"_s;

    // Text whose bytes are not UTF-8.
    const quint32 tipBit = 1u << int(ItemField::ItmTooltip);
    // The length 2 is right, and 0xFF and 0xFE occur nowhere in UTF-8, so the refusal must come
    // from the text itself.
    QTest::newRow("bad text") << header(1, 1) + u32(keyBit | tipBit) + u32(7) + u32(2) + QByteArray("\xff\xfe")
                              << u"not text"_s;

    // A block claiming more than a field may hold, and text longer than its field.
    const quint32 picBit = 1u << int(ItemField::ItmPicture);
    // No picture bytes follow, yet the expected phrase is about size, so the claimed length has to
    // be tested against the limit before it is tested against what is left.
    QTest::newRow("huge picture") << header(1, 1) + u32(keyBit | picBit) + u32(7) + u32(0xFFFFFFF0u)
                                  << u"larger than a scene file holds"_s;
    ItemRecord longTip = bareItem(7);
    longTip.itmTooltip = QString(256, u'a');
    QTest::newRow("tooltip over 255 characters") << ItemClipboard::encode({longTip}) << u"255"_s;
    // The expected phrase concerns the colour, whose 21 characters are one more than allowed.
    // encode() writes such values unchecked; decode() is where the limits are enforced.
    ItemRecord badStyle = bareItem(7);
    badStyle.itmLaunchStyle = -1;
    badStyle.itmTextColor = QString(21, u'1');
    QTest::newRow("colour over 20 characters") << ItemClipboard::encode({badStyle}) << u"20"_s;
}

void TestItemClipboard::refusals()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, phrase);
    QString error;
    QVERIFY(!ItemClipboard::decode(payload, &error));
    QVERIFY2(error.contains(phrase), qPrintable(error));
    QVERIFY(error.startsWith(u"The items on the clipboard cannot be pasted"_s));
}

void TestItemClipboard::everyDamageIsHandled()
{
    // Every cut is refused; every byte changed is refused or read, within the limits, never past the end.
    const QByteArray good = ItemClipboard::encode({fullItem(), bareItem(4), fullItem()});
    QString error;
    for (qsizetype n = 0; n < good.size(); ++n)
        QVERIFY2(!ItemClipboard::decode(good.left(n), &error), qPrintable(QString::number(n)));
    for (qsizetype i = 0; i < good.size(); ++i) {
        // A byte may already have the value written here, and then the payload is intact and must
        // be read. Whenever decoding succeeds there must be 3 records: a smaller count would leave
        // trailing data and a larger one would run out of bytes.
        for (const char value : {'\x00', '\x01', '\x7f', '\xff'}) {
            QByteArray damaged = good;
            damaged[i] = value;
            if (const auto items = ItemClipboard::decode(damaged, &error))
                QCOMPARE(items->size(), size_t(3));
        }
    }
}

// No window or system clipboard is involved, since QMimeData objects are handed over directly, so
// a plain core application is enough.
QTEST_GUILESS_MAIN(TestItemClipboard)
#include "tst_itemclipboard.moc"
