#include "tests/editor/EditorFixture.h"

#include "editor/EditorApp.h"
#include "platform/app/ProgramControl.h"
#include "platform/dialogs/FileDialog.h"
#include "platform/dialogs/MessageBox.h"
#include "scene/SceneTypes.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestScenes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zem {

QList<int>& EditorTestEnvironment::endCalls()
{
    // Local static, so the list exists at first use. Callers get a reference to the same list the
    // handler below appends to.
    static QList<int> calls;
    return calls;
}

void EditorTestEnvironment::setUp()
{
    MessageBox::setApplicationTitle(editorApplicationTitle());
    MessageBox::setTestMode(true);
    FileDialog::setTestMode(true);
    // Cleared for each setUp, so a test does not see the codes of the one before.
    endCalls().clear();
    setEndProgramHandler([](int code) { endCalls() << code; });
}

void EditorTestEnvironment::tearDown()
{
    // Test modes stay on: nothing may block or end the test program after a test either.
}

SceneFixture::SceneFixture()
{
    QVERIFY(m_dir.isValid());
}

QString SceneFixture::path(const QString& name) const
{
    return m_dir.filePath(name);
}

QString SceneFixture::createScene(const QString& name)
{
    const QString scene = path(name);
    test::createTestScene(scene);
    return scene;
}

std::unique_ptr<SceneStore> SceneFixture::open(const QString& scene) const
{
    return test::openTestScene(scene);
}

void SceneFixture::setGlobal(const QString& scene, const GlobalRecord& values, GlobalFields fields)
{
    // The store is a temporary and is closed before the result is tested. The file is therefore
    // free again when this returns.
    if (const Result<void> written = open(scene)->updateGlobal(values, fields); !written)
        qFatal("cannot write Global: %s", qPrintable(written.text()));
}

void SceneFixture::addItem(const QString& scene, const ItemRecord& item)
{
    // Naming every field makes the Nulls part of the write too.
    ItemFields all;
    for (int f = 0; f < kItemFieldCount; ++f)
        all.insert(ItemField(f));
    if (const Result<void> added = open(scene)->addItem(item, all); !added)
        qFatal("cannot add item %d: %s", int(item.key), qPrintable(added.text()));
}

std::optional<ItemRecord> SceneFixture::item(const QString& scene, qint32 key) const
{
    Result<std::optional<ItemRecord>> row = open(scene)->findItem(key);
    if (!row)
        qFatal("cannot read item %d: %s", int(key), qPrintable(row.text()));
    // A missing row is an empty optional inside a successful result; only a failed read is fatal
    // above.
    return std::move(*row);
}

GlobalRecord SceneFixture::global(const QString& scene) const
{
    Result<GlobalRecord> row = open(scene)->readGlobal();
    if (!row)
        qFatal("cannot read Global: %s", qPrintable(row.text()));
    return *row;
}

QString SceneFixture::writePicture(const QString& name, const QSize& size, const QColor& colour) const
{
    return test::writePicture(path(name), size, colour);
}

QByteArray SceneFixture::pictureBytes(const QSize& size, const QColor& colour)
{
    return test::pictureBytes(size, colour);
}

namespace {

QString& smallDiskFolder()
{
    static QString folder;
    return folder;
}

QString& smallDiskMissing()
{
    static QString missing;
    return missing;
}

} // namespace

// Runs the checker as a separate program on the file. Its error output is merged in, so the
// returned text holds everything it printed.
QString SceneFixture::checkFindings(const QString& scene)
{
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral(ZEMSCENE_PROGRAM), {u"check"_s, scene});
    // Also taken when the program cannot be started, with the reason in errorString().
    if (!check.waitForFinished(60000))
        return u"zemscene check did not finish: "_s + check.errorString();
    // The exit status is tested first, because the exit code means nothing after a crash.
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
        return {};
    return u"zemscene check (%1): %2"_s.arg(check.exitCode()).arg(QString::fromLocal8Bit(check.readAll()));
}

void SmallDisk::mount()
{
    // The process id keeps test programs running at the same time out of each other's folder.
    const QByteArray folder = QDir::tempPath().toLocal8Bit() + "/zem-small-disk-" + QByteArray::number(::getpid());
    if (::geteuid() != 0) {
        smallDiskMissing() = u"mounting a small file system needs root"_s;
        return;
    }
    // The order matters: the program gets its own mount namespace, then makes its mounts private
    // so that nothing spreads back to the system, and only then mounts the tmpfs. The chain stops
    // at the first failure, so errno belongs to that step.
    if (::mkdir(folder.constData(), 0700) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0) {
        // Reads errno before rmdir, which could change it.
        smallDiskMissing() = u"this machine does not let the test mount a tmpfs in a namespace of its own: "_s +
                             QString::fromLocal8Bit(std::strerror(errno));
        ::rmdir(folder.constData());
        return;
    }
    // Set only when every step worked, so a folder that is not empty means there is something to
    // unmount.
    smallDiskFolder() = QString::fromLocal8Bit(folder);
}

void SmallDisk::unmount()
{
    // Nothing was mounted. Otherwise the file system must be unmounted before its folder can be
    // removed.
    if (smallDiskFolder().isEmpty())
        return;
    ::umount(smallDiskFolder().toLocal8Bit().constData());
    ::rmdir(smallDiskFolder().toLocal8Bit().constData());
}

QString SmallDisk::folder()
{
    return smallDiskFolder();
}

QString SmallDisk::missing()
{
    return smallDiskMissing();
}

// False means only that the filler file could not be opened. It stays in the folder and holds the
// space until it is removed.
bool SmallDisk::fill(const QString& folder)
{
    QFile filler(folder + u"/filler"_s);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    // The flush hands each block to the file system, where a lack of space shows; a write into
    // QFile's buffer alone could still succeed.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Byte by byte for the last partial block.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

namespace {
ItemRecord placed(qint32 key, ItemType type, std::optional<qint16> left, qint16 top, qint16 width, qint16 height)
{
    ItemRecord item;
    item.key = key;
    item.itmType = qint16(type);
    item.itmAction = qint16(ItemAction::Launch);
    item.itmTooltip = QString();
    item.itmLeft = left;
    // left alone decides whether the item has a place. Without it the other three stay unset,
    // whatever was passed: a picture with no left and top 300 gets no top.
    if (left) {
        item.itmTop = top;
        item.itmWidth = width;
        item.itmHeight = height;
    }
    return item;
}
} // namespace

ItemRecord hotspotItem(qint32 key, std::optional<qint16> left, qint16 top, qint16 width, qint16 height)
{
    return placed(key, ItemType::Hotspot, left, top, width, height);
}

ItemRecord pictureItem(qint32 key, std::optional<qint16> left, qint16 top, const QString& path)
{
    // The picture is named by its path and not embedded, with a fixed size of 10 by 10 twips.
    ItemRecord item = placed(key, ItemType::Picture, left, top, 10, 10);
    item.itmPicEmbedded = false;
    item.itmPath = path;
    return item;
}

ItemRecord textItem(qint32 key, std::optional<qint16> left, qint16 top, const QString& text)
{
    // The size is fixed at 2200 by 255 twips and does not follow the text. Colours are given as
    // decimal text, and the font is one string with its parts separated by bars.
    ItemRecord item = placed(key, ItemType::Text, left, top, 2200, 255);
    item.itmString = text;
    item.itmTextColor = u"-2147483641"_s;
    item.itmHTextColor = u"-2147483634"_s;
    item.itmFont = u"DejaVu Sans|False|False|8.25|False|False"_s;
    return item;
}

} // namespace zem
