// Opening a Jet (Access) scene file in the editor: it asks for a new file, edits a converted copy
// there, and never changes the original.

#include "editor/Designmode.h"
#include "editor/JetSceneCopy.h"
#include "editor/frmIntro.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/EditorTestContext.h"
#include "tests/scene/jet/JetFixtureWriter.h"
#include "tests/scene/jet/SceneFixture.h"
#include "tests/support/CheckResult.h"

#include <QFile>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// An unreadable or missing file yields an empty array, the same as an empty file. The comparisons
// below still catch that, because the bytes they expect are never empty.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so an existing file is replaced. The local QFile closes on return, so the
// bytes are flushed before a caller hands the path to the editor.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs init() and cleanup() around every test function, and around every data row of
// editsConvertedCopy(), so no row sees the context of another.
class TestJetOpen : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        EditorTestEnvironment::setUp();
        // Assigning here also destroys the previous test's context. That test's frmIntro was a
        // local variable and is already gone by then, so no form outlives the context it refers
        // to.
        m_test = std::make_unique<EditorTestContext>();
    }
    void cleanup() { EditorTestEnvironment::tearDown(); }

    void editsConvertedCopy_data();
    void editsConvertedCopy();
    void cancelEndsEditor();
    void failedCopyEndsEditor();
    void sqliteSceneOpensAsBefore();

private:
    EditorContext& context() { return m_test->context(); }

    // First, so that it outlives the windows a test keeps.
    std::unique_ptr<EditorTestContext> m_test;
};

void TestJetOpen::editsConvertedCopy_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("fromCommandLine");
    QTest::newRow("Jet 3, command line") << 3 << true;
    QTest::newRow("Jet 4, command line") << 4 << true;
    QTest::newRow("Jet 4, chosen after Go!") << 4 << false;
}

void TestJetOpen::editsConvertedCopy()
{
    QFETCH(int, version);
    QFETCH(bool, fromCommandLine);
    SceneFixture files;
    const jetfix::SceneFixture scene = jetfix::sceneFixture(version);
    // The exact bytes are kept in memory, so that the check after the conversion can show that not
    // one byte of the Jet file changed.
    const QByteArray original = jetfix::writeJet(scene.tables, {version, true});
    const QString jet = files.path(u"old scene.zem"_s);
    const QString copy = files.path(u"copy.zem"_s);
    QVERIFY(write(jet, original));

    frmIntro intro(context(), fromCommandLine ? jet : QString());
    if (fromCommandLine) {
        // Names are queued before the call that opens the dialog, because Form_Load() has already
        // finished with the dialog when it returns.
        FileDialog::queueFileName(copy);
        intro.Form_Load();
    } else {
        // With an empty path, loading the form opens no scene. The choice is made by the option
        // button and Command1_Click(), so the option has to be checked before the click.
        intro.Form_Load();
        intro.Option1(1)->setChecked(true);
        // The order matters: the first name answers the dialog that selects the scene, the second
        // the one that asks where the copy goes.
        FileDialog::queueFileName(jet);
        FileDialog::queueFileName(copy);
        intro.Command1_Click();
    }

    QVERIFY(intro.designmode());
    QCOMPARE(context().ScenePath.text(), copy);
    // The command line route leaves one record, the save dialog. The other route leaves two, and
    // dropping the first lets both share the checks below.
    QList<FileDialog::Record> dialogs = FileDialog::takeRecords();
    if (!fromCommandLine)
        dialogs.removeFirst(); // "Select scene file"
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, jetCopyDialogTitle());
    QCOMPARE(dialogs[0].filter, frmIntro::sceneFileFilter());
    QVERIFY(dialogs[0].save);
    // Only the design surface's own reports on the fixture's pictures, which are no real ones.
    for (const MessageBox::Record& box : MessageBox::takeRecords())
        QVERIFY2(box.text.startsWith(u"Picture not found: "), qPrintable(box.text));
    QVERIFY(EditorTestEnvironment::endCalls().isEmpty());
    QCOMPARE(contents(jet), original);

    // The copy holds the Jet file's rows: the editor works on it from now on.
    const std::unique_ptr<SceneStore> store = files.open(copy);
    QVERIFY(store);
    const Result<std::vector<ItemRecord>> itemsRead = store->readItems();
    QVERIFY_OK(itemsRead);
    const std::vector<ItemRecord>& items = *itemsRead;
    // The sizes are compared first because the loop indexes scene.items by the positions of items.
    QCOMPARE(items.size(), scene.items.size());
    for (size_t i = 0; i < items.size(); ++i)
        QCOMPARE(jetfix::describe(items[i]), jetfix::describe(scene.items[i]));
    QCOMPARE(jetfix::describe(files.global(copy)), jetfix::describe(scene.global));
}

void TestJetOpen::cancelEndsEditor()
{
    SceneFixture files;
    const QByteArray original = jetfix::writeJet(jetfix::sceneFixture(4).tables);
    const QString jet = files.path(u"old.zem"_s);
    QVERIFY(write(jet, original));

    frmIntro intro(context(), jet);
    intro.Form_Load(); // no name queued: the save dialog is cancelled
    QVERIFY(!intro.designmode());
    QVERIFY(!intro.isVisible());
    QCOMPARE(FileDialog::takeRecords().size(), 1);
    QVERIFY(MessageBox::takeRecords().isEmpty());
    // The list must match as a whole: exactly one end call, with the value 1. A second call would
    // fail too.
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    QCOMPARE(contents(jet), original);
}

void TestJetOpen::failedCopyEndsEditor()
{
    SceneFixture files;
    const QByteArray original = jetfix::writeJet(jetfix::sceneFixture(3).tables, {3});
    const QString jet = files.path(u"old.zem"_s);
    const QString taken = files.path(u"taken.zem"_s);
    QVERIFY(write(jet, original));
    QVERIFY(write(taken, "notes"));

    frmIntro intro(context(), jet);
    // The queued name belongs to a file that exists already, so the refusal has to come from
    // making the copy, after the dialog has been answered.
    FileDialog::queueFileName(taken);
    intro.Form_Load();
    QVERIFY(!intro.designmode());
    const QList<MessageBox::Record> boxes = MessageBox::takeRecords();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.contains(u"already exists"), qPrintable(boxes[0].text));
    QCOMPARE(EditorTestEnvironment::endCalls(), QList<int>{1});
    // An error message alone would not prove that the file was left alone, so its content is
    // compared as well.
    QCOMPARE(contents(taken), QByteArray("notes"));
    QCOMPARE(contents(jet), original);
}

void TestJetOpen::sqliteSceneOpensAsBefore()
{
    SceneFixture files;
    const QString scene = files.createScene();
    frmIntro intro(context(), scene);
    intro.Form_Load();
    QVERIFY(intro.designmode());
    QCOMPARE(context().ScenePath.text(), scene);
    // No name was queued, and an empty record list shows that a SQLite scene is opened in place,
    // without asking for a copy.
    QVERIFY(FileDialog::takeRecords().isEmpty());
}

QTEST_MAIN(TestJetOpen)
#include "tst_jetopen.moc"
