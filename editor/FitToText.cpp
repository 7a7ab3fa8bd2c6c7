/*
 * Measures how big a label must be for its text, and finds the widest text a changing caption can
 * take. The two widest-caption functions return a string rather than a size, captionSize turns a
 * string into pixels, and fittedTwipsRect turns pixels into a label's rectangle. An empty size
 * passes through this chain as "nothing to fit".
 */
#include "editor/FitToText.h"

#include "platform/graphics/Twips.h"
#include "platform/system/SystemSampler.h"
#include "platform/system/SystemText.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QStaticText>
#include <QTextOption>

#include <cmath>

using namespace Qt::StringLiterals;

namespace zem {

QSize captionSize(const QString& text, const QFont& font)
{
    // The default QSize is invalid and counts as empty, so fittedTwipsRect answers nullopt for it.
    if (text.isEmpty())
        return {};
    // The canvas's own layout, unbounded: its natural width is the narrowest box that does not wrap.
    QStaticText layout;
    // Without this, QStaticText would guess the format, and a caption that looks like markup would
    // be measured as rich text.
    layout.setTextFormat(Qt::PlainText);
    layout.setTextOption(QTextOption(Qt::AlignLeft | Qt::AlignTop));
    layout.setText(text);
    layout.prepare(QTransform(), font);
    const QSizeF natural = layout.size();
    // An italic's last letter may lean past its advance; the box reaches that far too.
    const QFontMetricsF metrics(font);
    // Negative when the ink ends before the advance, which the max below turns into 0. Ink to 52.4
    // with an advance and natural width of 50 adds 2.4, and the width rounds up to 53; rounding
    // down could make the text wrap.
    const double overhang = metrics.tightBoundingRect(text).right() - metrics.horizontalAdvance(text);
    return QSize(int(std::ceil(natural.width() + std::max(0.0, overhang))), int(std::ceil(natural.height())));
}

QString widestTimeDateCaption(const QString& pattern, const DateTimeLocale& locale, const QFont& font, int year)
{
    const QFontMetricsF metrics(font);
    QString widest;
    double widestWidth = -1;
    // Remembers the widest caption over all the searches, and returns the width so that each
    // search can also track its own best. Starting from -1 lets even a caption of zero width be
    // recorded.
    const auto measure = [&](const QDateTime& moment) {
        const QString caption = FormatDateTime(moment, pattern, locale);
        const double width = metrics.horizontalAdvance(caption);
        if (width > widestWidth) {
            widestWidth = width;
            widest = caption;
        }
        return width;
    };
    // The date and the time parts of a caption are apart: each is found on its own, then both together.
    // UTC keeps every hour of every day (no daylight-saving gap).
    const QDate firstDay(year, 1, 1);
    // Searching in stages needs 1440 minutes, 60 seconds and about 3650 days, added rather than
    // multiplied. On equal widths the first one stays, so a pattern without a time part keeps
    // midnight.
    QTime bestTime(0, 0, 0);
    double best = -1;
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const QTime time(hour, minute, 0);
            if (const double width = measure(QDateTime(firstDay, time, Qt::UTC)); width > best) {
                best = width;
                bestTime = time;
            }
        }
    }
    const QTime withoutSeconds = bestTime;
    best = -1;
    for (int second = 0; second < 60; ++second) {
        const QTime time(withoutSeconds.hour(), withoutSeconds.minute(), second);
        if (const double width = measure(QDateTime(firstDay, time, Qt::UTC)); width > best) {
            best = width;
            bestTime = time;
        }
    }
    // The end is exclusive: for 2024 the days run from 1 January 2024 to 31 December 2033.
    const QDate lastDay = firstDay.addYears(10);
    QDate bestDay = firstDay;
    best = -1;
    for (QDate day = firstDay; day < lastDay; day = day.addDays(1)) {
        if (const double width = measure(QDateTime(day, bestTime, Qt::UTC)); width > best) {
            best = width;
            bestDay = day;
        }
    }
    measure(QDateTime(bestDay, bestTime, Qt::UTC));
    return widest;
}

QString widestSystemInfoCaption(const QString& pattern, SystemSampler& sampler, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const SystemPattern parsed = parseSystemPattern(pattern);
    SystemNeeds needs;
    // The sampler is asked only for what this pattern needs.
    needs.add(parsed);
    return widestSystemText(parsed, sampler.sample(needs), QLocale::system(),
                            [&](const QString& text) { return metrics.horizontalAdvance(text); });
}

std::optional<QRectF> fittedTwipsRect(const QRectF& twips, const QSize& pixels)
{
    // True when either side is zero or less, so a label never collapses to nothing.
    if (pixels.isEmpty())
        return std::nullopt;
    return QRectF(twips.topLeft(), QSizeF(pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height())));
}

} // namespace zem
