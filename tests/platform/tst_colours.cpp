/*
 * Checks how numeric colour values and colour texts become Qt colours, and how Qt colours turn
 * back into numbers. System colours are compared with an application palette whose entries all
 * differ, so a lookup in the wrong group or role cannot pass by chance. Plain colours, refused
 * values and texts are checked against fixed results, where an empty optional means that no colour
 * could be resolved. The application palette is shared by all the tests, so it is reset after each
 * one.
 */
#include "platform/graphics/OleColours.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

using namespace Qt::StringLiterals;
using zem::OleColour;

// Lets an optional colour be a column of test data, written by the _data slots and read back with
// QFETCH.
Q_DECLARE_METATYPE(std::optional<QColor>)

namespace {

// A palette in which every role of every group has a colour of its own.
QPalette distinctPalette(int seed)
{
    QPalette palette;
    // The counter goes up before each use, so seed 0 starts at 0x010203, then 0x020406. The
    // multiplier is odd, so products stay distinct in their low 24 bits, and fromRgb ignores what
    // spills into the alpha byte. Seeds 0 and 500 share no counter values, which exposes a colour
    // kept from the earlier palette.
    int n = seed;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int role = 0; role < QPalette::NColorRoles; ++role)
            if (role != QPalette::NoRole)
                palette.setColor(group, QPalette::ColorRole(role), QColor::fromRgb(QRgb(0x010203 * ++n)));
    return palette;
}

} // namespace

class TestColours : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // no palette leaks into the next.
    void cleanup() { QApplication::setPalette(QPalette()); }

    void systemColoursFollowThePalette_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("role");
        QTest::newRow("5 window") << 5 << int(QPalette::Active) << int(QPalette::Base);
        QTest::newRow("7 menu text") << 7 << int(QPalette::Active) << int(QPalette::WindowText);
        QTest::newRow("8 window text") << 8 << int(QPalette::Active) << int(QPalette::Text);
        QTest::newRow("13 highlight") << 13 << int(QPalette::Active) << int(QPalette::Highlight);
        QTest::newRow("14 highlight text") << 14 << int(QPalette::Active) << int(QPalette::HighlightedText);
        QTest::newRow("15 button face") << 15 << int(QPalette::Active) << int(QPalette::Button);
        QTest::newRow("16 button shadow") << 16 << int(QPalette::Active) << int(QPalette::Dark);
        // The one row that reads the Disabled group; index 7 takes the same role from the Active
        // group, which is why the group is a column of its own.
        QTest::newRow("17 grey text") << 17 << int(QPalette::Disabled) << int(QPalette::WindowText);
        QTest::newRow("18 button text") << 18 << int(QPalette::Active) << int(QPalette::ButtonText);
        QTest::newRow("20 button highlight") << 20 << int(QPalette::Active) << int(QPalette::Light);
        QTest::newRow("23 tooltip text") << 23 << int(QPalette::Active) << int(QPalette::ToolTipText);
        QTest::newRow("24 tooltip background") << 24 << int(QPalette::Active) << int(QPalette::ToolTipBase);
        QTest::newRow("26 hot light") << 26 << int(QPalette::Active) << int(QPalette::Link);
    }
    void systemColoursFollowThePalette()
    {
        QFETCH(int, index);
        QFETCH(int, group);
        QFETCH(int, role);
        // Looked up at each call: a palette change shows at the next use.
        for (int seed : {0, 500}) {
            const QPalette palette = distinctPalette(seed);
            QApplication::setPalette(palette);
            QCOMPARE(zem::systemColour(index), palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role)));
            QCOMPARE(zem::resolveOleColour(OleColour::system(index)), zem::systemColour(index));
        }
    }

    void everyIndexButTheUnusedOne()
    {
        // Indexes 0 to 30 all give a colour except 25; those just outside the range, and 255, give
        // none.
        for (int index = 0; index <= 30; ++index)
            QCOMPARE(zem::systemColour(index).has_value(), index != 25);
        for (int index : {-1, 31, 255})
            QCOMPARE(zem::systemColour(index), std::nullopt);
    }

    void resolve_data()
    {
        QTest::addColumn<quint32>("value");
        QTest::addColumn<std::optional<QColor>>("expected");
        QTest::newRow("black") << 0u << std::optional<QColor>(QColor(0, 0, 0));
        QTest::newRow("red in the low byte") << 0x0000FFu << std::optional<QColor>(QColor(255, 0, 0));
        QTest::newRow("blue in the high byte") << 0xFF0000u << std::optional<QColor>(QColor(0, 0, 255));
        // Red is the lowest byte: 0x563412 splits into red 0x12, green 0x34 and blue 0x56, the
        // reverse of the order in a QRgb.
        QTest::newRow("mixed") << 0x563412u << std::optional<QColor>(QColor(0x12, 0x34, 0x56));
        QTest::newRow("palette index byte") << 0x01000000u << std::optional<QColor>();
        QTest::newRow("system 31") << 0x8000001Fu << std::optional<QColor>();
        QTest::newRow("system 25") << 0x80000019u << std::optional<QColor>();
        // The low byte alone would be the valid index 5, but bit 0x100 is set as well, so the
        // value must be refused and not masked down to an index.
        QTest::newRow("system with stray bits") << 0x80000105u << std::optional<QColor>();
    }
    void resolve()
    {
        QFETCH(quint32, value);
        QFETCH(std::optional<QColor>, expected);
        QCOMPARE(zem::resolveOleColour(OleColour{value}), expected);
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QColor>>("expected");
        QTest::newRow("red") << u"255"_s << std::optional<QColor>(Qt::red);
        // 16711680 is 0xFF0000, blue in the high byte; the spaces around the number are accepted.
        QTest::newRow("blue with spaces") << u" 16711680 "_s << std::optional<QColor>(Qt::blue);
        QTest::newRow("empty") << QString() << std::optional<QColor>();
        QTest::newRow("not a number") << u"red"_s << std::optional<QColor>();
        QTest::newRow("too large") << u"4294967295"_s << std::optional<QColor>();
    }
    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QColor>, expected);
        QCOMPARE(zem::resolveColourText(text), expected);
    }

    void systemColourTexts()
    {
        const QPalette palette = distinctPalette(7);
        QApplication::setPalette(palette);
        // System colours are written as signed decimals: -2147483641 has the 32 bits 0x80000007,
        // which is index 7. The next two end in 0x0E and 0x0F, indexes 14 and 15.
        QCOMPARE(zem::resolveColourText(u"-2147483641"_s), palette.color(QPalette::Active, QPalette::WindowText));
        QCOMPARE(zem::resolveColourText(u"-2147483634"_s), palette.color(QPalette::Active, QPalette::HighlightedText));
        QCOMPARE(zem::resolveColourText(u"-2147483633"_s), palette.color(QPalette::Active, QPalette::Button));
    }

    void toOle()
    {
        QCOMPARE(zem::toOleColour(QColor(0x12, 0x34, 0x56)).value, 0x563412u);
        // Alpha has no place in the result: the translucent colour gives the same number as the
        // opaque one above.
        QCOMPARE(zem::toOleColour(QColor(0x12, 0x34, 0x56, 0x10)).value, 0x563412u);
        // A colour held as HSV is converted to its RGB value first, here pure red.
        QCOMPARE(zem::toOleColour(QColor::fromHsv(0, 255, 255)).value, 0x0000FFu);
        const QColor odd(7, 200, 99);
        QCOMPARE(zem::resolveOleColour(zem::toOleColour(odd)), odd);
    }
};

// Creates the QApplication whose palette the tests set and read.
QTEST_MAIN(TestColours)
#include "tst_colours.moc"
