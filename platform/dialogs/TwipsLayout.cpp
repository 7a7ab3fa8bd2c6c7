#include "platform/dialogs/TwipsLayout.h"

#include "platform/graphics/Twips.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace zem {

namespace {

// An empty stretch between two places may shrink to this when a control before it grows.
constexpr int kMinGap = 4;
// Margins after the controls, where the form gives none of its own.
constexpr int kMinTrailing = 4;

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

// What a check box or option button needs: its indicator, the gap and its text, without the margins
// its style's hint adds around them.
QSize indicatorButtonNeed(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.rect = QRect(0, 0, 10000, button->height());
    const QStyle::SubElement contents =
        qobject_cast<const QRadioButton*>(button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    const bool radio = qobject_cast<const QRadioButton*>(button);
    const QRect text = button->style()->subElementRect(contents, &option, button);
    const QRect indicator = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QString shown = button->text();
    shown.remove(u'&');
    return QSize(text.left() + button->fontMetrics().horizontalAdvance(shown) + 1,
                 std::max(indicator.height(), button->fontMetrics().height()));
}

QSize needOf(QLayoutItem* item)
{
    QWidget* widget = item->widget();
    if (!widget)
        return item->minimumSize();
    QSize need = item->minimumSize();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        need = buttonNeed(button).expandedTo(widget->minimumSize());
    else if (const auto* box = qobject_cast<const QAbstractButton*>(widget))
        need = indicatorButtonNeed(box).expandedTo(widget->minimumSize());
    // A text box that holds a button: the box's own hint does not know about it.
    if (QLayout* inner = widget->layout())
        need = need.expandedTo(inner->totalMinimumSize());
    return need;
}

// How far the container's own decoration reaches in: a frame's caption, or the container's margins.
QMargins decorationOf(const QWidget* container)
{
    if (const auto* frame = qobject_cast<const QGroupBox*>(container)) {
        // Controls may sit beside the frame's border lines, but not on its caption.
        const int caption = frame->title().isEmpty() ? 2 : frame->fontMetrics().height() + 2;
        return QMargins(2, caption, 2, 2);
    }
    return container ? container->contentsMargins() : QMargins();
}

// Forms let a label's rectangle run a little into the control below or beside it. Each such overlap
// is cut off the first of the two, along the direction in which they overlap least, so that the
// controls never cover each other when they grow.
void separate(std::vector<QRectF>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = 0; j < rects.size(); ++j) {
            QRectF& a = rects[i];
            const QRectF& b = rects[j];
            if (i == j || !a.intersects(b) || b.contains(a) || a.contains(b))
                continue;
            const double across = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
            const double down = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
            if (down <= across && a.top() < b.top())
                a.setBottom(b.top());
            else if (across < down && a.left() < b.left())
                a.setRight(b.left());
        }
    }
}

struct Span {
    double start = 0; // twips
    double end = 0;
    int need = 0;         // pixels, the form's size included
    bool expands = false; // takes room the container has to spare
};

struct Axis {
    std::vector<std::pair<int, int>> spans; // start and end in pixels
    int extent = 0;                         // what the container needs
};

// Places the spans of one direction. Every distinct start or end in twips is one line, and lines keep
// the order of their twips, so spans that do not overlap in the form do not overlap here.
// First each line takes its earliest place: no earlier than the form puts it, than each span ending
// on it needs, and than the line before it plus the empty stretch between them, shrunk to kMinGap at
// most. Then, in a container larger than that, the lines after the last start of an expanding span
// move as far towards the end as the form's gaps allow: expanding spans reach the end margin, and what
// lies after them (buttons in the bottom right corner) stays there with its own size.
Axis solveAxis(const std::vector<Span>& spans, std::optional<double> extentTwips, int available, int leadMargin,
               int trailMargin)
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
    const auto form = [&lines](size_t line) { return twipsToPixels(lines[line]); };

    const int formExtent = extentTwips ? twipsToPixels(*extentTwips) : 0;
    Axis axis;
    if (lines.empty()) {
        axis.extent = std::max(formExtent, leadMargin + trailMargin);
        return axis;
    }
    std::vector<std::vector<const Span*>> endingAt(lines.size()), startingAt(lines.size());
    std::optional<size_t> lastExpandingStart;
    for (const Span& s : spans) {
        endingAt[lineOf(s.end)].push_back(&s);
        startingAt[lineOf(s.start)].push_back(&s);
        if (s.expands)
            lastExpandingStart = std::max(lastExpandingStart.value_or(0), lineOf(s.start));
    }

    std::vector<int> pos(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        int p = form(i);
        if (i == 0)
            p = std::max(p, leadMargin);
        else
            p = std::max(p, pos[i - 1] + std::min(form(i) - form(i - 1), kMinGap));
        for (const Span* s : endingAt[i])
            p = std::max(p, pos[lineOf(s->start)] + s->need);
        pos[i] = p;
    }

    const int lead = form(0);
    const int formTrailing =
        extentTwips ? std::max(0, formExtent - form(lines.size() - 1)) : std::max(lead, kMinTrailing);
    const int minTrailing = std::min(formTrailing, std::max(kMinTrailing, trailMargin));
    axis.extent = std::max(formExtent, pos.back() + minTrailing);

    const int extent = std::max(axis.extent, available);
    if (lastExpandingStart) {
        for (size_t i = lines.size(); i-- > *lastExpandingStart + 1;) {
            int latest = i + 1 == lines.size() ? extent - std::max(formTrailing, trailMargin)
                                               : pos[i + 1] - (form(i + 1) - form(i));
            for (const Span* s : startingAt[i])
                latest = std::min(latest, pos[lineOf(s->end)] - s->need);
            pos[i] = std::max(pos[i], latest);
        }
    }
    for (const Span& s : spans)
        axis.spans.emplace_back(pos[lineOf(s.start)], pos[lineOf(s.end)]);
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

TwipsLayout::Solution TwipsLayout::solve(const QSize& available) const
{
    const QMargins margins = decorationOf(parentWidget());
    // Hidden controls take no room; they stay at their form places.
    std::vector<size_t> placed;
    std::vector<QRectF> twips;
    std::vector<QSize> needs;
    std::vector<QSizePolicy> policies;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!e.item || e.item->isEmpty())
            continue;
        placed.push_back(i);
        twips.push_back(e.twips);
        needs.push_back(needOf(e.item));
        policies.push_back(e.item->widget() ? e.item->widget()->sizePolicy() : QSizePolicy());
    }
    // A form may let a control run past its edge, where nothing of it shows: it ends where the margin
    // after the controls begins, as wide as the one before them.
    if (m_twipsSize && !twips.empty()) {
        QRectF all = twips.front();
        for (const QRectF& r : twips)
            all |= r;
        const double width = m_twipsSize->width(), height = m_twipsSize->height();
        for (QRectF& r : twips) {
            if (width > 0 && r.right() > width)
                r.setRight(std::max(r.left(), width - std::max(0.0, all.left())));
            if (height > 0 && r.bottom() > height)
                r.setBottom(std::max(r.top(), height - std::max(0.0, all.top())));
        }
    }
    separate(twips);
    // Marks are drawn over whatever they cross and take part in no cutting.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].item) {
            placed.push_back(i);
            twips.push_back(m_entries[i].twips);
            needs.push_back(QSize());
            policies.push_back(QSizePolicy());
        }
    }
    const auto extentOf = [this](double (QSizeF::*side)() const) -> std::optional<double> {
        if (!m_twipsSize || (*m_twipsSize.*side)() <= 0)
            return std::nullopt;
        return (*m_twipsSize.*side)();
    };

    std::vector<Span> across;
    for (size_t k = 0; k < placed.size(); ++k)
        across.push_back({twips[k].left(), twips[k].right(),
                          std::max(twipsToPixels(twips[k].width()), needs[k].width()),
                          bool(policies[k].expandingDirections() & Qt::Horizontal)});
    const Axis x = solveAxis(across, extentOf(&QSizeF::width), available.width(), margins.left(), margins.right());

    // Heights once the widths are known, for texts that wrap.
    std::vector<Span> down;
    for (size_t k = 0; k < placed.size(); ++k) {
        QLayoutItem* item = m_entries[placed[k]].item;
        int need = needs[k].height();
        if (item && item->hasHeightForWidth())
            need = std::max(need, item->heightForWidth(x.spans[k].second - x.spans[k].first));
        down.push_back({twips[k].top(), twips[k].bottom(), std::max(twipsToPixels(twips[k].height()), need),
                        bool(policies[k].expandingDirections() & Qt::Vertical)});
    }
    const Axis y = solveAxis(down, extentOf(&QSizeF::height), available.height(), margins.top(), margins.bottom());

    Solution s;
    s.rects.resize(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QRectF& t = m_entries[i].twips;
        s.rects[i] = twipsToPixels(t.x(), t.y(), t.width(), t.height());
    }
    for (size_t k = 0; k < placed.size(); ++k) {
        const auto [left, right] = x.spans[k];
        const auto [top, bottom] = y.spans[k];
        s.rects[placed[k]] = QRect(left, top, right - left, bottom - top);
    }
    s.size = QSize(x.extent, y.extent);
    return s;
}

const TwipsLayout::Solution& TwipsLayout::solved() const
{
    if (!m_solution)
        m_solution = solve(QSize());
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
    const Solution s = solve(parentWidget() ? parentWidget()->size() : rect.size());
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
