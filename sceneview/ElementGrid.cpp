/*
 * Sorts element ids into square cells by the rectangles they cover, and keeps those covering too
 * many cells in one separate list. Insertion and removal work out the cells from the rectangle in
 * the same way, so nothing records where an id was put. Both kinds of list stay ascending, which
 * lets a point lookup start at the highest id and stop early.
 */
#include "sceneview/ElementGrid.h"

#include <algorithm>

namespace zem {

namespace {
constexpr int kCellPixels = 64;
// 16384 pixels a side: no window is larger. Rectangles beyond it are clamped into the edge cells.
constexpr int kColumns = 256;
constexpr int kRows = 256;
// A rectangle of 512 by 512 pixels on a cell corner covers 8 x 8 = 64 cells and stays in the grid;
// moved one pixel right and down it covers 81 and goes to m_large.
constexpr int kLargeCells = 64;

void insertSorted(std::vector<int>& ids, int id)
{
    if (ids.empty() || ids.back() < id) {
        ids.push_back(id); // elements are mostly added in stacking order
        return;
    }
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at == ids.end() || *at != id)
        ids.insert(at, id);
}

void removeSorted(std::vector<int>& ids, int id)
{
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        ids.erase(at);
}
} // namespace

ElementGrid::CellRange ElementGrid::cellsOf(const QRect& rect)
{
    if (rect.isEmpty())
        return {};
    // Division rounds towards zero, so negative values are moved one cell down before the clamp. A
    // rectangle from x = 100 to 149 covers columns 1 and 2.
    const auto column = [](int x) { return std::clamp(x / kCellPixels - (x < 0 ? 1 : 0), 0, kColumns - 1); };
    const auto row = [](int y) { return std::clamp(y / kCellPixels - (y < 0 ? 1 : 0), 0, kRows - 1); };
    return {column(rect.left()), row(rect.top()), column(rect.right()), row(rect.bottom())};
}

std::vector<int>* ElementGrid::cell(int column, int row, bool create)
{
    if (m_cells.empty()) {
        if (!create)
            return nullptr;
        m_cells.resize(size_t(kColumns) * kRows);
    }
    return &m_cells[size_t(row) * kColumns + size_t(column)];
}

const std::vector<int>* ElementGrid::cell(int column, int row) const
{
    return m_cells.empty() ? nullptr : &m_cells[size_t(row) * kColumns + size_t(column)];
}

void ElementGrid::insert(int id, const QRect& rect)
{
    const CellRange range = cellsOf(rect);
    if (range.count() <= 0)
        return;
    if (range.count() > kLargeCells) {
        insertSorted(m_large, id);
        return;
    }
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c)
            insertSorted(*cell(c, r, true), id);
}

// The rectangle must be the one the id was inserted with, or the id stays behind in cells that are
// not visited.
void ElementGrid::remove(int id, const QRect& rect)
{
    const CellRange range = cellsOf(rect);
    if (range.count() <= 0)
        return;
    if (range.count() > kLargeCells) {
        removeSorted(m_large, id);
        return;
    }
    for (int r = range.top; r <= range.bottom; ++r)
        for (int c = range.left; c <= range.right; ++c)
            removeSorted(*cell(c, r, true), id);
}

void ElementGrid::clear()
{
    m_cells.clear();
    m_large.clear();
}

int ElementGrid::topmostAt(const QPoint& point, const std::function<bool(int)>& accepts) const
{
    int best = -1;
    const CellRange range = cellsOf(QRect(point, QSize(1, 1)));
    if (const std::vector<int>* ids = cell(range.left, range.top)) {
        for (auto it = ids->rbegin(); it != ids->rend(); ++it) {
            if (accepts(*it)) {
                best = *it;
                break;
            }
        }
    }
    // An id in the large list matters only above the best of the cell, so the walk ends at the
    // first one that is not.
    for (auto it = m_large.rbegin(); it != m_large.rend() && *it > best; ++it) {
        if (accepts(*it)) {
            best = *it;
            break;
        }
    }
    return best;
}

std::vector<int> ElementGrid::candidates(const QRect& region) const
{
    // Large elements are added without a look at the region, so the caller must still test each
    // rectangle.
    std::vector<int> ids(m_large);
    const CellRange range = cellsOf(region);
    if (range.count() > 0 && !m_cells.empty()) {
        for (int r = range.top; r <= range.bottom; ++r)
            for (int c = range.left; c <= range.right; ++c) {
                const std::vector<int>& in = *cell(c, r);
                ids.insert(ids.end(), in.begin(), in.end());
            }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

} // namespace zem
