// The start form: the command-line rule and both ways through "Go!".

#include "editor/Designmode.h"
#include "editor/EditorApp.h"
#include "editor/frmIntro.h"
#include "platform/app/CommandLine.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/graphics/Twips.h"
#include "scene/NativePath.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace zem;

// Builds the start form with a given command-line text, runs Form_Load, and checks where the
// editor ends up: design window open, form waiting, or editor told to end. Tests of the "Go!"
// button queue a file name in FileDialog before pressing it, since the dialog answers from that
// queue. Afterwards the outcome is read from what the form leaves behind: the context's ScenePath,
// the recorded dialogs and message boxes, and the values in endCalls. The command-line helpers are
// also tested alone, from raw argv bytes to the trimmed text.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. Assigning the new context destroys the one from the
    // test before, so that one lives on through its own cleanup.
    void init()
    {
        EditorTestEnvironment::setUp();
        m_test = std::make_unique<EditorTestContext>();
    }
    void cleanup() { EditorTestEnvironment::tearDown(); }

    // Qt Test runs a slot ending in _data first and then the slot of the same name once per row,
    // so the two names must stay in step.
    void commandLineTail_data();
    void commandLineTail();
    void exactPathOption_data();
    void exactPathOption();
    void exactPathOpensThatFile();
    void commandLineOpensScene_data();
    void commandLineOpensScene();
    void commandLineThatCannotOpen_data();
    void commandLineThatCannotOpen();
    void emptyTailShowsForm();
    void newScene();
    void newSceneCancelled();
    void newSceneOverExistingFile();
    void existingScene();
    void existingSceneThatDoesNotExist();
    void namesThatAreNotUtf8();
    void closeBoxEndsEditor();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
};

// Here "tail" is the joined text before trimming and "trimmed" is what is left after it; the two
// differ only in the rows with outer blanks.
void TestStartup::commandLineTail_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("none") << QStringList() << QString() << QString();
    QTest::newRow("one") << QStringList{u"a.zem"_s} << u"a.zem"_s << u"a.zem"_s;
    // The arguments are joined with one space, so a path the shell split in two comes back whole:
    // "my" and "scene.zem" give "my scene.zem".
    QTest::newRow("split path") << QStringList{u"my"_s, u"scene.zem"_s} << u"my scene.zem"_s << u"my scene.zem"_s;
    QTest::newRow("outer blanks") << QStringList{u"  x.zem "_s} << u"  x.zem "_s << u"x.zem"_s;
    QTest::newRow("blanks only") << QStringList{u"   "_s} << u"   "_s << QString();
    QTest::newRow("quotes kept") << QStringList{u"\"q.zem\""_s} << u"\"q.zem\""_s << u"\"q.zem\""_s;
    QTest::newRow("tab is no blank") << QStringList{u"\tt.zem"_s} << u"\tt.zem"_s << u"\tt.zem"_s;
    // Bytes that are not UTF-8 stand as lone surrogates, which give the bytes back.
    QTest::newRow("not UTF-8") << QStringList{decodeNativePath("sc\xe8ne\xff.zem")}
                               << decodeNativePath("sc\xe8ne\xff.zem") << decodeNativePath("sc\xe8ne\xff.zem");
}

// Goes the long way round, from strings to native bytes to a C argv and back, so the rows cover
// the decoding as well as the joining.
void TestStartup::commandLineTail()
{
    QFETCH(QStringList, args);
    QFETCH(QString, tail);
    QFETCH(QString, trimmed);
    // The editor's rule: the shared command line from argv, each name with its bytes, trimmed of
    // spaces only.
    QList<QByteArray> bytes{QByteArrayLiteral("ZEMEdit")};
    for (const QString& a : args)
        bytes << encodeNativePath(a);
    // These pointers reach into the arrays in bytes, which must neither change nor go away before
    // argv is read. The program name counts too: the row "none" passes a count of 1 and still
    // expects an empty tail.
    QList<char*> argv;
    for (QByteArray& b : bytes)
        argv << b.data();
    QCOMPARE(commandLineText(argumentsFromArgv(int(argv.size()), argv.data())), tail);
    // Trims the expected tail, not the computed one, so a fault in joining does not show up here
    // as a fault in trimming.
    QCOMPARE(trimSpaces(tail), trimmed);
}

// The option counts only as the first argument with exactly one path after it. The path may be
// empty or have blanks, and is taken as it stands.
void TestStartup::exactPathOption_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("path"); // empty: not the option; "-" for an empty path
    QTest::newRow("a path with blanks around it") << QStringList{u"--exact-path"_s, u" x.zem "_s} << u" x.zem "_s;
    QTest::newRow("an empty path") << QStringList{u"--exact-path"_s, QString()} << u"-"_s;
    QTest::newRow("without a path") << QStringList{u"--exact-path"_s} << QString();
    QTest::newRow("two paths") << QStringList{u"--exact-path"_s, u"a"_s, u"b"_s} << QString();
    QTest::newRow("not first") << QStringList{u"a"_s, u"--exact-path"_s, u"b"_s} << QString();
}

void TestStartup::exactPathOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, path);
    // The program name goes in front because the function takes the full argument list; the rows
    // leave it out.
    const std::optional<QString> exact = exactPathArgument(QStringList{u"ZEMEdit"_s} + args);
    // An empty path given with the option is a value, while no option is no value. The "-" in the
    // table keeps these two apart, as an empty column already means "not the option".
    QCOMPARE(exact.has_value(), !path.isEmpty());
    if (exact)
        QCOMPARE(*exact, path == u"-"_s ? QString() : path);
}

// Both files exist, so a form that trimmed the name would open the wrong one without any message;
// only ScenePath tells the two apart.
void TestStartup::exactPathOpensThatFile()
{
    // Beside it, the file its trimmed name would name.
    SceneFixture fixture;
    const QString scene = fixture.createScene(u"x.zem "_s);
    const QString other = fixture.createScene(u"x.zem"_s);
    // The last argument, true, asks for the path as it stands. The tests that leave it out get the
    // trimming.
    frmIntro intro(context(), scene, nullptr, true);
    intro.Form_Load();
    QVERIFY(intro.designmode());
    QCOMPARE(context().ScenePath.text(), scene);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // Guards the setup: if both names led to one file, the check of ScenePath would prove nothing.
    QVERIFY(other != scene);
}

void TestStartup::commandLineOpensScene_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << QString() << QString();
    QTest::newRow("outer blanks") << u"   "_s << u"  "_s;
}

void TestStartup::commandLineOpensScene()
{
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    SceneFixture fixture;
    const QString scene = fixture.createScene();

    // Blanks around the path are trimmed before the file is looked for, so both rows must end with
    // the same ScenePath.
    frmIntro intro(context(), prefix + scene + suffix);
    intro.Form_Load();
    QVERIFY(intro.designmode());
    QVERIFY(intro.designmode()->isVisible());
    QVERIFY(!intro.isVisible());
    QCOMPARE(context().ScenePath.text(), scene);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

// A tail of blanks is not the same as no tail: it trims to an empty path and fails like a missing
// file, while an empty tail shows the form.
void TestStartup::commandLineThatCannotOpen_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("scenePath");
    QTest::newRow("blanks only") << u"   "_s << QString();
    QTest::newRow("missing file") << u"/nonexistent/folder/none.zem"_s << u"/nonexistent/folder/none.zem"_s;
}

void TestStartup::commandLineThatCannotOpen()
{
    QFETCH(QString, tail);
    QFETCH(QString, scenePath);
    frmIntro intro(context(), tail);
    intro.Form_Load();
    QVERIFY(!intro.designmode());
    QVERIFY(!intro.isVisible());
    // The path is set even though opening fails, already trimmed: three blanks leave it empty.
    QCOMPARE(context().ScenePath.text(), scenePath);
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(scenePath), qPrintable(boxes[0].text));
    QCOMPARE(boxes[0].buttons, MsgButtons::Ok);
    // The failure ends the editor once, with 1; closing the form by hand gives 0.
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
}

// Pins the look of the form as well as its state. Texts are compared to the last character, so the
// blanks at the end of some of them count.
void TestStartup::emptyTailShowsForm()
{
    frmIntro intro(context(), QString());
    intro.Form_Load();
    QVERIFY(intro.isVisible());
    QVERIFY(!intro.designmode());
    QCOMPARE(intro.windowTitle(), u"ZEM Desktop Scene Editor"_s);
    // At 15 twips to the pixel, 5790 / 15 = 386 and 4110 / 15 = 274.
    QCOMPARE(intro.size(), QSize(386, 274)); // 5790 x 4110 twips
    QVERIFY(intro.Option1(0)->isChecked());
    QVERIFY(!intro.Option1(1)->isChecked());
    QCOMPARE(intro.Option1(0)->text(), u"Create a new scene "_s);
    QCOMPARE(intro.Option1(1)->text(), u"Edit an existing scene"_s);
    QCOMPARE(intro.Label1(0)->text(), u"Welcome to ZEM Desktop Scene Editor!"_s);
    QCOMPARE(
        intro.Label1(1)->text(),
        u"This application will help you create new scene files or modify previous ones for use with ZEM Desktop.  "_s);
    QCOMPARE(intro.Command1()->text(), u"Go!"_s);
    QVERIFY(!intro.Command1()->isDefault());
    QCOMPARE(intro.Command1()->geometry(), twipsToPixels(4200, 3600, 1455, 375));
    // It would run past the form's right edge; it ends at the margin there.
    QCOMPARE(intro.Option1(1)->geometry(), twipsToPixels(2400, 2640, 5790 - 120 - 2400, 375));
    QCOMPARE(intro.Frame1()->geometry(), twipsToPixels(120, 3240, 5535, 135));
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

void TestStartup::newScene()
{
    // Declared before the form, so it is destroyed after the form and its design window.
    SceneFixture fixture;
    frmIntro intro(context(), QString());
    intro.Form_Load();
    // Typed without extension: the dialog adds ".zem".
    FileDialog::queueFileName(fixture.path(u"fresh"_s));
    QTest::mouseClick(intro.Command1(), Qt::LeftButton);

    const QList<FileDialog::Record> dialogs = FileDialog::takeRecords();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, u"Name your new scene file"_s);
    QCOMPARE(dialogs[0].filter, u"Scene Files (*.zem)|*.zem|All Files (*.*)|*.*"_s);
    QVERIFY(dialogs[0].save);
    const QString scene = fixture.path(u"fresh.zem"_s);
    QCOMPARE(context().ScenePath.text(), scene);
    QVERIFY(QFile::exists(scene));
    QVERIFY(intro.designmode());
    QVERIFY(intro.designmode()->isVisible());
    QVERIFY(!intro.isVisible());
    // The new file is not empty: it already has its global record, read back here from disk.
    QCOMPARE(fixture.global(scene).sceneInfo, u"ZEM Desktop Template"_s);
}

// Cancels once with each option chosen, hence two dialog records. After each the form must stay
// open and unchanged, so that the user can try again.
void TestStartup::newSceneCancelled()
{
    frmIntro intro(context(), QString());
    intro.Form_Load();
    QTest::mouseClick(intro.Command1(), Qt::LeftButton); // empty queue: cancelled
    intro.Option1(1)->setChecked(true);
    QTest::mouseClick(intro.Command1(), Qt::LeftButton);
    QCOMPARE(FileDialog::takeRecords().size(), 2);
    QVERIFY(intro.isVisible());
    QVERIFY(!intro.designmode());
    QVERIFY(context().ScenePath.isEmpty());
    QVERIFY(MessageBox::takeRecords().isEmpty());
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

// The name of an existing file is refused with a message and the editor ends with 1; the file must
// keep its bytes.
void TestStartup::newSceneOverExistingFile()
{
    SceneFixture fixture;
    const QString existing = fixture.path(u"precious.zem"_s);
    const QByteArray content = QByteArrayLiteral("not to be touched");
    {
        // The inner scope closes the file, so its content is on disk before the form looks at it.
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    frmIntro intro(context(), QString());
    intro.Form_Load();
    FileDialog::queueFileName(existing);
    // Calls the handler directly instead of clicking; the dialog still takes the queued name.
    intro.Command1_Click();

    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(existing), qPrintable(boxes[0].text));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    QVERIFY(!intro.designmode());
    QFile f(existing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
}

void TestStartup::existingScene()
{
    SceneFixture fixture;
    const QString scene = fixture.createScene(u"old.zem"_s);
    frmIntro intro(context(), QString());
    intro.Form_Load();
    // Chooses the second option, which makes "Go!" show the open dialog instead of the save one.
    intro.Option1(1)->setChecked(true);
    // Typed without extension: this dialog adds ".zem" too.
    FileDialog::queueFileName(fixture.path(u"old"_s));
    QTest::mouseClick(intro.Command1(), Qt::LeftButton);

    const QList<FileDialog::Record> dialogs = FileDialog::takeRecords();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, u"Select scene file"_s);
    QCOMPARE(dialogs[0].filter, u"Scene Files (*.zem)|*.zem|All Files (*.*)|*.*"_s);
    QVERIFY(!dialogs[0].save);
    QCOMPARE(context().ScenePath.text(), scene);
    QVERIFY(intro.designmode());
    QVERIFY(!intro.isVisible());
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
}

void TestStartup::existingSceneThatDoesNotExist()
{
    SceneFixture fixture;
    const QString missing = fixture.path(u"typed.zem"_s);
    frmIntro intro(context(), QString());
    intro.Form_Load();
    intro.Option1(1)->setChecked(true);
    FileDialog::queueFileName(missing);
    intro.Command1_Click();

    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(missing), qPrintable(boxes[0].text));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    QVERIFY(!QFile::exists(missing)); // opening never creates a file
}

// A scene whose name is not UTF-8 opens from the command line, and from the dialog, which gives the
// name decoded with its odd bytes lost: the file is found again by that name.
void TestStartup::namesThatAreNotUtf8()
{
    SceneFixture fixture;
    const QString plain = fixture.createScene(u"plain.zem"_s);
    QVERIFY(QDir().mkdir(fixture.path(u"folder"_s)));
    // The odd bytes are appended after encoding, as a plain QString could not carry them. A hex
    // escape takes in every hex digit after it, so a letter from a to f right behind \xe8 would
    // change the byte.
    const QByteArray native = QFile::encodeName(fixture.path(u"folder"_s)) + "/sc\xe8ne\xff.zem";
    // Renames through the C library, which takes the name as raw bytes.
    QCOMPARE(::rename(QFile::encodeName(plain).constData(), native.constData()), 0);
    {
        // The first start gets a context of its own, so the second one below begins with no scene
        // path left over.
        EditorTestContext test;
        frmIntro intro(test.context(), decodeNativePath(native));
        intro.Form_Load();
        QVERIFY(intro.designmode());
        QCOMPARE(test.context().ScenePath.native(), native);
        QVERIFY(MessageBox::takeRecords().isEmpty());
        intro.designmode()->close();
    }
    frmIntro intro(context(), QString());
    intro.Form_Load();
    intro.Option1(1)->setChecked(true);
    // The decoded name no longer matches the bytes on disk. The folder holds just this one file,
    // so there is only one candidate to find.
    FileDialog::queueFileName(QFile::decodeName(native));
    intro.Command1_Click();
    QVERIFY(intro.designmode());
    QCOMPARE(context().ScenePath.native(), native);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // This 0 comes from closing the first design window above; the second is still open here.
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
    intro.designmode()->close();
    ::unlink(native.constData());
}

// Closing the form without choosing anything is a normal end: one call, with 0.
void TestStartup::closeBoxEndsEditor()
{
    frmIntro intro(context(), QString());
    intro.Form_Load();
    intro.close();
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{0});
}

// Supplies main() with the QApplication that widgets need. The include after it brings in the moc
// output, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
