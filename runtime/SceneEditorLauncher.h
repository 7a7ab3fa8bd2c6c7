#pragma once

#include "scene/ScenePath.h"

#include <QString>
#include <QStringList>

namespace zem {

class ShellBackend;

// Starts the scene editor ZEMEdit on a scene file, from the runtime's menu.
class SceneEditorLauncher {
public:
    // ZEMEdit beside the runtime first (programFolder), then in each folder of pathFolders in turn;
    // in each folder under that name or its lower-case one, zemedit. Empty when it is in none.
    static QString findEditor(const QString& programFolder, const QStringList& pathFolders);
    // The folders PATH lists now.
    static QStringList pathFolders();

    // Finds the editor and starts it through the shell backend, never a shell, with the scene's
    // absolute path after --exact-path, so that it arrives byte for byte; the runtime does not wait
    // for it. False with *message set
    // to what the user is told when it cannot be found or started.
    static bool start(ShellBackend& shell, const QString& programFolder, const ScenePath& scene, QString* message);
};

} // namespace zem
