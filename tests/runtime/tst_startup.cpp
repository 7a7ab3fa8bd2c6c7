// Start-up: which scene opens first, the stored default, and the "Program Defaults:" dialog.
#include "tests/runtime/RuntimeTestSupport.h"

#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/settings/Settings.h"
#include "runtime/ZEMMain.h"
#include "runtime/ZEMScene.h"
#include "runtime/frmDefault.h"
#include "scene/NativePath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace zem;
using namespace zem::test;

namespace {
// Compared as whole strings with the recorded boxes, so the two spaces after a full stop count.
const QString noDefaultMessage = u"You have not specified a default scene file.  Please specify one in the following "
                                 u"dialog or indicate one on the command line in the future."_s;
const QString cancelMessage = u"You must specify a scene file on the command line or specify a default scene in "
                              u"order to execute this application"_s;

// The path goes in exactly as it was tried, with quotes and trailing spaces kept, so a test can
// tell which name was looked for.
QString doesNotExist(const QString& path)
{
    return path + u" does not exist.  Please specify a valid scene file."_s;
}

// The fallback "<absent>" separates a setting that was never stored from one stored as empty text.
QString storedDefault()
{
    return getSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"<absent>"_s);
}

// Keeps the order in which the boxes came up, so comparing with a list checks the sequence as well
// as the wording.
QStringList texts(const QList<MessageBox::Record>& records)
{
    QStringList out;
    for (const auto& r : records)
        out.append(r.text);
    return out;
}

// Acts on each modal frmDefault as it appears, one action per opening, until the actions run out.
class DialogDriver : public QObject {
public:
    using Action = std::function<void(frmDefault*)>;
    // StartDesktop does not return while its dialog is open, so the test cannot click from
    // outside. The timer keeps firing in the dialog's own event loop and acts from there; the
    // driver must therefore exist before StartDesktop is called. No Q_OBJECT is needed, as the
    // connection goes to a lambda.
    explicit DialogDriver(QList<Action> actions) : m_actions(std::move(actions))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }
    // Counts the dialogs that were given an action; one turned away after the list ran out is not
    // included.
    int handled = 0;

private:
    void poll()
    {
        auto* dialog = qobject_cast<frmDefault*>(QApplication::activeModalWidget());
        // The timer fires every 5 ms, many times during one opening; m_last keeps a dialog from
        // being acted on twice.
        if (!dialog || dialog == m_last)
            return;
        // Set before the action runs, because an action may spin the event loop and let poll() in
        // again.
        m_last = dialog;
        if (m_actions.isEmpty()) {
            dialog->reject();
            return;
        }
        ++handled;
        // The action leaves the list before it is called, so the next dialog gets the next one.
        m_actions.takeFirst()(dialog);
    }
    QList<Action> m_actions;
    QTimer m_timer;
    // A QPointer goes null when the dialog is destroyed, so a later dialog that happens to get the
    // same address still counts as new.
    QPointer<frmDefault> m_last;
};

// The name must be queued before the browse click, which takes it from the queue; with nothing
// queued the click acts like a cancelled file dialog. In command2, index 0 is OK and index 1 is
// Cancel.
void chooseAndOk(frmDefault* dialog, const QString& path)
{
    FileDialog::queueFileName(path);
    QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    QTest::mouseClick(dialog->command2[0], Qt::LeftButton);
}
} // namespace

// Drives start-up through StartDesktop and checks which scene opens, which messages appear and
// whether the program ends. The path comes from the command line if there is one, otherwise from
// the user's stored default, otherwise from a system-wide one; when none is found, a message and
// the modal frmDefault ask for it. Tests that reach that dialog set up a DialogDriver first, while
// others build frmDefault themselves and click its buttons. File dialogs and message boxes are
// static queues and records shared between tests, and the stored settings outlive a Fakes, which
// is why init() clears them.
class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void commandLineIsTheWholeTail_data();
    void commandLineIsTheWholeTail();
    void argumentsKeepTheirBytes();
    void namesThatAreNotUtf8OrStartWithADot();
    void startFromCommandLineOrDefault_data();
    void startFromCommandLineOrDefault();
    void noDefaultAsksUntilOneIsStored();
    void cancelAtStartEndsTheProgram();
    void closeBoxAtStartAsksAgain();
    void dialogLayout();
    void okStoresOnlyTheChosenFile();
    void systemWideDefault_data();
    void systemWideDefault();
    void chooserOpensBesideTheDefaultOrAmongInstalledScenes();
    void theBoxRefusesTyping();
    void browseCancelKeepsThePreviousChoice();
    void sameFileTwiceGivesTwoWindows();
    void eachContextStartsAfresh();
};

void tst_Startup::initTestCase()
{
    ZEMMain::setUpApplication();
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// Qt Test calls this before each test function and again before each data row, so a default stored
// by one row is not seen by the next.
void tst_Startup::init()
{
    clearRuntimeSettings();
}

// The first argument is the program name and is dropped; the others are joined by one space with
// nothing else changed. So "/a" and "b.zem" give "/a b.zem", which lets a path with a single space
// work without quotes.
void tst_Startup::commandLineIsTheWholeTail_data()
{
    QTest::addColumn<QStringList>("argv");
    QTest::addColumn<QString>("path");
    QTest::newRow("none") << QStringList{u"ZEMDSK"_s} << QString();
    QTest::newRow("one argument with a space") << QStringList{u"ZEMDSK"_s, u"/a b/c.zem"_s} << u"/a b/c.zem"_s;
    QTest::newRow("split path joined by one space") << QStringList{u"ZEMDSK"_s, u"/a"_s, u"b.zem"_s} << u"/a b.zem"_s;
    QTest::newRow("quotes kept") << QStringList{u"ZEMDSK"_s, u"\"/a.zem\""_s} << u"\"/a.zem\""_s;
    QTest::newRow("not trimmed") << QStringList{u"ZEMDSK"_s, u" /a.zem "_s} << u" /a.zem "_s;
    // Had the arguments first passed through QApplication, it would have taken "-style fusion" for
    // itself and nothing would be left here.
    QTest::newRow("Qt's own options are part of the path")
        << QStringList{u"ZEMDSK"_s, u"-style"_s, u"fusion"_s} << u"-style fusion"_s;
}

void tst_Startup::commandLineIsTheWholeTail()
{
    QFETCH(QStringList, argv);
    QFETCH(QString, path);
    QCOMPARE(ZEMMain::commandLineFromArguments(argv), path);
}

void tst_Startup::argumentsKeepTheirBytes()
{
    QByteArray program("ZEMDSK");
    // The bytes e8 and ff are not valid UTF-8 where they stand, while c3 a9 is a proper e with
    // acute accent. The name thus mixes what decodes normally with what needs special care.
    QByteArray path("/sc\xe8nes/caf\xc3\xa9 \xff.zem");
    char* argv[] = {program.data(), path.data()};
    const QStringList arguments = ZEMMain::argumentsFromArgv(2, argv);
    QCOMPARE(arguments.size(), 2);
    // Decoding and encoding must cancel out byte for byte, or the file could not be found again.
    QCOMPARE(encodeNativePath(ZEMMain::commandLineFromArguments(arguments)), path);
    // The valid part must still read as ordinary text, so escaping the whole name would not do.
    QVERIFY(ZEMMain::commandLineFromArguments(arguments).contains(u"caf\u00e9"_s));
}

// A scene whose name is not UTF-8 opens from the command line and as the stored default, also when
// it was chosen in the dialog (which shows the name decoded, so the bytes are found again); and a
// name starting with a dot is an ordinary file here, with no hidden attribute to refuse it.
void tst_Startup::namesThatAreNotUtf8OrStartWithADot()
{
    Fakes fakes;
    // The builder is given a plain name and the file is renamed afterwards, so that the odd bytes
    // reach the disk exactly as written in native.
    SceneBuilder(fakes.file(u"plain.zem"_s));
    const QByteArray native = QFile::encodeName(fakes.folder()) + "/sc\xe8ne\xff.zem";
    QCOMPARE(::rename(QFile::encodeName(fakes.file(u"plain.zem"_s)).constData(), native.constData()), 0);
    const QString path = decodeNativePath(native);
    SceneBuilder(fakes.file(u".dotted.zem"_s));

    for (const QString& commandLine : {path, fakes.file(u".dotted.zem"_s)}) {
        fakes.zemMain().setCommandLine(commandLine);
        fakes.zemMain().StartDesktop();
        const QList<ZEMScene*> scenes = openScenes();
        QCOMPARE(scenes.size(), 1);
        QCOMPARE(scenes[0]->scenePath(), commandLine);
        QVERIFY(MessageBox::takeRecords().isEmpty());
        // The window has to be closed and really deleted before the next round, which expects to
        // find exactly one scene open.
        scenes[0]->close();
        flushDeletions();
    }
    // The command line wins over the stored default, so it must be emptied for the second half to
    // test the default.
    fakes.zemMain().setCommandLine(QString());

    {
        frmDefault dialog(fakes.context);
        dialog.show();
        // QFile::decodeName, unlike decodeNativePath, does not promise to keep bytes that are not
        // UTF-8. The dialog gets this weaker form, and what it stores must still encode to the
        // native name.
        FileDialog::queueFileName(QFile::decodeName(native));
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QTest::mouseClick(dialog.command2[0], Qt::LeftButton);
    }
    QCOMPARE(encodeNativePath(getPathSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s)), native);
    fakes.zemMain().StartDesktop();
    const QList<ZEMScene*> scenes = openScenes();
    QCOMPARE(scenes.size(), 1);
    QCOMPARE(encodeNativePath(scenes[0]->scenePath()), native);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(fakes.endCodes.isEmpty());
    ::unlink(native.constData());
}

void tst_Startup::startFromCommandLineOrDefault_data()
{
    // <dir> is the test's folder; the folder holds "a.zem" and "b.zem  " (with two trailing spaces).
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
    QTest::addColumn<QString>("opened");  // the scene file shown, empty for none
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("ends");

    // Both a command line and a default are given, and they name different files: the scene opened
    // shows which one won.
    QTest::newRow("command line") << u"<dir>/a.zem"_s << QVariant(u"<dir>/b.zem  "_s) << u"<dir>/a.zem"_s
                                  << QStringList() << QList<int>();
    // Quotes are not stripped, so this looks for a file whose name contains them. The program then
    // ends with code 1 and asks nothing.
    QTest::newRow("quoted command line does not exist")
        << u"\"<dir>/a.zem\""_s << QVariant() << QString() << QStringList{doesNotExist(u"\"<dir>/a.zem\""_s)}
        << QList<int>{1};
    QTest::newRow("stored default") << QString() << QVariant(u"<dir>/a.zem"_s) << u"<dir>/a.zem"_s << QStringList()
                                    << QList<int>();
    QTest::newRow("stored default with trailing spaces is used as it is")
        << QString() << QVariant(u"<dir>/b.zem  "_s) << u"<dir>/b.zem  "_s << QStringList() << QList<int>();
    // The folder has "a.zem" but not "a.zem " with a space, so trimming the stored value would
    // wrongly open a scene here.
    QTest::newRow("trailing spaces name another file") << QString() << QVariant(u"<dir>/a.zem "_s) << QString()
                                                       << QStringList{doesNotExist(u"<dir>/a.zem "_s)} << QList<int>{1};
    QTest::newRow("stored default deleted since") << QString() << QVariant(u"<dir>/gone.zem"_s) << QString()
                                                  << QStringList{doesNotExist(u"<dir>/gone.zem"_s)} << QList<int>{1};
    QTest::newRow("a folder is no file") << QString() << QVariant(u"<dir>"_s) << QString()
                                         << QStringList{doesNotExist(u"<dir>"_s)} << QList<int>{1};
}

void tst_Startup::startFromCommandLineOrDefault()
{
    QFETCH(QString, commandLine);
    QFETCH(QVariant, stored);
    QFETCH(QString, opened);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, ends);
    Fakes fakes;
    // Takes its text by value because replace() changes the string in place; the row's own values
    // stay as fetched.
    const auto expand = [&](QString s) { return s.replace(u"<dir>"_s, fakes.folder()); };
    SceneBuilder(fakes.file(u"a.zem"_s));
    SceneBuilder(fakes.file(u"b.zem  "_s));
    // In the other rows nothing is stored at all, since init() has cleared the settings.
    if (stored.isValid())
        saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, expand(stored.toString()));
    fakes.zemMain().setCommandLine(expand(commandLine));

    fakes.zemMain().StartDesktop();

    const QList<ZEMScene*> scenes = openScenes();
    if (opened.isEmpty()) {
        QCOMPARE(scenes.size(), 0);
    } else {
        QCOMPARE(scenes.size(), 1);
        QCOMPARE(scenes[0]->scenePath(), expand(opened));
    }
    for (QString& m : messages)
        m = expand(m);
    QCOMPARE(texts(MessageBox::takeRecords()), messages);
    QCOMPARE(fakes.endCodes, ends);
    // The default is never changed by starting.
    if (stored.isValid())
        QCOMPARE(storedDefault(), expand(stored.toString()));
}

void tst_Startup::noDefaultAsksUntilOneIsStored()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    // A default of spaces alone counts as none, so the question appears although a value is
    // stored.
    saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"   "_s);
    DialogDriver driver({
        // OK without choosing a file stores an empty default: the question comes again.
        [](frmDefault* d) { QTest::mouseClick(d->command2[0], Qt::LeftButton); },
        [&](frmDefault* d) { chooseAndOk(d, scene.path()); },
    });

    fakes.zemMain().StartDesktop();

    QCOMPARE(driver.handled, 2);
    // The message comes before each dialog, hence twice for two openings.
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList({noDefaultMessage, noDefaultMessage}));
    QCOMPARE(storedDefault(), scene.path());
    QCOMPARE(openScenes().size(), 1);
    QCOMPARE(openScenes()[0]->scenePath(), scene.path());
    QVERIFY(fakes.endCodes.isEmpty());
    const QList<FileDialog::Record> dialogs = FileDialog::takeRecords();
    // The first opening went straight to OK, so just the second one brought up the file dialog.
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, u"Select Scene File:"_s);
    QCOMPARE(dialogs[0].filter, u"Scene Files|*.zem|All Files|*.*"_s);
    QVERIFY(dialogs[0].mustExist);
}

void tst_Startup::cancelAtStartEndsTheProgram()
{
    Fakes fakes;
    // Index 1 is Cancel. At start-up it gives up: a second message follows, then end code 1, and
    // nothing is written to the settings.
    DialogDriver driver({[](frmDefault* d) { QTest::mouseClick(d->command2[1], Qt::LeftButton); }});
    fakes.zemMain().StartDesktop();
    QCOMPARE(driver.handled, 1);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList({noDefaultMessage, cancelMessage}));
    QCOMPARE(fakes.endCodes, QList<int>{1});
    QCOMPARE(openScenes().size(), 0);
    QCOMPARE(storedDefault(), u"<absent>"_s);
}

// Closing the dialog by its close box is not the same as Cancel: the question is put again instead
// of ending the program. The second action then chooses a file so that the loop can finish.
void tst_Startup::closeBoxAtStartAsksAgain()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    DialogDriver driver({
        [](frmDefault* d) { d->close(); },
        [&](frmDefault* d) { chooseAndOk(d, scene.path()); },
    });
    fakes.zemMain().StartDesktop();
    QCOMPARE(driver.handled, 2);
    QCOMPARE(texts(MessageBox::takeRecords()), QStringList({noDefaultMessage, noDefaultMessage}));
    QCOMPARE(openScenes().size(), 1);
}

void tst_Startup::dialogLayout()
{
    Fakes fakes;
    frmDefault dialog(fakes.context);
    QCOMPARE(dialog.windowTitle(), u"Program Defaults:"_s);
    QCOMPARE(dialog.size(), QSize(257, 112)); // 3855 x 1680 twips
    // Equal limits mean that the user cannot resize the dialog, so the fixed positions below stay
    // right.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.Label1->text(), u"Default Scene File:"_s);
    // The label ends where the text box begins, a pixel before its form height.
    QCOMPARE(dialog.Label1->geometry(), QRect(8, 8, 241, 16));
    QCOMPARE(dialog.Text1->text(), QString());
    QCOMPARE(dialog.Text1->geometry(), QRect(8, 24, 241, 25));
    QCOMPARE(dialog.Command1->text(), u"..."_s);
    // The browse button is part of the text box, in its right end.
    QCOMPARE(dialog.Command1->parentWidget(), dialog.Text1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The button's own position is relative to the text box, its parent, so it is mapped to the
    // dialog first. The box ends at x 249 and the button at 247, two pixels inside it.
    QCOMPARE(QRect(dialog.Command1->mapTo(&dialog, QPoint(0, 0)), dialog.Command1->size()), QRect(224, 26, 23, 22));
    QCOMPARE(dialog.Frame1->geometry(), QRect(8, 64, 241, 9));
    QCOMPARE(dialog.command2[1]->text(), u"&Cancel"_s);
    QCOMPARE(dialog.command2[1]->geometry(), QRect(96, 80, 73, 25));
    QCOMPARE(dialog.command2[0]->text(), u"&OK"_s);
    QCOMPARE(dialog.command2[0]->geometry(), QRect(176, 80, 73, 25));
    // The point (235, 36) lies in both the box and the button; the button must be the one that
    // receives the click.
    QCOMPARE(dialog.childAt(235, 36), dialog.Command1);
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void tst_Startup::okStoresOnlyTheChosenFile()
{
    Fakes fakes;
    saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, u"/old.zem"_s);
    {
        // The box shows the default as it stands; typed text is not stored, and OK without a choice
        // keeps the default (a look at the dialog once erased it).
        frmDefault dialog(fakes.context);
        QCOMPARE(dialog.Text1->text(), u"/old.zem"_s);
        dialog.show();
        // Sent as real key events, so the box's refusal to be edited is part of what is tested.
        QTest::keyClicks(dialog.Text1, u"/typed.zem"_s);
        QTest::mouseClick(dialog.command2[0], Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(storedDefault(), u"/old.zem"_s);
    }
    {
        frmDefault dialog(fakes.context);
        dialog.show();
        FileDialog::queueFileName(u"/chosen.zem"_s);
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        QCOMPARE(dialog.Text1->text(), u"/chosen.zem"_s);
        // setText() gets past the block on typing. OK must still store "/chosen.zem", which shows
        // that the choice is kept apart from the text in the box.
        dialog.Text1->setText(u"/edited.zem"_s);
        QTest::mouseClick(dialog.command2[0], Qt::LeftButton);
        QCOMPARE(storedDefault(), u"/chosen.zem"_s);
    }
    {
        // The close box stores nothing.
        frmDefault dialog(fakes.context);
        dialog.show();
        FileDialog::queueFileName(u"/other.zem"_s);
        QTest::mouseClick(dialog.Command1, Qt::LeftButton);
        dialog.close();
        // The value left by the block before this one: browsing to "/other.zem" changed nothing in
        // the settings until OK.
        QCOMPARE(storedDefault(), u"/chosen.zem"_s);
    }
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(fakes.endCodes.isEmpty());
}

// The default set for every user (the package's, in the XDG configuration folders) applies until the
// user stores one of their own; a blank one of theirs counts as none.
void tst_Startup::systemWideDefault_data()
{
    QTest::addColumn<QVariant>("own");   // invalid: nothing stored
    QTest::addColumn<QString>("first");  // the first system folder's value; empty: no file
    QTest::addColumn<QString>("second"); // the second one's
    QTest::addColumn<QString>("opened"); // empty: none, and the no-default question
    QTest::addColumn<QString>("shown");  // what Preferences shows

    QTest::newRow("system default") << QVariant() << u"<dir>/a.zem"_s << QString() << u"<dir>/a.zem"_s
                                    << u"<dir>/a.zem"_s;
    QTest::newRow("the user's own wins") << QVariant(u"<dir>/b.zem"_s) << u"<dir>/a.zem"_s << QString()
                                         << u"<dir>/b.zem"_s << u"<dir>/b.zem"_s;
    QTest::newRow("a blank one of the user's is none")
        << QVariant(u"   "_s) << u"<dir>/a.zem"_s << QString() << u"<dir>/a.zem"_s << u"<dir>/a.zem"_s;
    // A value of one space still gets a file in the first folder, but counts as no default, so the
    // search goes on to the second.
    QTest::newRow("a blank system value gives way to the next folder")
        << QVariant() << u" "_s << u"<dir>/b.zem"_s << u"<dir>/b.zem"_s << u"<dir>/b.zem"_s;
    QTest::newRow("the first folder wins")
        << QVariant() << u"<dir>/a.zem"_s << u"<dir>/b.zem"_s << u"<dir>/a.zem"_s << u"<dir>/a.zem"_s;
    QTest::newRow("none anywhere") << QVariant() << QString() << QString() << QString() << QString();
}

void tst_Startup::systemWideDefault()
{
    QFETCH(QVariant, own);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, opened);
    QFETCH(QString, shown);
    Fakes fakes;
    const auto expand = [&](QString s) { return s.replace(u"<dir>"_s, fakes.folder()); };
    SceneBuilder(fakes.file(u"a.zem"_s));
    SceneBuilder(fakes.file(u"b.zem"_s));
    const QStringList folders{fakes.file(u"etc1"_s), fakes.file(u"etc2"_s)};
    const QList<QString> values{first, second};
    for (int i = 0; i < 2; ++i) {
        // An empty value means that this folder has no settings file at all, which is a different
        // case from a file holding a blank one.
        if (values[i].isEmpty())
            continue;
        QSettings system(folders[i] + u"/ZEMDSK.conf"_s, QSettings::NativeFormat);
        system.setValue(u"Defaults/DefaultScene"_s, expand(values[i]));
        // Writes the file out now, so that it is on disk when the code under test reads it.
        system.sync();
    }
    const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
    // A colon separates the folders and earlier ones take precedence, so etc1 is asked before
    // etc2.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folders.join(u':')));
    if (own.isValid())
        saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, expand(own.toString()));
    // Needed for the row with no default anywhere, where Cancel lets StartDesktop return. In the
    // other rows no dialog should open and the action stays unused.
    DialogDriver driver({[](frmDefault* d) { QTest::mouseClick(d->command2[1], Qt::LeftButton); }});

    // The dialog is a temporary that lasts until the comparison is done. It must show the system's
    // default as well as the user's own.
    QCOMPARE(frmDefault(fakes.context).Text1->text(), expand(shown));
    fakes.zemMain().StartDesktop();
    qputenv("XDG_CONFIG_DIRS", saved);

    const QList<ZEMScene*> scenes = openScenes();
    if (opened.isEmpty()) {
        QCOMPARE(scenes.size(), 0);
        QCOMPARE(texts(MessageBox::takeRecords()), QStringList({noDefaultMessage, cancelMessage}));
    } else {
        QCOMPARE(scenes.size(), 1);
        QCOMPARE(scenes[0]->scenePath(), expand(opened));
        QVERIFY(MessageBox::takeRecords().isEmpty());
    }
    // Starting never copies the system's default into the user's settings.
    QCOMPARE(storedDefault(), own.isValid() ? expand(own.toString()) : u"<absent>"_s);
}

void tst_Startup::chooserOpensBesideTheDefaultOrAmongInstalledScenes()
{
    Fakes fakes;
    QVERIFY(QDir().mkpath(fakes.file(u"mine"_s)));
    SceneBuilder scene(fakes.file(u"mine/a.zem"_s));
    const QString installed = fakes.file(u"share/zem-desktop"_s);
    QVERIFY(QDir().mkpath(installed));
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // The first folder, "empty", is never created, so the search has to pass over it and find
    // zem-desktop under the second.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(fakes.file(u"empty"_s) + u':' + fakes.file(u"share"_s)));
    const auto chooserFolder = [&] {
        frmDefault dialog(fakes.context);
        // No file name is queued, so the file dialog counts as cancelled; its record still tells
        // which folder it opened in.
        dialog.Command1_Click();
        const QList<FileDialog::Record> records = FileDialog::takeRecords();
        // Anything but one dialog comes back as text such as "<0 dialogs>", so the comparison
        // fails with a message that says why.
        return records.size() == 1 ? records[0].directory : u"<%1 dialogs>"_s.arg(records.size());
    };
    const QString withoutDefault = chooserFolder();
    saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, scene.path());
    const QString withDefault = chooserFolder();
    // Put back before the comparisons, because a failing one leaves the function at once and the
    // changed variable would reach later tests.
    qputenv("XDG_DATA_DIRS", saved);
    QCOMPARE(withoutDefault, installed);
    QCOMPARE(withDefault, fakes.file(u"mine"_s));
}

void tst_Startup::theBoxRefusesTyping()
{
    // OK stores only the file chosen with "...", so the box shows that and takes nothing else: a typed
    // path would be dropped while OK looked like success.
    Fakes fakes;
    frmDefault dialog(fakes.context);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.Text1->setFocus();
    QTest::keyClicks(dialog.Text1, u"/typed.zem"_s);
    QCOMPARE(dialog.Text1->text(), QString());

    FileDialog::queueFileName(u"/chosen.zem"_s);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    QCOMPARE(dialog.Text1->text(), u"/chosen.zem"_s);
    dialog.Text1->setFocus();
    // With the cursor at the end, Backspace would remove the last letter if the box could be
    // edited, so deleting is tested as well as typing.
    QTest::keyClick(dialog.Text1, Qt::Key_End);
    QTest::keyClick(dialog.Text1, Qt::Key_Backspace);
    QTest::keyClicks(dialog.Text1, u"x"_s);
    QCOMPARE(dialog.Text1->text(), u"/chosen.zem"_s);

    // What OK stores is what the box shows.
    QTest::mouseClick(dialog.command2[0], Qt::LeftButton);
    QCOMPARE(storedDefault(), u"/chosen.zem"_s);
    QVERIFY(MessageBox::takeRecords().isEmpty());
}

void tst_Startup::browseCancelKeepsThePreviousChoice()
{
    Fakes fakes;
    frmDefault dialog(fakes.context);
    dialog.show();
    FileDialog::queueFileName(u"/first.zem"_s);
    QTest::mouseClick(dialog.Command1, Qt::LeftButton);
    // Empties the box from code so that the next check means something: the cancelled browse must
    // write the remembered choice back, not merely leave the text alone.
    dialog.Text1->clear();
    QTest::mouseClick(dialog.Command1, Qt::LeftButton); // cancelled: the queue is empty
    QCOMPARE(dialog.Text1->text(), u"/first.zem"_s);
    QTest::mouseClick(dialog.command2[0], Qt::LeftButton);
    QCOMPARE(storedDefault(), u"/first.zem"_s);
}

// A path that is already open is not looked up among the windows: the second call makes a new one
// rather than returning the first.
void tst_Startup::sameFileTwiceGivesTwoWindows()
{
    Fakes fakes;
    SceneBuilder scene(fakes.file(u"a.zem"_s));
    ZEMScene* first = fakes.zemMain().OpenSceneWindow(scene.path());
    ZEMScene* second = fakes.zemMain().OpenSceneWindow(scene.path());
    QVERIFY(first && second && first != second);
    QCOMPARE(openScenes().size(), 2);
}

void tst_Startup::eachContextStartsAfresh()
{
    {
        Fakes fakes;
        SceneBuilder scene(fakes.file(u"a.zem"_s));
        saveSetting(u"ZEMDSK"_s, u"Defaults"_s, u"DefaultScene"_s, scene.path());
        // A false result means that a default was found; the path is then in DefaultScenePath,
        // with no question asked.
        QVERIFY(!fakes.zemMain().GetDefaultScene());
        QCOMPARE(fakes.zemMain().DefaultScenePath, scene.path());
        // A command line that names no file makes this run end with code 1, so there is a used-up
        // state that could leak into the next Fakes.
        fakes.zemMain().setCommandLine(fakes.file(u"missing.zem"_s));
        fakes.zemMain().StartDesktop();
        QVERIFY(fakes.zemMain().desktopEnded());
        QCOMPARE(fakes.endCodes, QList<int>{1});
        // Emptied here because the records are static and would outlive this Fakes.
        MessageBox::takeRecords();
    }
    // Nothing of the last program's start-up is left: no statics to reset.
    Fakes fakes;
    // The default stored above is still in the settings, yet DefaultScenePath is empty again: a
    // new ZEMMain has read nothing until it is asked to.
    QVERIFY(!fakes.zemMain().desktopEnded());
    QCOMPARE(fakes.zemMain().commandLine(), QString());
    QCOMPARE(fakes.zemMain().DefaultScenePath, QString());
    QVERIFY(fakes.context.runHistory().commands().isEmpty());
    // One menu host per program.
    QCOMPARE(&fakes.context.menus(), &fakes.context.menus());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
