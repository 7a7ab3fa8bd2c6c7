#pragma once

#include "scene/SceneSchema.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zem {

// One picture slot: embedded bytes or a file path, chosen by the flag.
struct PictureSlot {
    std::optional<bool> embedded;
    std::optional<QByteArray> picture;
    std::optional<QString> path;

    // The flag is tested against True, so Null counts as not embedded.
    bool isEmbedded() const { return embedded.value_or(false); }
};

// The one Global row. Every field may be Null (nullopt). Positions and sizes are held in 32 bits,
// as format 2 stores them; a format-1 file holds and accepts only their 16-bit range.
struct GlobalRecord {
    std::optional<QString> sceneInfo;
    std::optional<bool> bgEmbedded;
    std::optional<QByteArray> bgPic;
    std::optional<qint32> sceneTop;
    std::optional<qint32> sceneLeft;
    std::optional<qint32> sceneWidth;
    std::optional<qint32> sceneHeight;
    std::optional<QString> bgColor;
    std::optional<QString> bgPath;
    std::optional<qint32> newKey;

    // Fields whose stored value had the wrong type or was out of range. They read as nullopt,
    // and readers that need the value treat them as a failure rather than as 0.
    GlobalFields malformed;

    PictureSlot background() const { return {bgEmbedded, bgPic, bgPath}; }
};

// One Items row. Every field but Key may be Null.
struct ItemRecord {
    std::optional<qint32> itmTop;
    std::optional<qint32> itmLeft;
    std::optional<qint32> itmWidth;
    std::optional<qint32> itmHeight;
    qint32 key = 0;
    std::optional<QString> itmTooltip;
    std::optional<qint16> itmType;
    std::optional<qint16> itmAction;
    std::optional<bool> itmPicEmbedded;
    std::optional<QByteArray> itmPicture;
    std::optional<QString> itmPath;
    std::optional<QString> itmString;
    std::optional<bool> itmHPicEmbedded;
    std::optional<QByteArray> itmHPicture;
    std::optional<QString> itmHPath;
    std::optional<bool> itmLPicEmbedded;
    std::optional<QByteArray> itmLPicture;
    std::optional<QString> itmLPath;
    std::optional<QString> itmTextColor;
    std::optional<QString> itmHTextColor;
    std::optional<QString> itmFont;
    std::optional<QString> itmLaunchPath;
    std::optional<QString> itmLaunchParams;
    std::optional<qint16> itmLaunchStyle;
    std::optional<QString> itmPassword;

    // As in GlobalRecord. A Null or malformed Key is listed here too (key is then 0).
    ItemFields malformed;

    // Slot 0: ItmPicEmbedded/ItmPicture/ItmPath (picture, or an animation's inactive picture);
    // slot 1: the ItmH* mouse-over fields; slot 2: the ItmL* activated fields.
    PictureSlot pictureSlot(int slot) const;
    void setPictureSlot(int slot, const PictureSlot& value);
};

} // namespace zem
