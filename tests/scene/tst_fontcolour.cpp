/*
 * Checks the text forms of fonts and colours in both directions. A font is six fields joined by
 * five separators. It is composed, parsed back, parsed from looser spellings, and refused with an
 * error that names the faulty part. A colour is a signed 32-bit decimal whose bits are read as
 * unsigned, and text that is not such a number gives no value. Most tests are tables: a slot
 * ending in _data fills rows, and the slot of the same name runs once for each row.
 */
#include "scene/ColourText.h"
#include "scene/FontSpec.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

// Test columns are stored by meta type, so addColumn and QFETCH need these types known to Qt.
Q_DECLARE_METATYPE(zem::FontSpec)
Q_DECLARE_METATYPE(std::optional<quint32>)

namespace QTest {
// QCOMPARE calls this to print both fonts when they differ.
template<> char* toString(const FontSpec& font)
{
    // QTest frees the returned text with delete[], so it must be a qstrdup copy and not a pointer
    // into the temporary byte array.
    return qstrdup(u"%1 b%2 i%3 %4 s%5 u%6"_s.arg(font.name)
                       .arg(font.bold)
                       .arg(font.italic)
                       .arg(double(font.size))
                       .arg(font.strikethrough)
                       .arg(font.underline)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestFontColour : public QObject {
    Q_OBJECT

private slots:
    void composeFont_data();
    void composeFont();
    void parseFont_data();
    void parseFont();
    void refuseFont_data();
    void refuseFont();
    void parseColour_data();
    void parseColour();
    void composeColour();
};

// The arguments stand in the order of the text's fields, strikethrough before underline, so a row
// can be read against its string.
static FontSpec font(const QString& name, bool bold, bool italic, float size, bool strike, bool under)
{
    return FontSpec{name, bold, italic, size, strike, under};
}

void TestFontColour::composeFont_data()
{
    QTest::addColumn<FontSpec>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("default size") << font(u"MS Sans Serif"_s, false, false, 8.25f, false, false)
                                  << u"MS Sans Serif|False|False|8.25|False|False"_s;
    QTest::newRow("bold 9.75") << font(u"Arial"_s, true, false, 9.75f, false, false)
                               << u"Arial|True|False|9.75|False|False"_s;
    QTest::newRow("whole size, all flags")
        << font(u"DejaVu Sans"_s, true, true, 12.0f, true, true) << u"DejaVu Sans|True|True|12|True|True"_s;
    // The shortest text that reads back as the same float, not 0.100000001.
    QTest::newRow("tenth") << font(u"A"_s, false, false, 0.1f, false, false) << u"A|False|False|0.1|False|False"_s;
    // Eight digits are more than the six a general number format keeps by default, which would
    // give 1e+07.
    QTest::newRow("large, never scientific")
        << font(u"A"_s, false, false, 1.0e7f, false, false) << u"A|False|False|10000000|False|False"_s;
}

void TestFontColour::composeFont()
{
    QFETCH(FontSpec, font);
    QFETCH(QString, text);
    QCOMPARE(composeFontSpec(font), text);
    // Parses the expected text, which equals the composed one here because a failed QCOMPARE has
    // already left the test.
    const Result<FontSpec> back = parseFontSpec(text);
    // The error text is asked for only on a failed result, since the message can be evaluated even
    // when the check passes.
    QVERIFY2(back.ok(), qPrintable(back.ok() ? QString() : back.text()));
    QCOMPARE(*back, font);
}

void TestFontColour::parseFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<FontSpec>("font");
    QTest::newRow("spaces around values, any case, comma")
        << u" Arial | true | FALSE | 9,75 | False |tRUE "_s << font(u"Arial"_s, true, false, 9.75f, false, true);
    // Any of -1 and 1 means true and 0 means false, beside the words.
    QTest::newRow("numbers as flags") << u"Arial|-1|0|8.25|1|0"_s << font(u"Arial"_s, true, false, 8.25f, true, false);
    QTest::newRow("empty name") << u"|False|False|8|False|False"_s << font(QString(), false, false, 8.0f, false, false);
}

void TestFontColour::parseFont()
{
    QFETCH(QString, text);
    QFETCH(FontSpec, font);
    const Result<FontSpec> parsed = parseFontSpec(text);
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.text()));
    QCOMPARE(*parsed, font);
}

// The second column is a word the error must contain, so each row also pins which field gets the
// blame.
void TestFontColour::refuseFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("why");
    QTest::newRow("empty") << QString() << u"separators"_s;
    QTest::newRow("four separators") << u"Arial|True|False|8.25|False"_s << u"separators"_s;
    QTest::newRow("size not a number") << u"Arial|True|False|big|False|False"_s << u"size"_s;
    QTest::newRow("empty size") << u"Arial|True|False||False|False"_s << u"size"_s;
    QTest::newRow("negative size") << u"Arial|True|False|-8|False|False"_s << u"size"_s;
    QTest::newRow("size not finite") << u"Arial|True|False|inf|False|False"_s << u"size"_s;
    QTest::newRow("flag neither word nor number") << u"Arial|yes|False|8|False|False"_s << u"bold"_s;
    QTest::newRow("empty flag") << u"Arial|True||8|False|False"_s << u"italic"_s;
    // The blame falls on underline, not on the separators: what follows the fifth separator is the
    // last field, here False|x, which is no flag.
    QTest::newRow("sixth separator") << u"Arial|True|False|8|False|False|x"_s << u"underline"_s;
}

void TestFontColour::refuseFont()
{
    QFETCH(QString, text);
    QFETCH(QString, why);
    const Result<FontSpec> parsed = parseFontSpec(text);
    QVERIFY(!parsed);
    QVERIFY2(parsed.text().contains(why), qPrintable(parsed.text()));
}

void TestFontColour::parseColour_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<quint32>>("value");
    // Adding 2^32 to -2147483641 gives 2147483655, which is 0x80000007: the top bit marks a system
    // colour and 7 is its index.
    QTest::newRow("menu text") << u"-2147483641"_s << std::optional<quint32>(0x80000007u);
    QTest::newRow("highlight text") << u"-2147483634"_s << std::optional<quint32>(0x8000000Eu);
    // Red sits in the lowest byte, so pure red is 255.
    QTest::newRow("red") << u"255"_s << std::optional<quint32>(0x0000FFu);
    QTest::newRow("white, spaces") << u"  16777215 "_s << std::optional<quint32>(0xFFFFFFu);
    QTest::newRow("zero is black, not unset") << u"0"_s << std::optional<quint32>(0u);
    QTest::newRow("empty") << QString() << std::optional<quint32>();
    QTest::newRow("spaces only") << u"   "_s << std::optional<quint32>();
    QTest::newRow("words") << u"red"_s << std::optional<quint32>();
    QTest::newRow("trailing junk") << u"12px"_s << std::optional<quint32>();
    QTest::newRow("hex") << u"0xFF"_s << std::optional<quint32>();
    QTest::newRow("fraction") << u"1.5"_s << std::optional<quint32>();
    // This is 2^31, one above the signed maximum. It would fit the unsigned value but is still
    // refused.
    QTest::newRow("above 32 bits signed") << u"2147483648"_s << std::optional<quint32>();
    QTest::newRow("below 32 bits signed") << u"-2147483649"_s << std::optional<quint32>();
}

void TestFontColour::parseColour()
{
    QFETCH(QString, text);
    QFETCH(std::optional<quint32>, value);
    const std::optional<OleColour> colour = parseColourText(text);
    // Comparing presence first means the values are compared only when both sides hold one.
    QCOMPARE(colour.has_value(), value.has_value());
    if (colour)
        QCOMPARE(colour->value, *value);
}

void TestFontColour::composeColour()
{
    QCOMPARE(composeColourText(OleColour::system(7)), u"-2147483641"_s);
    QCOMPARE(composeColourText(OleColour::system(15)), u"-2147483633"_s);
    // Three different bytes show a swapped order: red 0x12 ends up lowest and blue 0x56 highest,
    // giving 0x563412.
    QCOMPARE(composeColourText(OleColour::fromRgb(0x12, 0x34, 0x56)), QString::number(0x563412));
    QCOMPARE(parseColourText(composeColourText(OleColour::system(14)))->systemIndex(), 14);
}

QTEST_GUILESS_MAIN(TestFontColour)
#include "tst_fontcolour.moc"
