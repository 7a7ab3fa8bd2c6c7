#include "platform/dialogs/TwipsLayout.h"

#include "platform/graphics/Twips.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace zem {

namespace {

// An empty stretch between two places may shrink to this when a control before it grows.
constexpr int kMinGap = 4;
// Margins after the controls, where the form gives none of its own.
constexpr int kMinTrailing = 6;

// What a push button needs for its text: the style's padding without the minimum width most styles
// add, which would make a "..." button as wide as an "OK" button.
QSize buttonNeed(const QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QStyle* style = button->style();
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    int padding = style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
                  2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (button->autoDefault())
        padding += 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    return text + QSize(padding, padding);
}

QSize needOf(QLayoutItem* item)
{
    QWidget* widget = item->widget();
    if (!widget)
        return item->minimumSize();
    QSize need = item->minimumSize();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        need = buttonNeed(button).expandedTo(widget->minimumSize());
    // A text box that holds a button: the box's own hint does not know about it.
    if (QLayout* inner = widget->layout())
        need = need.expandedTo(inner->totalMinimumSize());
    return need;
}

struct Span {
    double start = 0; // twips
    double end = 0;
    int need = 0; // pixels, the form's size included
};

struct Axis {
    std::vector<std::pair<int, int>> spans; // start and end in pixels
    int extent = 0;
};

// Places the spans of one direction. Every distinct start or end in twips is one line; a line lies no
// earlier than the form puts it, no earlier than each span ending on it needs, and no earlier than the
// line before it plus the empty stretch between them, shrunk to kMinGap at most. Lines come in the
// order of their twips, so spans that do not overlap in the form do not overlap here.
Axis solveAxis(const std::vector<Span>& spans, std::optional<double> extentTwips, int leadMargin, int trailMargin)
{
    std::vector<double> lines;
    for (const Span& s : spans) {
        lines.push_back(s.start);
        lines.push_back(s.end);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const auto lineOf = [&lines](double twips) {
        return size_t(std::lower_bound(lines.begin(), lines.end(), twips) - lines.begin());
    };

    std::vector<std::vector<const Span*>> endingAt(lines.size());
    for (const Span& s : spans)
        endingAt[lineOf(s.end)].push_back(&s);

    std::vector<int> pos(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const int form = twipsToPixels(lines[i]);
        int p = form;
        if (i == 0)
            p = std::max(p, leadMargin);
        else
            p = std::max(p, pos[i - 1] + std::min(form - twipsToPixels(lines[i - 1]), kMinGap));
        for (const Span* s : endingAt[i])
            p = std::max(p, pos[lineOf(s->start)] + s->need);
        pos[i] = p;
    }

    Axis axis;
    for (const Span& s : spans)
        axis.spans.emplace_back(pos[lineOf(s.start)], pos[lineOf(s.end)]);
    const int formExtent = extentTwips ? twipsToPixels(*extentTwips) : 0;
    if (lines.empty()) {
        axis.extent = std::max(formExtent, leadMargin + trailMargin);
        return axis;
    }
    const int lead = twipsToPixels(lines.front());
    int trailing = std::max(lead, kMinTrailing);
    if (extentTwips)
        trailing = std::min(trailing, std::max(0, formExtent - twipsToPixels(lines.back())));
    axis.extent = std::max(formExtent, pos.back() + std::max(trailing, trailMargin));
    return axis;
}

} // namespace

TwipsLayout::TwipsLayout(QWidget* container, std::optional<QSizeF> twipsSize)
    : QLayout(container), m_twipsSize(twipsSize)
{
    setContentsMargins(0, 0, 0, 0);
}

TwipsLayout::~TwipsLayout()
{
    for (Entry& e : m_entries)
        delete e.item;
}

void TwipsLayout::place(QWidget* widget, double left, double top, double width, double height)
{
    addChildWidget(widget);
    m_entries.push_back({new QWidgetItem(widget), QRectF(left, top, width, height)});
    invalidate();
}

int TwipsLayout::mark(double left, double top, double width, double height)
{
    m_entries.push_back({nullptr, QRectF(left, top, width, height)});
    invalidate();
    return int(m_entries.size()) - 1;
}

QRect TwipsLayout::markRect(int mark) const
{
    const Solution& s = m_placed ? *m_placed : solved();
    return s.rects.at(size_t(mark));
}

void TwipsLayout::addItem(QLayoutItem* item)
{
    m_entries.push_back({item, QRectF()});
    invalidate();
}

QLayoutItem* TwipsLayout::itemAt(int index) const
{
    int n = 0;
    for (const Entry& e : m_entries) {
        if (e.item && n++ == index)
            return e.item;
    }
    return nullptr;
}

QLayoutItem* TwipsLayout::takeAt(int index)
{
    int n = 0;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->item && n++ == index) {
            QLayoutItem* item = it->item;
            // Marks keep their numbers: the entry stays, without its control.
            it->item = nullptr;
            it->twips = QRectF();
            invalidate();
            return item;
        }
    }
    return nullptr;
}

int TwipsLayout::count() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.item; }));
}

void TwipsLayout::invalidate()
{
    m_solution.reset();
    QLayout::invalidate();
}

const TwipsLayout::Solution& TwipsLayout::solved() const
{
    if (m_solution)
        return *m_solution;
    const QMargins margins = parentWidget() ? parentWidget()->contentsMargins() : QMargins();
    // Hidden controls take no room; they stay at their form places.
    std::vector<size_t> placed;
    std::vector<QSize> needs;
    std::vector<Span> across;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (e.item && e.item->isEmpty())
            continue;
        const QSize need = e.item ? needOf(e.item) : QSize();
        placed.push_back(i);
        needs.push_back(need);
        across.push_back({e.twips.left(), e.twips.right(), std::max(twipsToPixels(e.twips.width()), need.width())});
    }
    const Axis x = solveAxis(across, m_twipsSize ? std::optional(m_twipsSize->width()) : std::nullopt,
                             margins.left(), margins.right());

    // Heights once the widths are known, for texts that wrap.
    std::vector<Span> down;
    for (size_t k = 0; k < placed.size(); ++k) {
        const Entry& e = m_entries[placed[k]];
        int need = needs[k].height();
        if (e.item && e.item->hasHeightForWidth())
            need = std::max(need, e.item->heightForWidth(x.spans[k].second - x.spans[k].first));
        down.push_back({e.twips.top(), e.twips.bottom(), std::max(twipsToPixels(e.twips.height()), need)});
    }
    const Axis y = solveAxis(down, m_twipsSize ? std::optional(m_twipsSize->height()) : std::nullopt, margins.top(),
                             margins.bottom());

    Solution s;
    s.rects.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        s.rects[i] = twipsToPixels(m_entries[i].twips.x(), m_entries[i].twips.y(), m_entries[i].twips.width(),
                                   m_entries[i].twips.height());
    for (size_t k = 0; k < placed.size(); ++k) {
        const auto [left, right] = x.spans[k];
        const auto [top, bottom] = y.spans[k];
        s.rects[placed[k]] = QRect(left, top, right - left, bottom - top);
    }
    s.size = QSize(x.extent, y.extent);
    m_solution = std::move(s);
    return *m_solution;
}

QSize TwipsLayout::minimumSize() const
{
    const QMargins margins = parentWidget() ? parentWidget()->contentsMargins() : QMargins();
    // QLayout adds the container's margins back for its top-level layout.
    return solved().size.shrunkBy(margins).expandedTo(QSize(0, 0));
}

QSize TwipsLayout::sizeHint() const
{
    return minimumSize();
}

void TwipsLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const Solution& s = solved();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        QLayoutItem* item = m_entries[i].item;
        if (!item)
            continue;
        // Exactly the place: the item's own placing would shrink a text box to its preferred height.
        if (QWidget* widget = item->widget())
            widget->setGeometry(s.rects[i]);
        else
            item->setGeometry(s.rects[i]);
    }
    m_placed = s;
}

} // namespace zem
