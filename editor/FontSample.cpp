/*
 * Paints a label's text in a font shrunk to fit its box, leaving font() itself unchanged. The size
 * is worked out anew at each paint, so nothing has to be refreshed after a resize.
 */
#include "editor/FontSample.h"

#include <QPainter>

namespace zem {

FontSample::FontSample(QWidget* box) : QLabel(box)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // An ignored width keeps a long face name from widening the dialog.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QFont FontSample::drawnFont() const
{
    QFont drawn = font();
    const QRect room = contentsRect();
    if (text().isEmpty() || room.isEmpty())
        return drawn;
    // Hinting keeps text from scaling exactly with its size: shrink until it fits.
    for (int step = 0; step < 64; ++step) {
        const QFontMetricsF fm(drawn);
        const double height = fm.height();
        const double width = fm.horizontalAdvance(text());
        if (height <= room.height() && width <= room.width())
            break;
        const double scale = std::min(room.height() / height, room.width() / width) * 0.98;
        // pointSizeF is -1 for a font set in pixels; 0.75 is 72 / 96, points per pixel at 96 dpi.
        const double size = drawn.pointSizeF() > 0 ? drawn.pointSizeF() : drawn.pixelSize() * 0.75;
        if (size <= 1)
            break;
        // Text 40 high in a room of 20 gives 0.5 * 0.98 = 0.49. The 0.95 cap makes each step
        // shrink noticeably.
        drawn.setPointSizeF(std::max(1.0, size * std::min(scale, 0.95)));
    }
    return drawn;
}

QSize FontSample::sizeHint() const
{
    // The box's height comes from the dialog's font, whatever font the sample shows.
    const QFontMetrics fm(parentWidget() ? parentWidget()->font() : QFont());
    return QSize(fm.averageCharWidth() * 4, fm.height());
}

QSize FontSample::minimumSizeHint() const
{
    return sizeHint();
}

void FontSample::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(drawnFont());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()), text());
}

} // namespace zem
