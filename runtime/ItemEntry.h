#pragma once

#include <QString>
#include <QtGlobal>

namespace zem {

// What a scene window keeps of one Items row after building it: enough to act, highlight and
// refresh without reading the file again.
struct ItemEntry {
    QString tooltip;
    qint16 type = 0;
    qint16 action = 0;
    QString text;      // a label's text, or a time/date pattern
    QString textColor; // colour texts stay text and are converted each time they are applied
    QString hoverColor;
    QString launchPath;
    QString launchParams;
    qint16 launchStyle = 0;
    QString password;     // read but never used
    int elementIndex = 0; // index in the item's element array; 0 when the type makes no element. Not
                          // 16-bit: a scene may hold more than 32767 items of one kind
};

} // namespace zem
