#pragma once

#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

namespace zem {

// A uniform grid over the canvas that keeps, per cell, the stacking ids of the elements whose
// rectangles touch it, in ascending order. Finding the element under a point looks at one cell, and
// painting a small region at the cells it covers, however many elements the canvas has. Elements
// larger than many cells are kept in one list of their own, looked at every time.
class ElementGrid {
public:
    void insert(int id, const QRect& rect);
    void remove(int id, const QRect& rect);
    void clear();

    // The highest id whose element accepts the point, or -1.
    int topmostAt(const QPoint& point, const std::function<bool(int)>& accepts) const;
    // Ids of the elements that may touch region, ascending and each once.
    std::vector<int> candidates(const QRect& region) const;

private:
    struct CellRange {
        int left = 0, top = 0, right = -1, bottom = -1;
        int count() const { return (right - left + 1) * (bottom - top + 1); }
    };
    static CellRange cellsOf(const QRect& rect);
    std::vector<int>* cell(int column, int row, bool create);
    const std::vector<int>* cell(int column, int row) const;

    std::vector<std::vector<int>> m_cells; // row-major over kColumns x kRows
    std::vector<int> m_large;
};

} // namespace zem
