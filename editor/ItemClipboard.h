#pragma once

#include "scene/SceneRecords.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QMimeData;

namespace zem {

// Items on the clipboard under a MIME type of our own: whole rows, every field, embedded pictures
// included and Null kept apart from empty, so that another scene or another editor process gets
// them as they were. The payload is versioned binary; a payload that is not exactly what this
// version writes, or that holds a value no scene file could keep, is refused as a whole.
class ItemClipboard {
public:
    static QString mimeType();

    static QByteArray encode(const std::vector<ItemRecord>& items);
    // nullopt with *error (a sentence for the user) when the bytes are refused.
    static std::optional<std::vector<ItemRecord>> decode(const QByteArray& payload, QString* error);

    static std::unique_ptr<QMimeData> toMimeData(const std::vector<ItemRecord>& items);
    static bool holdsItems(const QMimeData* data);
    // nullopt with *error when data holds no items or they are refused.
    static std::optional<std::vector<ItemRecord>> fromMimeData(const QMimeData* data, QString* error);

    // More items than this in one payload are refused before anything is read.
    static constexpr quint32 kMaxItems = 100000;
};

} // namespace zem
