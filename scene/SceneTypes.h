#pragma once

#include <QString>
#include <QtGlobal>

namespace zem {

// Codes stored in ItmType, ItmAction and ItmLaunchStyle.
enum class ItemType : qint16 { Hotspot = 0, Picture = 1, Animation = 2, Text = 3, TimeDate = 4, SystemInfo = 5 };

enum class ItemAction : qint16 {
    Launch = 0,
    OpenScene = 1,
    CloseScene = 2,
    SwitchScene = 3,
    ExitDesktop = 4,
    ExitWindows = 5,
    ShowRunDialog = 6,
};

// The platform show-window code handed to the launcher unchanged.
enum class RunStyle : qint16 { Hidden = 0, Normal = 1, Maximized = 3, Minimized = 6 };

// Flags are stored as -1 (True) and 0 (False).
inline constexpr qint64 kStoredTrue = -1;
inline constexpr qint64 kStoredFalse = 0;

// Shown in a picture path box instead of a picture stored inside the scene file.
inline QString embeddedPlaceholder()
{
    return QStringLiteral("(Embedded Picture)");
}

// The scene file's SQLite identity.
inline constexpr qint32 kSceneApplicationId = 1514490161; // 0x5A454931
// Format 2 holds positions and sizes in 32 bits; format 1, with 16-bit ones, is still read and written,
// and upgradeSceneFile makes it format 2.
inline constexpr int kSceneFormatVersion = 2;
inline constexpr int kOldestSceneFormatVersion = 1;

// System Info labels came with format 2: a file of format 1 never holds one, and older versions,
// which read only format 1, would not know the type.
inline constexpr int kSystemInfoFormatVersion = 2;
inline bool itemTypeFitsFormat(qint16 type, int formatVersion)
{
    return type != qint16(ItemType::SystemInfo) || formatVersion >= kSystemInfoFormatVersion;
}

} // namespace zem
