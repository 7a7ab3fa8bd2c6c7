#include "runtime/IconPointer.h"

#include <QBitmap>
#include <QPainter>

namespace zem {

QCursor iconPointer()
{
    // 1-bit cursor: a set bitmap bit is black, a clear one white, where the mask is set. Black lines on
    // a white square stay visible on light and dark backgrounds alike.
    constexpr int size = 16;
    QBitmap bits(size, size);
    QBitmap mask(size, size);
    bits.fill(Qt::color0);
    mask.fill(Qt::color0);
    {
        QPainter m(&mask);
        m.setPen(Qt::color1);
        m.setBrush(Qt::color1);
        m.drawRect(1, 1, 13, 13);
    }
    {
        QPainter b(&bits);
        b.setPen(Qt::color1);
        b.drawRect(1, 1, 13, 13); // outer square
        b.drawRect(5, 5, 5, 5);   // inner square
    }
    return QCursor(bits, mask, 8, 8);
}

} // namespace zem
