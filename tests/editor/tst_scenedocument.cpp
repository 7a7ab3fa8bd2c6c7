// The scene document and its undo steps, with no window: what loading makes of the rows, every change
// written at once and told to observers, undo and redo through the document, and a file that stops
// taking changes (deleted, replaced, full, cut short, read-only) without the change being lost.
#include "editor/EditCommands.h"
#include "editor/EditStep.h"
#include "editor/SceneDocument.h"
#include "scene/DbMapped.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/CheckResult.h"
#include "tests/support/Unprivileged.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace zem;

namespace {

// The files in the scene's folder.
QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover whose name starts with a dot cannot go unnoticed.
    // Sorting by name lets callers compare the list directly.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A row that is valid in the file but of a type that loading passes over. Tests use it to check
// that such rows survive copying.
ItemRecord unknownTypeItem(qint32 key)
{
    ItemRecord item = hotspotItem(key, 10, 10, 10, 10);
    item.itmType = 9;
    return item;
}

} // namespace

// Each test opens a scene in m_document, changes it directly or through EditCommands, and then
// compares two sides: what the document holds in memory and what m_fixture reads back from the
// file. Signal spies count what observers are told. When the file cannot take a change, the call
// still succeeds, writeFailed carries the message, and a third place is checked as well, the
// recovery copy, which lies beside the scene or in the state folder.
class TestSceneDocument : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loadKeepsWhatTheSurfaceShows();
    void changesAreWrittenAndTold();
    void refusedChangeChangesNothing();
    void stepsUndoAndRedoThroughTheDocument();
    void stepsOfOneRunMerge();
    void stepWhoseWriteFailsIsDropped();
    void lostFileGoesToARecoveryCopy_data();
    void lostFileGoesToARecoveryCopy();
    void fullDiskMidPasteKeepsThePaste();
    void fileCutShortLeavesNoBrokenCopy();
    void folderMadeReadOnlyKeepsTheChange();
    void goneFileIsToldOnceAndSavedAs();
    void layoutWritesTheWindowOnlyWhenGiven();

private:
    // A scene with a hotspot (1), a text (2) and a row the surface cannot show (3), opened.
    void openScene();

    // Optional so that init() can build a new one for each test and cleanup() can drop it at a
    // chosen moment.
    std::optional<SceneFixture> m_fixture;
    QString m_scene;
    std::unique_ptr<SceneDocument> m_document;
    // Stands for the user's state folder, where a recovery copy goes when the scene's own folder
    // cannot take it.
    std::optional<QTemporaryDir> m_state;
};

void TestSceneDocument::init()
{
    EditorTestEnvironment::setUp();
    m_fixture.emplace();
    m_state.emplace();
    // Set before the document is made, so that recovery copies land in the temporary folder and
    // not in the state folder of whoever runs the tests.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
    m_document = std::make_unique<SceneDocument>();
}

void TestSceneDocument::cleanup()
{
    // The document goes before the fixture, whose file it may still have open.
    m_document.reset();
    m_fixture.reset();
    EditorTestEnvironment::tearDown();
}

void TestSceneDocument::openScene()
{
    m_scene = m_fixture->createScene();
    GlobalRecord global;
    // One past the highest key added below, so the first new item in a test gets key 4.
    global.newKey = 4;
    m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
    m_fixture->addItem(m_scene, hotspotItem(1, 100, 200, 300, 400));
    m_fixture->addItem(m_scene, textItem(2, std::nullopt, 0, u"two"_s));
    m_fixture->addItem(m_scene, unknownTypeItem(3));
    QVERIFY_OK(m_document->open(ScenePath(m_scene)));
    // The first callback receives the scene's global record and the second each row that is kept.
    // These tests need neither, so both do nothing.
    QVERIFY_OK(m_document->load([](const GlobalRecord&) {}, [](ItemRecord&) {}));
}

void TestSceneDocument::loadKeepsWhatTheSurfaceShows()
{
    m_scene = m_fixture->createScene();
    m_fixture->addItem(m_scene, hotspotItem(1, 100, 200, 300, 400));
    m_fixture->addItem(m_scene, textItem(2, std::nullopt, 0, u"two"_s));
    m_fixture->addItem(m_scene, unknownTypeItem(3));
    m_fixture->addItem(m_scene, pictureItem(5, 7, 8, QString()));
    QVERIFY_OK(m_document->open(ScenePath(m_scene)));
    // Records which rows the load callback is given, and in what order. The row of unknown type,
    // key 3, must not be among them.
    QList<qint32> handed;
    QVERIFY_OK(m_document->load([](const GlobalRecord&) {}, [&](ItemRecord& row) { handed << row.key; }));
    QCOMPARE(handed, (QList<qint32>{1, 2, 5}));
    QCOMPARE(m_document->keys(), (ItemKeys{ItemKey(1), ItemKey(2), ItemKey(5)}));
    // The picture families and the label family count apart; a row without a place keeps the template's.
    QCOMPARE(m_document->item(ItemKey(1))->index, qint16(1));
    // The hotspot took index 1 and this picture shares its count, so it gets 2. The text in
    // between has its own count and starts at 1 again.
    QCOMPARE(m_document->item(ItemKey(5))->index, qint16(2));
    QCOMPARE(m_document->item(ItemKey(2))->index, qint16(1));
    QCOMPARE(m_document->rect(ItemKey(1)), QRectF(100, 200, 300, 400));
    // Item 2 was made with one place value missing and the other 0, yet it gets the template's
    // whole rectangle, not a mix of the two.
    QCOMPARE(m_document->rect(ItemKey(2)), QRectF(120, 720, 2295, 255));
    QCOMPARE(m_document->imageCount(), qint16(2));
    QCOMPARE(m_document->labelCount(), qint16(1));
    // A row passed over by the load has no item in the document, so the lookup comes back empty.
    QVERIFY(!m_document->item(ItemKey(3)));
}

void TestSceneDocument::changesAreWrittenAndTold()
{
    openScene();
    QSignalSpy moved(m_document.get(), &SceneDocument::itemsMoved);
    QSignalSpy added(m_document.get(), &SceneDocument::itemsAdded);
    QSignalSpy removed(m_document.get(), &SceneDocument::itemsRemoved);
    QSignalSpy scene(m_document.get(), &SceneDocument::sceneChanged);

    // A negative left is legal: an item may start outside the scene's edge.
    QVERIFY_OK(m_document->setRects({{ItemKey(1), QRectF(-15, 30, 45, 60)}}));
    QCOMPARE(moved.count(), 1);
    // Read from the file straight after the call, with no save step in between.
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, -15);
    QCOMPARE(m_fixture->item(m_scene, 1)->itmHeight, 60);

    // New keys come from NewKey, taken in the same transaction as the rows.
    const Result<ItemKeys> keys = m_document->addNewItems({hotspotItem(0, 1, 1, 1, 1), textItem(0, 2, 2, u"x"_s)});
    QVERIFY_OK(keys);
    // The key 0 in the records is replaced. NewKey was 4, so the rows get 4 and 5 and NewKey ends
    // at 6.
    QCOMPARE(*keys, (ItemKeys{ItemKey(4), ItemKey(5)}));
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_fixture->global(m_scene).newKey, 6);
    QCOMPARE(m_fixture->item(m_scene, 5)->itmString, u"x"_s);

    m_document->setSelection({ItemKey(4), ItemKey(99), ItemKey(4), ItemKey(1)});
    // Key 99 names no item and the second 4 is a repeat, so both are dropped. The rest keep the
    // order they were given in.
    QCOMPARE(m_document->selection(), (ItemKeys{ItemKey(4), ItemKey(1)}));
    QVERIFY_OK(m_document->deleteItems({ItemKey(4)}));
    QCOMPARE(removed.count(), 1);
    QVERIFY(!m_fixture->item(m_scene, 4));
    // Deleting an item also takes its key out of the selection, so no later command can act on a
    // key that is gone.
    QCOMPARE(m_document->selection(), ItemKeys{ItemKey(1)});

    GlobalRecord colour;
    colour.bgColor = u"255"_s;
    // The set beside the record names the field that is meant to be written.
    QVERIFY_OK(m_document->writeGlobal(SavedScene{colour, {GlobalField::BGColor}}));
    QCOMPARE(scene.count(), 1);
    QCOMPARE(m_fixture->global(m_scene).bgColor, u"255"_s);
}

void TestSceneDocument::refusedChangeChangesNothing()
{
    openScene();
    QSignalSpy failed(m_document.get(), &SceneDocument::writeFailed);
    // Beyond what any format holds: the file refuses it, and the change is not kept.
    QVERIFY_FAILS(m_document->setRects({{ItemKey(1), QRectF(5e9, 0, 10, 10)}}), u"Key 1"_s);
    // 5e9 is beyond the 2147483647 of a 32-bit field. Memory and file must both still have the old
    // rectangle, or they would disagree from here on.
    QCOMPARE(m_document->rect(ItemKey(1)), QRectF(100, 200, 300, 400));
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 100);
    // A value the file cannot hold is reported through the returned result alone. writeFailed and
    // lost() are for a file that no longer takes changes, and here the file is fine.
    QCOMPARE(failed.count(), 0);
    QVERIFY(!m_document->lost());
}

void TestSceneDocument::stepsUndoAndRedoThroughTheDocument()
{
    openScene();
    EditCommands commands(*m_document);
    QUndoStack* stack = commands.undoStack();

    // Each command changes the document at once and leaves a step on the stack that can take the
    // change back.
    QVERIFY_OK(commands.setRects(u"Move"_s, {{ItemKey(1), QRectF(0, 0, 300, 400)}}));
    const Result<ItemKeys> pasted = commands.addItems(u"Paste"_s, {hotspotItem(0, 50, 60, 70, 80)});
    QVERIFY_OK(pasted);
    // A paste leaves the new items selected, here the single key 4.
    QCOMPARE(m_document->selection(), *pasted);
    QVERIFY_OK(commands.deleteItems({ItemKey(2)}));
    QCOMPARE(stack->count(), 3);
    QVERIFY(!m_fixture->item(m_scene, 2));

    stack->undo(); // the delete: every field is back
    QCOMPARE(m_fixture->item(m_scene, 2)->itmString, u"two"_s);
    // The font is compared as well as the text, since a step that kept only some fields would
    // bring back a plainer item.
    QCOMPARE(m_fixture->item(m_scene, 2)->itmFont, u"DejaVu Sans|False|False|8.25|False|False"_s);
    QVERIFY(m_document->item(ItemKey(2)));
    stack->undo(); // the paste
    QVERIFY(!m_fixture->item(m_scene, 4));
    QVERIFY(!m_document->item(ItemKey(4)));
    stack->undo(); // the move
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 100);
    QCOMPARE(m_document->rect(ItemKey(1)), QRectF(100, 200, 300, 400));

    // Two redos bring back the move and the paste. The delete stays undone.
    stack->redo();
    stack->redo(); // the paste again, under the same key
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 0);
    // The redone row must come back as key 4, because other steps name their items by key. Taking
    // a fresh key would have made this 5 and NewKey 6.
    QCOMPARE(m_fixture->item(m_scene, 4)->itmLeft, 50);
    QCOMPARE(m_document->selection(), ItemKeys{ItemKey(4)});
    QCOMPARE(m_fixture->global(m_scene).newKey, 5); // no second key was taken
}

void TestSceneDocument::stepsOfOneRunMerge()
{
    openScene();
    EditCommands commands(*m_document);
    // Changes made with the same run number count as one gesture, such as a drag reported in many
    // small moves.
    const int run = commands.newRun();
    for (int step = 1; step <= 3; ++step)
        QVERIFY_OK(commands.setRects(u"Move"_s, {{ItemKey(1), QRectF(100 + 15 * step, 200, 300, 400)}}, run));
    // The lefts written are 115, 130 and 145. One undo must go back to 100, where the run began,
    // and not to 130.
    QCOMPARE(commands.undoStack()->count(), 1);
    commands.undoStack()->undo();
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 100);
}

void TestSceneDocument::stepWhoseWriteFailsIsDropped()
{
    // A step made already skips its first redo; one whose write fails later leaves the stack.
    QUndoStack stack;
    int redone = 0;
    bool undoWorks = false;
    // The stack takes ownership of the step. QUndoStack::push calls redo() at once, so a step
    // whose change is already made has to let that first call pass.
    stack.push(new EditStep(
        u"Step"_s,
        [&] {
            ++redone;
            return true;
        },
        [&] { return undoWorks; }));
    QCOMPARE(redone, 0);
    // undoWorks is still false, so the undo reports failure and the step is removed instead of
    // staying on the stack as something to redo.
    stack.undo();
    QCOMPARE(stack.count(), 0);
    undoWorks = true;
}

void TestSceneDocument::lostFileGoesToARecoveryCopy_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("deleted") << u"delete"_s;
    // The old name exists again but leads to another file, so checking only that the name exists
    // would not notice the loss.
    QTest::newRow("replaced by a renamed copy") << u"replace"_s;
}

void TestSceneDocument::lostFileGoesToARecoveryCopy()
{
    QFETCH(QString, what);
    openScene();
    QSignalSpy failed(m_document.get(), &SceneDocument::writeFailed);
    if (what == u"delete") {
        // On Unix this removes the name only. A connection that is already open still reaches the
        // old content.
        QVERIFY(QFile::remove(m_scene));
    } else {
        const QString copy = m_fixture->path(u".scene.zem.sync"_s);
        QVERIFY(QFile::copy(m_scene, copy));
        // The C function is used because QFile::rename refuses to overwrite an existing file,
        // while rename() replaces it in one step.
        QCOMPARE(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(m_scene).constData()), 0);
    }

    // The move stays, and the whole scene with it goes to the recovery copy beside the old name.
    QVERIFY_OK(m_document->setRects({{ItemKey(1), QRectF(15, 30, 300, 400)}}));
    // The call succeeded and the document keeps the move. The failure reaches the user through
    // writeFailed only.
    QCOMPARE(m_document->rect(ItemKey(1)), QRectF(15, 30, 300, 400));
    QCOMPARE(failed.count(), 1);
    const QString recovered = m_fixture->path(u"scene (recovered).zem"_s);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(u"The change cannot be saved in \"%1\": the file was deleted or moved while it was "
                                "being edited."_s.arg(m_scene)),
             qPrintable(message));
    QVERIFY2(message.contains(u"was saved in \"%1\" instead"_s.arg(recovered)), qPrintable(message));
    // From here on the document works on the recovery copy, and currentPath() names it.
    QVERIFY(m_document->lost());
    QCOMPARE(m_document->currentPath().text(), recovered);
    QCOMPARE(m_fixture->item(recovered, 1)->itmLeft, 15);
    QCOMPARE(m_fixture->item(recovered, 2)->itmString, u"two"_s);
    QVERIFY(m_fixture->item(recovered, 3)); // rows the surface does not show are kept too
    // The global record is copied along with the rows, so new keys go on from 4 in the copy.
    QCOMPARE(m_fixture->global(recovered).newKey, 4);

    // Later changes and the layout go there too, without another message.
    QVERIFY_OK(m_document->deleteItems({ItemKey(2)}));
    QVERIFY_OK(m_document->writeLayout(QRectF(1500, 1500, 6000, 4500)));
    QCOMPARE(failed.count(), 1);
    QVERIFY(!m_fixture->item(recovered, 2));
    QCOMPARE(m_fixture->global(recovered).sceneLeft, 1500);
    // An empty string means that the check found nothing wrong with the file.
    QCOMPARE(SceneFixture::checkFindings(recovered), QString());
    if (what == u"replace") {
        // The left is still 100: neither the first move nor the later changes went into the file
        // that took over the name.
        QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 100); // the other program's file is left alone
        QCOMPARE(SceneFixture::checkFindings(m_scene), QString());
    }
}

void TestSceneDocument::fullDiskMidPasteKeepsThePaste()
{
    // Needs the small disk that main() tries to mount. Where that is not possible the test is
    // skipped with the reason.
    if (SmallDisk::folder().isEmpty())
        QSKIP(qPrintable(SmallDisk::missing()));
    m_scene = SmallDisk::folder() + u"/scene.zem"_s;
    QVERIFY_OK(CreateSceneFile(ScenePath(m_scene)));
    GlobalRecord global;
    global.newKey = 2;
    m_fixture->setGlobal(m_scene, global, {GlobalField::NewKey});
    m_fixture->addItem(m_scene, hotspotItem(1, 100, 200, 300, 400));
    QVERIFY_OK(m_document->open(ScenePath(m_scene)));
    QVERIFY_OK(m_document->load([](const GlobalRecord&) {}, [](ItemRecord&) {}));
    QSignalSpy failed(m_document.get(), &SceneDocument::writeFailed);
    EditCommands commands(*m_document);
    // A thousand rows with 200 characters of tooltip each make at least 200,000 characters, so the
    // paste needs far more room than a filled disk can give.
    std::vector<ItemRecord> rows;
    for (int i = 0; i < 1000; ++i) {
        ItemRecord row = hotspotItem(0, qint16(i), 0, 15, 15);
        row.itmTooltip = QString(200, u't');
        rows.push_back(row);
    }
    // Filled only after the scene is open and loaded, so that the paste is the first thing to run
    // out of room.
    QVERIFY(SmallDisk::fill(SmallDisk::folder()));
    const Result<ItemKeys> pasted = commands.addItems(u"Paste"_s, rows);
    // Removed before any check can return, so the reads below have room on the disk again.
    QFile::remove(SmallDisk::folder() + u"/filler"_s);
    QVERIFY_OK(pasted);
    QCOMPARE(pasted->size(), 1000);
    // The paste counts as done, so it can be undone like any other.
    QCOMPARE(commands.undoStack()->count(), 1);
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.contains(u"the disk is full"_s), qPrintable(message));
    // Nothing half-written in the scene file: no row, no key taken. Nothing fits beside it, so the
    // state folder has the copy, with the paste.
    QVERIFY(!m_fixture->item(m_scene, 2));
    // Rows and NewKey are written in one transaction. Its failure must undo both, leaving NewKey
    // at 2.
    QCOMPARE(m_fixture->global(m_scene).newKey, 2);
    const QString recovered = m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s;
    QVERIFY2(message.contains(recovered), qPrintable(message));
    // The item that was there before plus the 1000 pasted ones.
    QCOMPARE(m_fixture->open(recovered)->readItems()->size(), size_t(1001));
    // 2 + 1000: the keys were taken in the copy just as they would have been in the scene.
    QCOMPARE(m_fixture->global(recovered).newKey, 1002);
    QCOMPARE(SceneFixture::checkFindings(m_scene), QString());
    QCOMPARE(SceneFixture::checkFindings(recovered), QString());
    // This scene lies on the small disk and not in the fixture's folder, so the test removes it
    // itself.
    QFile::remove(m_scene);
}

void TestSceneDocument::fileCutShortLeavesNoBrokenCopy()
{
    openScene();
    QSignalSpy failed(m_document.get(), &SceneDocument::writeFailed);
    QFile file(m_scene);
    // Emptied in place: the name still leads to the same file, so this is neither the deleted nor
    // the replaced case and has a message of its own.
    QVERIFY(file.resize(0));
    // Still succeeds although the change can be written nowhere. The document in memory is then
    // the only place that has it.
    QVERIFY_OK(m_document->setRects({{ItemKey(1), QRectF(15, 30, 300, 400)}}));
    QCOMPARE(failed.count(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.contains(u"another program changed it while it was being edited"_s), qPrintable(message));
    // The rows the surface does not show can only be copied from the file, and the file has
    // nothing left, so no complete copy can be made.
    QVERIFY2(message.contains(u"could not be saved anywhere else either"_s), qPrintable(message));
    // A copy of what is left would be no scene: none is left behind.
    QCOMPARE(filesIn(QFileInfo(m_scene).path()), QStringList{u"scene.zem"_s});
    QCOMPARE(m_document->rect(ItemKey(1)), QRectF(15, 30, 300, 400));
}

void TestSceneDocument::folderMadeReadOnlyKeepsTheChange()
{
    // The scene is edited in a folder the editing user owns and then makes read-only while it is open.
    QTemporaryDir dir;
    // QTemporaryDir opens its folder to the owner alone. Another user must be able to pass through
    // it to reach the scene folder inside.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath(u"scenes"_s);
    QVERIFY(QDir().mkdir(folder));
    m_scene = folder + u"/scene.zem"_s;
    QVERIFY_OK(CreateSceneFile(ScenePath(m_scene)));
    m_fixture->addItem(m_scene, hotspotItem(1, 100, 200, 300, 400));
    const QString recovered = m_state->path() + u"/ZEMEdit/scene (recovered).zem"_s;
    // Run without privileges because root may write whatever the permission bits say. The lambda
    // answers with a bool, since the QVERIFY macros return nothing and do not fit a function with
    // a result.
    const test::Unprivileged edited = test::runUnprivileged({folder, m_scene, m_state->path()}, [&] {
        SceneDocument document;
        // The folder is closed last, after open and load, so the document starts out with a file
        // it could write.
        if (!document.open(ScenePath(m_scene)) || !document.load([](const GlobalRecord&) {}, [](ItemRecord&) {}) ||
            ::chmod(QFile::encodeName(folder).constData(), 0555) != 0)
            return false;
        QString told;
        QObject::connect(&document, &SceneDocument::writeFailed, [&](const QString& message) { told = message; });
        const bool moved = bool(document.setRects({{ItemKey(1), QRectF(15, 30, 300, 400)}}));
        // The folder takes no copy, so the state folder has it.
        return moved && document.rect(ItemKey(1)) == QRectF(15, 30, 300, 400) &&
               told.contains(u"the file or its folder became read-only"_s) &&
               told.contains(u"was saved in \"%1\" instead"_s.arg(recovered));
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder has been made writable again by now, before a skip or a failed check can return.
    // Otherwise the temporary folder could not be cleaned up.
    if (edited == test::Unprivileged::Skipped)
        QSKIP("no unprivileged user to check a read-only folder with");
    QCOMPARE(edited, test::Unprivileged::Passed);
    // Neither a copy nor a temporary file was left in the folder.
    QCOMPARE(filesIn(folder), QStringList{u"scene.zem"_s});
    // The scene keeps the old left of 100, and only the copy has the 15.
    QCOMPARE(m_fixture->item(m_scene, 1)->itmLeft, 100);
    QCOMPARE(m_fixture->item(recovered, 1)->itmLeft, 15);
    QCOMPARE(SceneFixture::checkFindings(m_scene), QString());
    QCOMPARE(SceneFixture::checkFindings(recovered), QString());
}

void TestSceneDocument::goneFileIsToldOnceAndSavedAs()
{
    openScene();
    QSignalSpy gone(m_document.get(), &SceneDocument::fileGone);
    // With the file in its place the check stays silent.
    m_document->checkFile();
    QCOMPARE(gone.count(), 0);
    QVERIFY(QFile::rename(m_scene, m_fixture->path(u"moved.zem"_s)));
    // Nothing calls checkFile() here: the document notices the rename by itself while the event
    // loop runs, so the test waits for the signal.
    QTRY_COMPARE(gone.count(), 1);
    m_document->checkFile();
    // The notice is given once per loss, however often the file is checked afterwards.
    QCOMPARE(gone.count(), 1);
    QVERIFY2(gone.at(0).at(0).toString().contains(u"deleted, moved or replaced by another program"_s),
             qPrintable(gone.at(0).at(0).toString()));

    // The scene as it stands goes to the new file, which is then the one edited.
    QVERIFY_OK(m_document->setRects({{ItemKey(1), QRectF(15, 30, 300, 400)}}));
    const QString target = m_fixture->path(u"saved as.zem"_s);
    QVERIFY_OK(m_document->saveAs(ScenePath(target)));
    QCOMPARE(m_document->path().text(), target);
    // Saving under a new name ends the lost state, and later changes go to the new file.
    QVERIFY(!m_document->lost());
    QCOMPARE(m_fixture->item(target, 1)->itmLeft, 15);
    // The row of unknown type must survive saving as well, although the document has no item for
    // it.
    QVERIFY(m_fixture->item(target, 3));
    QVERIFY_OK(m_document->setRects({{ItemKey(1), QRectF(45, 30, 300, 400)}}));
    QCOMPARE(m_fixture->item(target, 1)->itmLeft, 45);
    QStringList left = filesIn(QFileInfo(target).path());
    // The move made while the file was gone may have left a recovery copy. It is taken off the
    // list, so the check holds with or without it and still finds any other leftover.
    left.removeAll(u"scene (recovered).zem"_s);
    QCOMPARE(left, (QStringList{u"moved.zem"_s, u"saved as.zem"_s}));
}

void TestSceneDocument::layoutWritesTheWindowOnlyWhenGiven()
{
    openScene();
    GlobalRecord stored;
    stored.sceneLeft = 1;
    stored.sceneTop = 2;
    stored.sceneWidth = 3000;
    stored.sceneHeight = 4000;
    const GlobalFields scene{GlobalField::SceneLeft, GlobalField::SceneTop, GlobalField::SceneWidth,
                             GlobalField::SceneHeight};
    // Written to the file directly, so the document has no part in these values and any later
    // change to them comes from writeLayout.
    m_fixture->setGlobal(m_scene, stored, scene);
    // 90 x 60 replaces the 300 x 400 the item was made with, which shows whether the layout
    // carries the adopted rectangle.
    m_document->adoptRect(ItemKey(1), QRectF(100, 200, 90, 60));
    // Without a window rectangle the items are written and the scene's stored place and size stay
    // as they are.
    QVERIFY_OK(m_document->writeLayout(std::nullopt));
    QCOMPARE(m_fixture->global(m_scene).sceneLeft, 1);
    QCOMPARE(m_fixture->global(m_scene).sceneWidth, 3000);
    QCOMPARE(m_fixture->item(m_scene, 1)->itmWidth, 90);
    QVERIFY_OK(m_document->writeLayout(QRectF(150, 300, 6000, 4500)));
    QCOMPARE(m_fixture->global(m_scene).sceneLeft, 150);
    QCOMPARE(m_fixture->global(m_scene).sceneHeight, 4500);
}

// Written out instead of using QTEST_MAIN, so that the small disk is mounted before the tests and
// unmounted after them.
int main(int argc, char** argv)
{
    SmallDisk::mount();
    QApplication app(argc, argv);
    TestSceneDocument test;
    // Kept until after the unmount, so that the disk is released whether the tests pass or fail.
    const int result = QTest::qExec(&test, argc, argv);
    SmallDisk::unmount();
    return result;
}
#include "tst_scenedocument.moc"
