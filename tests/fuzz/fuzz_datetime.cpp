// Feeds arbitrary patterns and moments to the time/date formatter: the first eight bytes pick the
// moment, the rest is the pattern as UTF-8.
#include "scene/DateTimeFormat.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const zem::DateTimeLocale locale =
        zem::DateTimeLocale::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    qint64 seconds = 0;
    if (size >= sizeof seconds) {
        std::memcpy(&seconds, data, sizeof seconds);
        data += sizeof seconds;
        size -= sizeof seconds;
    }
    // Years 1 to 9999, the range a clock label can meet.
    constexpr qint64 kFirst = -62135596800;
    constexpr qint64 kSpan = 315537897600;
    const qint64 offset = seconds % kSpan;
    const QDateTime moment =
        QDateTime::fromSecsSinceEpoch(kFirst + (offset < 0 ? offset + kSpan : offset), QTimeZone::utc());
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    zem::FormatDateTime(moment, pattern, locale);
    return 0;
}
