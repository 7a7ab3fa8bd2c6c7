/*
 * Checks how the choice of Qt platform follows from four environment variables. A table feeds
 * decide with the values directly, while applyToProcess reads the environment of the process
 * itself, so its tests first install their values through ScopedEnvironment. The outcome of
 * applyToProcess has to be kept and handed to restoreForChildren, which undoes a change only where
 * one was made. The tests run under a QCoreApplication, so no platform plugin gets loaded whatever
 * the variables say.
 */
#include "platform/app/QpaChoice.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace zem;

// Lets an Outcome be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(zem::QpaChoice::Outcome)

namespace {

// Sets the four variables for one test and puts the old values back afterwards.
class ScopedEnvironment {
public:
    // All four old values are saved before the first one is changed.
    explicit ScopedEnvironment(const QpaChoice::Environment& env)
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so whether it
        // was set is kept separately.
        for (const char* name : kNames)
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        set("XDG_SESSION_TYPE", env.sessionType);
        set("WAYLAND_DISPLAY", env.waylandDisplay);
        set("DISPLAY", env.display);
        set("QT_QPA_PLATFORM", env.qpaPlatform);
    }
    // Also runs when a failed QCOMPARE leaves the test early, so the next test still starts from
    // the old environment.
    ~ScopedEnvironment()
    {
        for (const Saved& s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    // A null string removes the variable, while an empty one that is not null sets it to nothing.
    static void set(const char* name, const QString& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    struct Saved {
        // Points to a literal from kNames, which lives as long as the program.
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    // Must list each variable the constructor sets; one left out would keep its test value
    // afterwards.
    static constexpr const char* kNames[] = {"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"};
    QList<Saved> m_saved;
};

} // namespace

class TestQpaChoice : public QObject {
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("qpaPlatform");
        QTest::addColumn<QpaChoice::Outcome>("expected");

        using O = QpaChoice::Outcome;
        QTest::newRow("x11 session") << u"x11"_s << QString() << u":0"_s << QString() << O::Keep;
        QTest::newRow("no session at all") << QString() << QString() << QString() << QString() << O::Keep;
        QTest::newRow("tty without displays") << u"tty"_s << QString() << QString() << QString() << O::Keep;
        // DISPLAY shows that an X server can be reached from the Wayland session, so xcb is
        // usable.
        QTest::newRow("wayland session with XWayland")
            << u"wayland"_s << u"wayland-0"_s << u":0"_s << QString() << O::UseXcb;
        QTest::newRow("session type only, with XWayland")
            << u"wayland"_s << QString() << u":1"_s << QString() << O::UseXcb;
        // The session type is compared without regard to case.
        QTest::newRow("session type in capitals") << u"Wayland"_s << QString() << u":0"_s << QString() << O::UseXcb;
        QTest::newRow("WAYLAND_DISPLAY only, with XWayland")
            << QString() << u"wayland-1"_s << u":0"_s << QString() << O::UseXcb;
        QTest::newRow("wayland without XWayland")
            << u"wayland"_s << u"wayland-0"_s << QString() << QString() << O::WaylandOnly;
        // Either sign of Wayland is enough: a session type of "tty" does not outweigh a set
        // WAYLAND_DISPLAY.
        QTest::newRow("WAYLAND_DISPLAY only, no X")
            << u"tty"_s << u"wayland-0"_s << QString() << QString() << O::WaylandOnly;
        QTest::newRow("empty DISPLAY is no XWayland")
            << u"wayland"_s << u"wayland-0"_s << u""_s << QString() << O::WaylandOnly;
        QTest::newRow("empty platform counts as unset")
            << u"wayland"_s << u"wayland-0"_s << u":0"_s << u""_s << O::UseXcb;
        // From here on the platform variable is filled in, and it outweighs what the session and
        // the displays suggest.
        QTest::newRow("user chose xcb") << u"wayland"_s << u"wayland-0"_s << u":0"_s << u"xcb"_s << O::Keep;
        QTest::newRow("user chose offscreen")
            << u"wayland"_s << u"wayland-0"_s << QString() << u"offscreen"_s << O::Keep;
        QTest::newRow("user chose wayland despite XWayland")
            << u"wayland"_s << u"wayland-0"_s << u":0"_s << u"wayland"_s << O::WaylandOnly;
        // The x11 session does not matter here, and a name that continues after "wayland" counts
        // as Wayland too.
        QTest::newRow("user chose wayland-egl")
            << u"x11"_s << QString() << u":0"_s << u"wayland-egl"_s << O::WaylandOnly;
        // The first entry of a list decides: "wayland;xcb" gives WaylandOnly, "xcb;wayland" in the
        // next row gives Keep.
        QTest::newRow("user list tries wayland first")
            << u"wayland"_s << u"wayland-0"_s << u":0"_s << u"wayland;xcb"_s << O::WaylandOnly;
        QTest::newRow("user list tries xcb first")
            << u"wayland"_s << u"wayland-0"_s << u":0"_s << u"xcb;wayland"_s << O::Keep;
    }

    void decide()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(QString, qpaPlatform);
        QFETCH(QpaChoice::Outcome, expected);
        // All four values are strings, so a swapped pair would still compile; keep this order.
        QCOMPARE(QpaChoice::decide({sessionType, waylandDisplay, display, qpaPlatform}), expected);
    }

    // The real environment is read, changed for XWayland, and given back to children afterwards.
    void applyToProcessSetsAndRestores()
    {
        // The null last value leaves QT_QPA_PLATFORM unset, so the "xcb" seen below can only come
        // from applyToProcess.
        ScopedEnvironment scoped({u"wayland"_s, u"wayland-0"_s, u":5"_s, QString()});
        const QpaChoice::Outcome outcome = QpaChoice::applyToProcess(u"ZEMDSK"_s);
        QCOMPARE(outcome, QpaChoice::Outcome::UseXcb);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));
        QpaChoice::restoreForChildren(outcome);
        // It was unset before, so it must be unset again, not merely empty.
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }

    void applyToProcessLeavesUserChoice()
    {
        ScopedEnvironment scoped({u"wayland"_s, u"wayland-0"_s, u":5"_s, u"offscreen"_s});
        const QpaChoice::Outcome outcome = QpaChoice::applyToProcess(u"ZEMEdit"_s);
        QCOMPARE(outcome, QpaChoice::Outcome::Keep);
        // With Keep nothing was changed, so restoring must not remove the user's own value.
        QpaChoice::restoreForChildren(outcome);
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));
    }

    void noticeNamesProgramAndPositions()
    {
        const QString notice = QpaChoice::waylandNotice(u"ZEMEdit"_s);
        QVERIFY(notice.startsWith(u"ZEMEdit: "_s));
        QVERIFY(notice.contains(u"window positions"_s));
        QVERIFY(!notice.contains(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TestQpaChoice)
#include "tst_qpachoice.moc"
