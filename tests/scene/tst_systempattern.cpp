// System Info patterns: tokens in braces with their arguments, doubled braces, and what is no token.
#include "scene/SystemPattern.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// The parts in one line: literal text in quotes, tokens as <name:argument>.
QString describe(const SystemPattern& pattern)
{
    QStringList parts;
    for (const SystemPatternPart& part : pattern.parts) {
        // Quotes inside literal text are not escaped, so the notation stays unambiguous only while
        // the rows avoid them.
        if (!part.token) {
            parts.append(u'"' + part.text + u'"');
            continue;
        }
        const QString name = QString::fromLatin1(systemTokenInfo(*part.token).name);
        // An empty argument prints without the colon, so the notation cannot tell a missing
        // argument from an empty one.
        parts.append(part.argument.isEmpty() ? u"<%1>"_s.arg(name) : u"<%1:%2>"_s.arg(name, part.argument));
    }
    return parts.join(u' ');
}

} // namespace

class TestSystemPattern : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void everyTokenHasItsName();
};

void TestSystemPattern::parse_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("parts");
    // Rejected tokens, braces included, in the order they stand in the pattern.
    QTest::addColumn<QStringList>("unknown");

    QTest::newRow("empty") << u""_s << u""_s << QStringList();
    QTest::newRow("text only") << u"CPU load"_s << u"\"CPU load\""_s << QStringList();
    QTest::newRow("tokens among text") << u"CPU {cpu}, RAM {mem.used}/{mem.total}"_s
                                       << u"\"CPU \" <cpu> \", RAM \" <mem.used> \"/\" <mem.total>"_s << QStringList();
    // Tokens that touch leave no empty text part between them.
    QTest::newRow("every name without argument")
        << u"{mem.percent}{swap.used}{swap.total}{swap.percent}{battery.percent}{battery.state}{uptime}{host}{user}"
           u"{kernel}"_s
        << u"<mem.percent> <swap.used> <swap.total> <swap.percent> <battery.percent> <battery.state> <uptime> <host> "
           u"<user> <kernel>"_s
        << QStringList();
    QTest::newRow("one core") << u"{cpu:0} {cpu:12}"_s << u"<cpu:0> \" \" <cpu:12>"_s << QStringList();
    // The parser fills in "/" when no path is given. Only the first colon separates name from
    // argument, so "/mnt/my disk:2" stays whole.
    QTest::newRow("disk paths, root by default")
        << u"{disk.free}{disk.used:/home}{disk.percent:/mnt/my disk:2}"_s
        << u"<disk.free:/> <disk.used:/home> <disk.percent:/mnt/my disk:2>"_s << QStringList();
    // Unlike the disk tokens, a missing interface stays an empty argument.
    QTest::newRow("interfaces, all by default")
        << u"{net.down}{net.up:wlan0}"_s << u"<net.down> <net.up:wlan0>"_s << QStringList();
    QTest::newRow("zones and load spans") << u"{temp}{temp:acpitz}{load}{load:5}{load:15}"_s
                                          << u"<temp> <temp:acpitz> <load> <load:5> <load:15>"_s << QStringList();
    // In {{{cpu}}} the first two braces give "{", then {cpu} is read as a token, and the last two
    // give "}". The text before the token joins into the single part "{cpu} {".
    QTest::newRow("doubled braces are braces")
        << u"{{cpu}} {{{cpu}}}"_s << u"\"{cpu} {\" <cpu> \"}\""_s << QStringList();
    QTest::newRow("lone braces are text") << u"a } b { c"_s << u"\"a } b { c\""_s << QStringList();
    // The second opening brace starts the token afresh, so "{x" is plain text and is not reported
    // as unknown.
    QTest::newRow("an opening brace before the token is text") << u"{x{cpu}"_s << u"\"{x\" <cpu>"_s << QStringList();
    QTest::newRow("unclosed at the end") << u"{cpu} {mem.used"_s << u"<cpu> \" {mem.used\""_s << QStringList();
    // Names match by exact case and blanks are not trimmed. The rejected tokens merge with the
    // spaces around them into one text part, yet each is listed separately.
    QTest::newRow("unknown names stay as written")
        << u"{cpu.speed} {} {CPU} { cpu }"_s << u"\"{cpu.speed} {} {CPU} { cpu }\""_s
        << QStringList{u"{cpu.speed}"_s, u"{}"_s, u"{CPU}"_s, u"{ cpu }"_s};
    // A colon with nothing after it is rejected, although the same token without the colon is
    // accepted. A rejected argument turns the whole token into text; it does not fall back to the
    // default.
    QTest::newRow("arguments a token cannot take")
        << u"{cpu:x}{cpu:}{cpu:-1}{mem.used:1}{disk.free:home}{net.down:}{net.up:a/b}{temp:}{load:2}{host:x}"_s
        << u"\"{cpu:x}{cpu:}{cpu:-1}{mem.used:1}{disk.free:home}{net.down:}{net.up:a/b}{temp:}{load:2}{host:x}\""_s
        << QStringList{u"{cpu:x}"_s,     u"{cpu:}"_s,       u"{cpu:-1}"_s, u"{mem.used:1}"_s, u"{disk.free:home}"_s,
                       u"{net.down:}"_s, u"{net.up:a/b}"_s, u"{temp:}"_s,  u"{load:2}"_s,     u"{host:x}"_s};
    QTest::newRow("known and unknown side by side")
        << u"{cpu}{nope}{uptime}"_s << u"<cpu> \"{nope}\" <uptime>"_s << QStringList{u"{nope}"_s};
    QTest::newRow("a time/date pattern is text") << u"hh:mm {y}"_s << u"\"hh:mm {y}\""_s << QStringList{u"{y}"_s};
}

void TestSystemPattern::parse()
{
    QFETCH(QString, pattern);
    QFETCH(QString, parts);
    QFETCH(QStringList, unknown);
    const SystemPattern parsed = parseSystemPattern(pattern);
    QCOMPARE(describe(parsed), parts);
    QCOMPARE(parsed.unknownTokens, unknown);
    // Looking for '<' works only while no row has that character in its literal text.
    QCOMPARE(parsed.hasTokens(), parts.contains(u'<'));
    // A token keeps how it was written, for the messages that name it.
    for (const SystemPatternPart& part : parsed.parts) {
        if (part.token)
            QVERIFY2(part.text.startsWith(u'{') && part.text.endsWith(u'}') && pattern.contains(part.text),
                     qPrintable(part.text));
    }
}

void TestSystemPattern::everyTokenHasItsName()
{
    // The table is indexed by the enum: a token added in the wrong place would name another.
    for (const SystemTokenInfo& info : systemTokens()) {
        QCOMPARE(systemTokenInfo(info.token).name, info.name);
        // Each name is parsed bare, so a token that required an argument would fail here.
        const SystemPattern parsed = parseSystemPattern(u"{%1}"_s.arg(QLatin1StringView(info.name)));
        // A failed QCOMPARE returns from the test, so front() below is not reached with an empty
        // list.
        QCOMPARE(parsed.parts.size(), std::size_t(1));
        QCOMPARE(parsed.parts.front().token, std::optional(info.token));
    }
}

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestSystemPattern)
#include "tst_systempattern.moc"
