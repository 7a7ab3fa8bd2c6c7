#pragma once

#include "scene/DateTimeFormat.h"

#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>

namespace zem {

class SystemSampler;

// The size in pixels a label needs to show text whole on one line, laid out as the canvas lays captions
// out (a line break in the text does not break its line there either). Empty text needs nothing.
QSize captionSize(const QString& text, const QFont& font);

// The widest caption a time/date pattern gives in font over the year and the nine after it: every
// month and day name, every hour of the 12- and 24-hour clock with its designator, the widest minutes,
// seconds and days, and the year's digits.
QString widestTimeDateCaption(const QString& pattern, const DateTimeLocale& locale, const QFont& font, int year);

// The widest text a System Info pattern makes in font: every share at 100 %, every size and rate in
// the largest unit it reaches, with the values the sampler reads now.
QString widestSystemInfoCaption(const QString& pattern, SystemSampler& sampler, const QFont& font);

// A label's rectangle in twips sized to pixels, its top-left kept; nullopt for an empty size.
std::optional<QRectF> fittedTwipsRect(const QRectF& twips, const QSize& pixels);

} // namespace zem
