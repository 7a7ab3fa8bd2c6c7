#pragma once

#include "scene/ColourText.h"
#include "scene/FontSpec.h"
#include "scene/SceneRecords.h"
#include "scene/SceneTypes.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <optional>

namespace zem {

// One picture slot as the item dialog holds it: its embed box and its path box.
struct PictureChoice {
    bool embed = false;
    QString path;

    // Checked with the placeholder still in the box: the stored picture stays as it is.
    bool keepsStoredPicture() const { return embed && path == embeddedPlaceholder(); }
};

// Everything the item dialog holds, as Save reads it. The defaults are those of a new item.
struct ItemDialogValues {
    ItemType type = ItemType::Hotspot; // the selected tab of the type strip
    int actionTab = 0;                 // 0 Launch, 1 Scene Functions, 2 System Functions

    PictureChoice picture;               // Picture
    std::array<PictureChoice, 3> frames; // Animation: inactive, mouse-over, activate

    QString text = QStringLiteral("Sample Text");
    FontSpec textFont;
    OleColour textColour = OleColour::system(7);    // menu text
    OleColour hiliteColour = OleColour::system(14); // highlighted text

    QString format = QStringLiteral("ddddd");
    FontSpec timeFont;
    OleColour timeColour = OleColour::system(7);

    QString systemPattern = QStringLiteral("CPU {cpu}");
    FontSpec systemFont;
    OleColour systemColour = OleColour::system(7);
    OleColour systemHiliteColour = OleColour::system(14);

    QString launchPath;
    QString launchParams;
    qint16 runStyle = qint16(RunStyle::Normal);
    int sceneFunction = 0; // item data: 0 load, 1 unload, 2 load and unload
    QString sceneFile;
    int systemFunction = 2; // item data: 0 exit desktop, 1 exit windows, 2 run dialog

    QString tooltip;
};

// The fields of one row that Save writes, and their values.
struct ItemWrite {
    ItemRecord record;
    ItemFields fields;
};

// A picture chosen for embedding: the file's bytes as they are, and the picture they hold.
struct EmbeddedPicture {
    QByteArray bytes;
    QImage image;
};

// An empty path gives an empty picture. nullopt with *error (a sentence for the user) when the file
// is missing, unreadable or not a picture.
std::optional<EmbeddedPicture> readPictureToEmbed(const QString& path, QString* error);

// The font of a sample label as a FontSpec: face, bold, italic, size in points, strikethrough, underline.
FontSpec fontSpecOf(const QFont& font);

// The action code the selected tab and list entry stand for; nullopt when the entry is unknown.
std::optional<ItemAction> selectedAction(const ItemDialogValues& values);

// A new row: type fields by the add rules, action fields, the trimmed tooltip, and the place given
// (client twips, stored as whole twips). Key is left 0 for the caller to fill in. Embedded pictures
// are read here. nullopt with *error when a picture cannot be read, the place lies outside what the
// file's format holds (16 bits in format 1, 32 bits from format 2) or a text is too long.
std::optional<ItemWrite> newItemWrite(const ItemDialogValues& values, float x, float y, int formatVersion,
                                      QString* error);

// Changes to an existing row of the given type: the edit rules for every picture slot (a checked box
// still showing the placeholder writes nothing for its slot), action fields, tooltip. Position, size
// and Key are never written.
std::optional<ItemWrite> itemChangesWrite(const ItemDialogValues& values, QString* error);

// The picture slots (0 inactive or only, 1 mouse-over, 2 activate) an edit Save gives another
// picture than loaded held: newly embedded, or linked where loaded held an embedded picture or
// another path.
std::array<bool, 3> changedPictureSlots(const ItemDialogValues& values, const std::array<PictureSlot, 3>& loaded);

// A text field that is longer than the file holds, as a sentence for the user; empty when all fit.
QString checkTextLengths(const ItemWrite& write);

} // namespace zem
