/*
 * Compares signatures: SQLite's 16 bytes at offset 0, NUL included, or Jet's 15 from offset 4;
 * shorter input gives Unknown.
 */
#include "scene/SceneContainer.h"

namespace zem {

SceneContainer sniffSceneContainer(const QByteArray& leadingBytes)
{
    if (leadingBytes.startsWith(QByteArray("SQLite format 3\0", 16)))
        return SceneContainer::Sqlite;
    if (leadingBytes.mid(4, 15) == "Standard Jet DB")
        return SceneContainer::Jet;
    return SceneContainer::Unknown;
}

} // namespace zem
