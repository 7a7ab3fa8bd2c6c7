#include "scene/SceneReader.h"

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
FailureCause sqliteHeaderCause(const QByteArray& head)
{
    if (head.size() < kSqliteHeaderBytes)
        return FailureCause::Damaged;
    const qint32 version = headerField(head, kUserVersionOffset);
    if (headerField(head, kApplicationIdOffset) != kSceneApplicationId || version > kSceneFormatVersion ||
        version < kOldestSceneFormatVersion)
        return FailureCause::NotAScene;
    return FailureCause::Damaged;
}

FailureCause missingOrNot(const ScenePath& path)
{
    struct stat info {};
    if (path.isEmpty())
        return FailureCause::Missing;
    if (::stat(path.native().constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FailureCause::Missing : FailureCause::Damaged;
    return S_ISREG(info.st_mode) ? FailureCause::Damaged : FailureCause::NotAScene;
}

} // namespace

Result<void> SceneReader::beginSnapshot()
{
    return {};
}

Result<std::unique_ptr<SceneReader>> openSceneForReading(const ScenePath& path, int busyTimeoutMs)
{
    Result<QByteArray> head = Failure{};
    if (!path.isEmpty() && checkRegularFile(path))
        head = readFileHead(path, kSqliteHeaderBytes);
    if (head && sniffSceneContainer(*head) == SceneContainer::Jet) {
        Result<std::unique_ptr<JetScene>> jet = JetScene::open(path);
        if (!jet)
            return Failure{jet.text(), FailureCause::Damaged};
        return std::unique_ptr<SceneReader>(std::move(*jet));
    }
    // Everything else gets the SQLite store's own checks and messages.
    Result<std::unique_ptr<SceneStore>> store = SceneStore::open(path, SceneStore::Mode::ReadOnly, busyTimeoutMs);
    if (store)
        return std::unique_ptr<SceneReader>(std::move(*store));
    FailureCause why = FailureCause::NotAScene;
    if (store.cause() == FailureCause::Locked)
        why = FailureCause::Locked;
    else if (!head)
        why = missingOrNot(path);
    else if (sniffSceneContainer(*head) == SceneContainer::Sqlite)
        why = sqliteHeaderCause(*head);
    return Failure{store.text(), why};
}

} // namespace zem
