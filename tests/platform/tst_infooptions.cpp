/*
 * Checks which command-line tails count as a request for help or version text. A table pairs raw
 * tails with the option that recognise must return, and a second slot checks that handle answers
 * false when the tail holds no such request. The main is guiless, so no GUI application or display
 * is needed.
 */
#include "platform/settings/InfoOptions.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zem;

// The table's column and QFETCH both identify the enum by its metatype.
Q_DECLARE_METATYPE(zem::InfoOptions::Option)

class TestInfoOptions : public QObject {
    Q_OBJECT

private slots:
    void recognise_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<InfoOptions::Option>("expected");

        using O = InfoOptions::Option;
        QTest::newRow("help") << u"--help"_s << O::Help;
        QTest::newRow("version") << u"--version"_s << O::Version;
        QTest::newRow("empty tail") << QString() << O::None;
        // The whole tail is a path: a blank, another word or quotes make it one.
        QTest::newRow("leading blank") << u" --help"_s << O::None;
        QTest::newRow("trailing blank") << u"--version "_s << O::None;
        QTest::newRow("followed by a path") << u"--help /tmp/a.zem"_s << O::None;
        QTest::newRow("both") << u"--help --version"_s << O::None;
        QTest::newRow("quoted") << u"\"--help\""_s << O::None;
        QTest::newRow("other case") << u"--HELP"_s << O::None;
        QTest::newRow("short form") << u"-h"_s << O::None;
        QTest::newRow("single dash") << u"-version"_s << O::None;
        QTest::newRow("a scene path") << u"/home/me/My Scene.zem"_s << O::None;
    }

    void recognise()
    {
        QFETCH(QString, tail);
        QFETCH(InfoOptions::Option, expected);
        QCOMPARE(InfoOptions::recognise(tail), expected);
    }

    void handleLeavesPathsAlone()
    {
        // False means the tail was not consumed, both for a path and for an empty tail.
        QVERIFY(!InfoOptions::handle(u"scene.zem"_s, u"ZEMDSK 1"_s, u"help"_s));
        QVERIFY(!InfoOptions::handle(QString(), u"ZEMDSK 1"_s, u"help"_s));
    }
};

QTEST_GUILESS_MAIN(TestInfoOptions)
#include "tst_infooptions.moc"
