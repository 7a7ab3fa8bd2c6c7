#pragma once

#include <QLayout>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace zem {

// Lays out a form's controls at the places and sizes the form gives in twips, and makes room when a
// control needs more for its font or style: it grows to the right and downwards, the empty space after
// it takes up what it can, and whatever lies beyond is pushed along, so the controls keep their order
// and never overlap. The container is its form size while everything fits, else as large as its
// controls need; as a window's layout with SetFixedSize, the window is fixed at that size. In a
// container given more room than that, controls with an Expanding size policy reach its far margin and
// what lies beyond them (buttons in the bottom right corner) moves along. Places are relative to the
// container's top-left corner, as forms give them; a frame's caption keeps its controls below it.
class TwipsLayout : public QLayout {
    Q_OBJECT
public:
    // The container's own size in twips; without it, or along a side given as 0, it is as large as its
    // controls with the margins before them repeated after them.
    explicit TwipsLayout(QWidget* container, std::optional<QSizeF> twipsSize = std::nullopt);
    ~TwipsLayout() override;

    void place(QWidget* widget, double left, double top, double width, double height);
    // A place without a control, such as a line the container draws; markRect tells where it is now.
    int mark(double left, double top, double width, double height);
    QRect markRect(int mark) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    struct Entry {
        QLayoutItem* item = nullptr; // null for a mark
        QRectF twips;
    };
    struct Solution {
        std::vector<QRect> rects; // per entry, in the container's coordinates
        QSize size;               // the container's whole size
    };

    // Where everything goes in a container of the given size, or of the size it needs.
    Solution solve(const QSize& available) const;
    const Solution& solved() const;

    std::vector<Entry> m_entries;
    std::optional<QSizeF> m_twipsSize;
    mutable std::optional<Solution> m_solution;
    std::optional<Solution> m_placed;
};

} // namespace zem
