/*
 * Drives the message box, file, font and colour dialogs in two ways. In test mode no window opens:
 * answers come from a queue and the requests are recorded for the test to take. Otherwise the real
 * dialog opens, and a callback armed beforehand with onNextModal inspects and operates it while
 * the call under test blocks in the dialog's event loop. Test mode outlives a single call, so each
 * test that switches it on switches it off again before real dialogs are shown.
 */
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/FontColorDialogs.h"
#include "platform/dialogs/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using zem::FileDialog;
using zem::MessageBox;
using zem::MsgAnswer;
using zem::MsgButtons;

// Lets the enums be used as column types in the data tables.
Q_DECLARE_METATYPE(zem::MsgButtons)
Q_DECLARE_METATYPE(zem::MsgAnswer)

namespace {

// Runs check on the next modal dialog once it is up. A dialog the check leaves open (also after a
// failed check) is cancelled, so that no test hangs.
void onNextModal(std::function<void(QWidget*)> check)
{
    // Must be armed before the blocking call, since the timer can fire only once that call runs an
    // event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        QWidget* modal = QApplication::activeModalWidget();
        // The timer repeats, so a tick that comes before the dialog is visible just waits for the
        // next one.
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the check runs, because a check may process events itself, as the
        // QTRY_COMPARE in fileDialogLists does, and another tick would start the check a second
        // time.
        timer->stop();
        // Deleted later and not at once, because this lambda is running inside the timer's own
        // signal.
        timer->deleteLater();
        // The check may close the dialog and so let it be destroyed. The guarded pointer then
        // turns null and the cast below gives null instead of touching freed memory.
        const QPointer<QWidget> guard(modal);
        check(modal);
        if (auto* dialog = qobject_cast<QDialog*>(guard.data()); dialog && dialog->isVisible())
            dialog->reject();
    });
    timer->start(20);
}

// The filter strings alternate a description and its patterns, split by a bar; several patterns
// for one description are split by semicolons.
const QString kSceneFilter = u"Scene Files|*.zem|All Files|*.*"_s;
// Six pairs, numbered from 0, so index 5 is the entry for all files; fileDialogLists relies on
// this order.
const QString kPictureFilter = u"Picture Files|*.bmp;*.gif;*.jpg;*.ico|Bitmap Files (*.bmp)|*.bmp|GIF Files (*.gif)|"
                               u"*.gif|JPG Files (*.jpg)|*.jpg|Icon Files (*.ico)|*.ico|All Files (*.*)|*.*"_s;

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    // The message box falls back on this name when it is given no title, which two tests below
    // expect.
    void initTestCase() { QApplication::setApplicationDisplayName(u"ZEM Desktop"_s); }

    void messageBoxTestMode()
    {
        MessageBox::setTestMode(true);
        MessageBox::queueAnswer(MsgAnswer::Cancel);
        // The second Cancel goes to the box that has only an OK button. That box still answers Ok
        // but uses up the queued answer, which is why the third call finds the queue empty and
        // gets Ok in spite of its Cancel button.
        MessageBox::queueAnswer(MsgAnswer::Cancel);
        QCOMPARE(MessageBox::show(nullptr, u"first"_s, MsgButtons::OkCancel), MsgAnswer::Cancel);
        QCOMPARE(MessageBox::show(nullptr, u"only OK"_s, MsgButtons::Ok, u"Own title"_s), MsgAnswer::Ok);
        QCOMPARE(MessageBox::show(nullptr, u"queue empty"_s, MsgButtons::OkCancel), MsgAnswer::Ok);
        const QList<MessageBox::Record> records = MessageBox::takeRecords();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].text, u"first"_s);
        QCOMPARE(records[0].title, u"ZEM Desktop"_s);
        QCOMPARE(records[0].buttons, MsgButtons::OkCancel);
        QCOMPARE(records[1].title, u"Own title"_s);
        QCOMPARE(records[1].buttons, MsgButtons::Ok);
        // Taking the records also clears them.
        QVERIFY(MessageBox::takeRecords().isEmpty());
        MessageBox::setTestMode(false);
        QVERIFY(!MessageBox::testMode());
    }

    void messageBoxShown_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("key");
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<int>("buttonCount");
        QTest::newRow("OK by Enter") << MsgButtons::Ok << QString() << int(Qt::Key_Return) << MsgAnswer::Ok << 1;
        // Escape on a box with a single OK button counts as OK, not as Cancel.
        QTest::newRow("OK by Escape") << MsgButtons::Ok << QString() << int(Qt::Key_Escape) << MsgAnswer::Ok << 1;
        QTest::newRow("OK of two") << MsgButtons::OkCancel << u"Exit"_s << int(Qt::Key_Return) << MsgAnswer::Ok << 2;
        QTest::newRow("Cancel by Escape")
            << MsgButtons::OkCancel << u"Exit"_s << int(Qt::Key_Escape) << MsgAnswer::Cancel << 2;
    }
    void messageBoxShown()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(QString, title);
        QFETCH(int, key);
        QFETCH(MsgAnswer, answer);
        QFETCH(int, buttonCount);
        // Markup, an ampersand and a double space: each would look different if the box treated
        // the text as rich text, so the text has to arrive as plain text.
        const QString text = u"<b>C:\\a & b</b>  does not exist."_s;
        // A failed QVERIFY in the callback returns only from the callback, and a callback that
        // never runs reports nothing. This flag lets the test function notice when no message box
        // was seen.
        bool checked = false;
        // Capturing locals by reference works because the callback runs inside show(), while they
        // are still alive.
        onNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            checked = true;
            QCOMPARE(box->windowTitle(), title.isEmpty() ? u"ZEM Desktop"_s : title);
            QCOMPARE(box->text(), text);
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->buttons().size(), buttonCount);
            // The key press closes the box, which lets the blocked show() below return its answer.
            QTest::keyClick(box, Qt::Key(key));
        });
        QCOMPARE(MessageBox::show(nullptr, text, buttons, title), answer);
        QVERIFY(checked);
    }

    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("scene") << kSceneFilter << QStringList{u"Scene Files (*.zem)"_s, u"All Files (*)"_s};
        // The description keeps the patterns it already spells out and the real ones are added
        // after it, so they appear twice. "*.*" becomes "*", since Qt would otherwise match only
        // names with a dot.
        QTest::newRow("descriptions with their patterns")
            << u"Scene Files (*.zem)|*.zem|All Files (*.*)|*.*"_s
            << QStringList{u"Scene Files (*.zem) (*.zem)"_s, u"All Files (*.*) (*)"_s};
        QTest::newRow("pictures") << kPictureFilter
                                  << QStringList{u"Picture Files (*.bmp *.gif *.jpg *.ico)"_s,
                                                 u"Bitmap Files (*.bmp) (*.bmp)"_s,
                                                 u"GIF Files (*.gif) (*.gif)"_s,
                                                 u"JPG Files (*.jpg) (*.jpg)"_s,
                                                 u"Icon Files (*.ico) (*.ico)"_s,
                                                 u"All Files (*.*) (*)"_s};
        QTest::newRow("programs") << u"All Files|*.*|Program Files|*.exe;*.com;*.bat|Screen Savers|*.scr"_s
                                  << QStringList{u"All Files (*)"_s, u"Program Files (*.exe *.com *.bat)"_s,
                                                 u"Screen Savers (*.scr)"_s};
        // Without a bar there are no patterns, and the description is paired with "*".
        QTest::newRow("description without patterns") << u"Anything"_s << QStringList{u"Anything (*)"_s};
        QTest::newRow("empty") << QString() << QStringList();
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(FileDialog::toNameFilters(filter), expected);
    }

    void fileDialogTestMode()
    {
        QTemporaryDir dir;
        FileDialog::setTestMode(true);
        // The queue is served in order, one name per call: one without a suffix, one with a suffix
        // of its own, an existing folder, and one for a call that passes no default suffix.
        FileDialog::queueFileName(u"/tmp/new"_s);
        FileDialog::queueFileName(u"/tmp/kept.txt"_s);
        FileDialog::queueFileName(dir.path());
        FileDialog::queueFileName(u"/tmp/plain"_s);
        QCOMPARE(FileDialog::getSaveFileName(nullptr, u"Name your new scene file"_s, kSceneFilter, u"zem"_s),
                 u"/tmp/new.zem"_s);
        // The name already ends in .txt, so the default suffix zem is not added.
        QCOMPARE(FileDialog::getOpenFileName(nullptr, u"Select scene file"_s, kSceneFilter, u"zem"_s),
                 u"/tmp/kept.txt"_s);
        // An existing folder comes back unchanged even though a default suffix is given.
        QCOMPARE(FileDialog::getOpenFileName(nullptr, u"t"_s, kSceneFilter, u"zem"_s), dir.path());
        // No suffix is given, so none is added. The test never creates /tmp/plain, yet mustExist
        // does not hold the queued name back in test mode.
        QCOMPARE(FileDialog::getOpenFileName(nullptr, u"t"_s, kSceneFilter, {}, {}, true), u"/tmp/plain"_s);
        // An empty queue acts like a cancelled dialog: the result is empty, but the request is
        // still recorded as the fifth.
        QCOMPARE(FileDialog::getOpenFileName(nullptr, u"Open Scene..."_s, kSceneFilter, u"zem"_s), QString());

        const QList<FileDialog::Record> records = FileDialog::takeRecords();
        QCOMPARE(records.size(), 5);
        QCOMPARE(records[0].title, u"Name your new scene file"_s);
        QCOMPARE(records[0].filter, kSceneFilter);
        QVERIFY(records[0].save);
        QVERIFY(!records[1].save);
        QVERIFY(!records[1].mustExist);
        QVERIFY(records[3].mustExist);
        QCOMPARE(records[4].title, u"Open Scene..."_s);
        FileDialog::setTestMode(false);
    }

    void fileDialogShown_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("mustExist");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // empty: the dialog does not accept
        QTest::newRow("save adds the suffix") << true << false << u"fresh"_s << u"fresh.zem"_s;
        // Runs through without a question about overwriting; a second dialog at this point would
        // leave the test waiting.
        QTest::newRow("save over an existing file") << true << false << u"old.zem"_s << u"old.zem"_s;
        // Without mustExist a missing file may be opened, and its name gets the default suffix as
        // it would on saving.
        QTest::newRow("open a missing file") << false << false << u"missing"_s << u"missing.zem"_s;
        QTest::newRow("open an existing file") << false << true << u"old.zem"_s << u"old.zem"_s;
        QTest::newRow("open must exist") << false << true << u"missing.zem"_s << QString();
    }
    void fileDialogShown()
    {
        QFETCH(bool, save);
        QFETCH(bool, mustExist);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Opening for writing is enough to create these empty files; each is closed when its QFile
        // goes out of scope.
        for (const QString& name : {u"old.zem"_s, u"README"_s, u"photo.BMP"_s}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        bool checked = false;
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            checked = true;
            QCOMPARE(dialog->windowTitle(), u"Title"_s);
            // The child widgets looked up below exist only in Qt's own dialog, not in a native
            // one.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QCOMPARE(dialog->testOption(QFileDialog::DontConfirmOverwrite), save);
            QCOMPARE(dialog->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            QCOMPARE(dialog->nameFilters(), (QStringList{u"Scene Files (*.zem) (*.zem)"_s, u"All Files (*)"_s}));
            // The list shows the descriptions exactly, the first one selected.
            auto* types = dialog->findChild<QComboBox*>(u"fileTypeCombo"_s);
            QVERIFY(types);
            QCOMPARE(types->count(), 2);
            QCOMPARE(types->currentIndex(), 0);
            // The combo box drops the last pattern list of each filter, so "Scene Files (*.zem)
            // (*.zem)" is shown with its patterns once and "All Files (*)" with none.
            QCOMPARE(types->itemText(0), u"Scene Files (*.zem)"_s);
            QCOMPARE(types->itemText(1), u"All Files"_s);

            // The object names used here and for the combo box, button box and list view belong to
            // the inside of Qt's dialog, so a change of Qt can break these look-ups.
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name);
            name->setText(typed);
            QPushButton* ok = dialog->findChild<QDialogButtonBox*>(u"buttonBox"_s)
                                  ->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Open);
            QVERIFY(ok);
            // The button follows the typed name: a missing file with mustExist set leaves it
            // disabled. The dialog then stays open, onNextModal rejects it, and the call returns
            // an empty name.
            QCOMPARE(ok->isEnabled(), !expected.isEmpty());
            if (ok->isEnabled())
                ok->click();
        });
        const QString chosen =
            save ? FileDialog::getSaveFileName(nullptr, u"Title"_s, u"Scene Files (*.zem)|*.zem|All Files|*.*"_s,
                                               u"zem"_s, dir.path())
                 : FileDialog::getOpenFileName(nullptr, u"Title"_s, u"Scene Files (*.zem)|*.zem|All Files|*.*"_s,
                                               u"zem"_s, dir.path(), mustExist);
        QVERIFY(checked);
        // An accepted name comes back as a full path in the start folder: typing fresh gives that
        // folder's fresh.zem.
        QCOMPARE(chosen, expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    // "*.*" lists files without an extension too, and patterns ignore letter case.
    void fileDialogLists_data()
    {
        QTest::addColumn<int>("filterIndex");
        // Given in case-insensitive order, to match the sorting of the names read from the view.
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("pictures") << 0 << QStringList{u"photo.BMP"_s};
        QTest::newRow("all files") << 5 << QStringList{u"old.zem"_s, u"photo.BMP"_s, u"README"_s};
    }
    void fileDialogLists()
    {
        QFETCH(int, filterIndex);
        QFETCH(QStringList, listed);
        QTemporaryDir dir;
        for (const QString& name : {u"old.zem"_s, u"README"_s, u"photo.BMP"_s}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList shown;
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectNameFilter(dialog->nameFilters().value(filterIndex));
            auto* view = dialog->findChild<QListView*>(u"listView"_s);
            QVERIFY(view);
            const auto names = [&] {
                QStringList result;
                // Rows are counted under the view's root index, because the model behind it also
                // holds other folders.
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    result.append(view->model()->index(row, 0, root).data().toString());
                result.sort(Qt::CaseInsensitive);
                return result;
            };
            // QFileSystemModel fills in its rows in the background, so the list is polled until it
            // matches or the time runs out.
            QTRY_COMPARE(names(), listed);
            shown = names();
            dialog->reject();
        });
        QCOMPARE(FileDialog::getOpenFileName(nullptr, u"Select picture"_s, kPictureFilter, {}, dir.path()), QString());
        // Compared again outside the callback, so the test also fails when the callback never got
        // as far as reading the list.
        QCOMPARE(shown, listed);
    }

    void fontDialog()
    {
        zem::FontDialog::setTestMode(true);
        const QFont arial(u"Arial"_s, 10);
        QFont chosen(u"Courier"_s, 12);
        chosen.setStrikeOut(true);
        zem::FontDialog::queueFont(chosen);
        QCOMPARE(zem::FontDialog::getFont(nullptr, arial, u"Select Font"_s), chosen);
        // The only queued font is used up, so this call counts as cancelled, yet its initial font
        // is still recorded.
        QCOMPARE(zem::FontDialog::getFont(nullptr, chosen, u"Select Font"_s), std::nullopt);
        QCOMPARE(zem::FontDialog::takeInitialFonts(), (QList<QFont>{arial, chosen}));
        zem::FontDialog::setTestMode(false);

        // The real one opens on the given font and gives back what it shows.
        QFont initial = QApplication::font();
        // Underline and bold set this font apart from the application's default, so a dialog that
        // ignored its initial font would be noticed.
        initial.setUnderline(true);
        initial.setBold(true);
        onNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), u"Select Font"_s);
            QVERIFY(dialog->currentFont().underline());
            QCOMPARE(dialog->currentFont().family(), initial.family());
            dialog->accept();
        });
        const std::optional<QFont> font = zem::FontDialog::getFont(nullptr, initial, u"Select Font"_s);
        QVERIFY(font);
        QVERIFY(font->underline());
        QCOMPARE(font->family(), initial.family());
        // Each onNextModal call serves a single dialog, so the cancelled run needs one of its own.
        onNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(zem::FontDialog::getFont(nullptr, initial, u"Select Font"_s), std::nullopt);
    }

    void colorDialog()
    {
        zem::ColorDialog::setTestMode(true);
        zem::ColorDialog::queueColor(QColor(Qt::red));
        QCOMPARE(zem::ColorDialog::getColor(nullptr, Qt::black), QColor(Qt::red));
        QCOMPARE(zem::ColorDialog::getColor(nullptr, Qt::red), std::nullopt);
        QCOMPARE(zem::ColorDialog::takeInitialColors(), (QList<QColor>{Qt::black, Qt::red}));
        zem::ColorDialog::setTestMode(false);

        onNextModal([](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->currentColor(), QColor(0x12, 0x34, 0x56));
            // The new colour differs from the initial one, so the result shows that the dialog's
            // current colour is returned and not the one passed in.
            dialog->setCurrentColor(QColor(0x65, 0x43, 0x21));
            dialog->accept();
        });
        QCOMPARE(zem::ColorDialog::getColor(nullptr, QColor(0x12, 0x34, 0x56)), QColor(0x65, 0x43, 0x21));
        onNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        QCOMPARE(zem::ColorDialog::getColor(nullptr, Qt::white), std::nullopt);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
