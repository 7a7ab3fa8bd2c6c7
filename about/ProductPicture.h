#pragma once

#include "about/AboutVariant.h"

#include <QPixmap>
#include <QSize>

namespace zem {

// The product picture of the about box, drawn here rather than shipped: a little picture board with
// items on it; the editor's shows one item selected for editing.
QPixmap productPicture(AboutVariant::Product product, const QSize& size, qreal devicePixelRatio = 1.0);

} // namespace zem
