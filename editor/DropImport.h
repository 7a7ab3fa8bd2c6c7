#pragma once

#include "scene/SceneRecords.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

class QIcon;

namespace zem {

// Items for what the file manager or a browser drops on the design surface, one per URL, filled as
// the item dialog would fill the same item:
// - a program's desktop entry: an Animation that launches its command (through the terminal
//   emulator when it asks for one), its icon embedded (inactive), lightened (mouse over) and
//   darkened (activated), its localised name as the tooltip;
// - a picture file: a Picture linked to the file;
// - an executable: a launcher Picture with the theme's executable icon embedded;
// - a folder, any other file or a URL: a launcher Picture with the icon of its kind.
// Rows come without keys (0); the caller takes them and writes the rows.
class DropImport {
public:
    struct Outcome {
        std::vector<ItemRecord> rows; // placed in rows from the drop point
        QStringList refusals;         // one sentence per URL that gave no item
    };
    // at: the drop point in client twips, where the first item's corner goes; the others follow to
    // its right, in rows that wrap before rightEdge. formatVersion: the scene file's, for its limits.
    static Outcome itemsFor(const QList<QUrl>& urls, const QPointF& at, double rightEdge, int formatVersion);
    // One URL's item at the top-left corner at; nullopt with *error.
    static std::optional<ItemRecord> itemFor(const QUrl& url, const QPointF& at, int formatVersion, QString* error);

    // Icons are embedded at 48 pixels, as PNG.
    static constexpr int kIconPixels = 48;
    // The first of the theme names the theme has, at 48 pixels; else a drawn icon, so that an item
    // is never empty.
    static QImage themeIcon(const QStringList& names);
    static QImage lightened(const QImage& icon);
    static QImage darkened(const QImage& icon);
    static QByteArray png(const QImage& image);
};

} // namespace zem
