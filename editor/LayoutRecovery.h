#pragma once

#include "scene/SceneStore.h"

#include <QRectF>
#include <QString>

#include <vector>

namespace zem {

class SceneEditLock;

// When the layout cannot be written into the scene file on close (the file was deleted or moved while
// it was being edited, the disk is full, ...), the user's work must not be lost: the whole scene as
// the editor's connection still reads it (the Global row and every Items row, pictures included) is
// copied with SQLite's backup API into a new scene file, the layout is written into the copy, and the
// copy is brought to the current format. It goes beside the old path where possible
// ("NAME (recovered).zem", "NAME (recovered 2).zem", ..., never over an existing file), else into
// the user's state folder ($XDG_STATE_HOME/ZEMEdit/).
class LayoutRecovery {
public:
    using Elements = std::vector<SceneStore::ElementRect>;

    // Whether the window's rectangle fits the file's format: a window outside it is refused before
    // anything is written, and it would not fit a copy either.
    static bool windowFits(const QRectF& windowTwips, int formatVersion);

    // After saveLayout() failed: writes the copy and gives the message for the user,
    // which names the real cause and where the scene was saved instead (or why it could not be).
    static QString rescue(SceneStore& store, const SceneEditLock* lock, const QRectF& windowTwips,
                          const Elements& elements, const Failure& failure);

    // The first sentence of that message: the cause.
    static QString cause(SceneStore& store, const SceneEditLock* lock, const Failure& failure);

    // The n-th name tried beside the scene (n from 1): "NAME (recovered).zem", "NAME (recovered n).zem".
    static QString recoveryName(const QString& scenePath, int n);

    // The copy in folder, under the first recovery name not taken there; its path, or empty with
    // *error (a phrase naming the place and the reason). Nothing is left behind on failure.
    static QString writeCopy(SceneStore& store, const QString& folder, const QString& scenePath,
                             const QRectF& windowTwips, const Elements& elements, QString* error);
};

} // namespace zem
