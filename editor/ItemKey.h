#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace zem {

// An item of the scene being edited, by its Key: the one name the model, the canvas tags, the menus,
// the dialogs and the undo steps use. Keys also give the stacking order: an item with a higher key
// is drawn above one with a lower key.
class ItemKey {
public:
    constexpr explicit ItemKey(qint32 value) : m_value(value) {}

    constexpr qint32 value() const { return m_value; }
    // The Key as decimal text, as an element's tag holds it.
    QString tag() const { return QString::number(m_value); }
    // The key a tag names; nullopt for text that is no Key.
    static std::optional<ItemKey> fromTag(QStringView tag)
    {
        bool ok = false;
        const qint32 value = tag.toInt(&ok);
        return ok ? std::optional<ItemKey>(ItemKey(value)) : std::nullopt;
    }

    constexpr auto operator<=>(const ItemKey&) const = default;

private:
    qint32 m_value;
};

using ItemKeys = QList<ItemKey>;

inline size_t qHash(ItemKey key, size_t seed = 0)
{
    return ::qHash(key.value(), seed);
}

} // namespace zem
