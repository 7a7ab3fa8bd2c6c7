#pragma once

#include <QString>

namespace zem {

// How a scene window sits on the desktop, chosen in the runtime's menu and kept per scene file.
struct DisplayOptions {
    bool keepBelow = false;     // below other windows
    bool allWorkspaces = false; // on every workspace
    bool transparent = false;   // no background colour; clicks on clear pixels go to what is beneath

    bool operator==(const DisplayOptions&) const = default;
};

// Kept in the runtime's settings file, section Display, one group per scene file:
//   <key>/KeepBelow, <key>/AllWorkspaces, <key>/Transparent = true or false
// where <key> is displaySettingsKey of the scene's path.
DisplayOptions readDisplayOptions(const QString& scenePath);
void saveDisplayOptions(const QString& scenePath, const DisplayOptions& options);

// One key per file: the bytes of the canonical path (symbolic links resolved; the absolute, cleaned
// path of a file that is gone), letters, digits, "." and "-" as they are and every other byte as
// "_" and two upper-case hex digits. "/home/ann/my scene.zem" gives
// "_2Fhome_2Fann_2Fmy_20scene.zem". Any byte string maps to exactly one key and back.
QString displaySettingsKey(const QString& scenePath);

} // namespace zem
