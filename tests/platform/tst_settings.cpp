#include "platform/settings/Settings.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void valuesComeBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("path") << u"/home/user/scenes/main.zem"_s;
        QTest::newRow("trailing spaces") << u"/home/user/main.zem  "_s;
        QTest::newRow("only spaces") << u"   "_s;
        QTest::newRow("leading spaces") << u"  /a.zem"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << u"/home/user/a, b.zem"_s;
        QTest::newRow("semicolon and hash") << u"/x;y #z.zem"_s;
        QTest::newRow("quotes") << u"\"/home/user/quoted.zem\""_s;
        QTest::newRow("backslashes") << u"C:\\Scenes\\main.zem"_s;
        QTest::newRow("at sign first") << u"@Variant(x)"_s;
        QTest::newRow("equals sign") << u"/a=b.zem"_s;
        QTest::newRow("not ASCII") << u"/home/jürgen/Szene ✓.zem"_s;
    }
    void valuesComeBackUnchanged()
    {
        QFETCH(QString, value);
        zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, value);
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"absent"_s), value);
    }

    void storedInTheApplicationsFile()
    {
        zem::saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"/s.zem"_s);
        zem::saveSetting(u"ZEMDSK"_s, u"Other"_s, u"DefaultScene"_s, u"/other.zem"_s);
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMDSK.conf"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(content.contains("[Defaults]\nDefaultScene=/s.zem\n"), content.constData());
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s), u"/s.zem"_s);
        QCOMPARE(zem::getSetting(u"ZEMDSK"_s, u"Other"_s, u"DefaultScene"_s), u"/other.zem"_s);
    }

    void absentGivesTheDefault()
    {
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Defaults"_s, u"Missing"_s, u"fallback"_s), u"fallback"_s);
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Defaults"_s, u"Missing"_s), QString());
        QCOMPARE(zem::getSetting(u"ZEMTEST"_s, u"Nowhere"_s, u"DefaultScene"_s, u"x"_s), u"x"_s);
    }

    // A file written by hand, with a comma that the store would have quoted.
    void handEditedValue()
    {
        QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/ZEMHAND.conf"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Defaults]\nDefaultScene=/home/user/a, b.zem\n");
        file.close();
        QCOMPARE(zem::getSetting(u"ZEMHAND"_s, u"Defaults"_s, u"DefaultScene"_s), u"/home/user/a, b.zem"_s);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
