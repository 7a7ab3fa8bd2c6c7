#include "scene/SceneReader.h"

#include "scene/NativePath.h"
#include "scene/SceneContainer.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/SceneTypes.h"
#include "scene/jet/JetScene.h"

#include <QtEndian>

#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// The SQLite header: the file's user_version at offset 60 and its application_id at 68.
constexpr int kSqliteHeaderBytes = 100;
constexpr int kUserVersionOffset = 60;
constexpr int kApplicationIdOffset = 68;

qint32 headerField(const QByteArray& head, int offset)
{
    return qFromBigEndian<qint32>(head.constData() + offset);
}

// What the header says of an SQLite file that could not be opened: another application's database,
// or a format this library does not read, is no scene; anything else is a scene that cannot be read.
SceneReadFailure sqliteFailure(const QByteArray& head)
{
    if (head.size() < kSqliteHeaderBytes)
        return SceneReadFailure::Damaged;
    const qint32 version = headerField(head, kUserVersionOffset);
    if (headerField(head, kApplicationIdOffset) != kSceneApplicationId || version > kSceneFormatVersion ||
        version < kOldestSceneFormatVersion)
        return SceneReadFailure::NotAScene;
    return SceneReadFailure::Damaged;
}

SceneReadFailure missingOrNot(const QString& absolute)
{
    struct stat info {};
    if (absolute.isEmpty())
        return SceneReadFailure::Missing;
    if (::stat(encodeNativePath(absolute).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SceneReadFailure::Missing : SceneReadFailure::Damaged;
    return S_ISREG(info.st_mode) ? SceneReadFailure::Damaged : SceneReadFailure::NotAScene;
}

} // namespace

bool SceneReader::beginSnapshot(QString*, SceneReadFailure* failure)
{
    if (failure)
        *failure = SceneReadFailure::None;
    return true;
}

std::unique_ptr<SceneReader> openSceneForReading(const QString& path, QString* error, SceneReadFailure* failure,
                                                 int busyTimeoutMs)
{
    SceneReadFailure why = SceneReadFailure::None;
    std::unique_ptr<SceneReader> reader;
    const QString absolute = absoluteScenePath(path);
    QString ignored;
    bool readable = false;
    QByteArray head;
    if (!absolute.isEmpty() && checkRegularFile(absolute, &ignored))
        head = readFileHead(absolute, kSqliteHeaderBytes, &readable, &ignored);
    if (readable && sniffSceneContainer(head) == SceneContainer::Jet) {
        reader = JetScene::open(absolute, error ? error : &ignored);
        why = SceneReadFailure::Damaged;
    } else {
        // Everything else gets the SQLite store's own checks and messages.
        bool busy = false;
        reader = SceneStore::open(path, SceneStore::Mode::ReadOnly, error, busyTimeoutMs, &busy);
        if (busy)
            why = SceneReadFailure::Busy;
        else if (!readable)
            why = missingOrNot(absolute);
        else if (sniffSceneContainer(head) == SceneContainer::Sqlite)
            why = sqliteFailure(head);
        else
            why = SceneReadFailure::NotAScene;
    }
    if (failure)
        *failure = reader ? SceneReadFailure::None : why;
    return reader;
}

} // namespace zem
