#include "scene/SceneReader.h"

#include "scene/SceneContainer.h"
#include "scene/SceneFiles.h"
#include "scene/SceneStore.h"
#include "scene/jet/JetScene.h"

using namespace Qt::StringLiterals;

namespace zem {

std::unique_ptr<SceneReader> openSceneForReading(const QString& path, QString* error)
{
    const QString absolute = absoluteScenePath(path);
    QString why;
    bool readable = false;
    QByteArray head;
    if (!absolute.isEmpty() && checkRegularFile(absolute, &why))
        head = readFileHead(absolute, kSceneSniffBytes, &readable, &why);
    if (readable && sniffSceneContainer(head) == SceneContainer::Jet) {
        QString ignored;
        return JetScene::open(absolute, error ? error : &ignored);
    }
    // Everything else gets the SQLite store's own checks and messages.
    return SceneStore::open(path, SceneStore::Mode::ReadOnly, error);
}

} // namespace zem
