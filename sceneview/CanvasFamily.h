#pragma once

#include "sceneview/CanvasElement.h"

#include <QCursor>
#include <QString>

#include <deque>
#include <vector>

namespace zem {

// An indexed array of elements on one canvas. Element 0 is a hidden template; each new element copies
// it and takes the next index. Indices are never reused, also after an element was removed.
class CanvasFamily {
public:
    enum class Kind { Picture, Text };

    CanvasFamily(int id, QString name, Kind kind, const std::deque<CanvasElement>* elements);

    int id() const { return m_id; }
    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    // Elements count from the template at 0; removed ones keep their place.
    int count() const { return int(m_ids.size()); }
    // nullptr for an index that names no element.
    const CanvasElement* operator[](int index) const;
    const CanvasElement* templ() const { return (*this)[0]; }
    // The stacking id of element index, or -1.
    int elementId(int index) const;

    const QCursor& cursor() const { return m_cursor; }

private:
    friend class SceneCanvas;

    int m_id;
    QString m_name;
    Kind m_kind;
    const std::deque<CanvasElement>* m_elements;
    std::vector<int> m_ids;
    QCursor m_cursor;
};

} // namespace zem
