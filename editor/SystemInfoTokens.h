#pragma once

#include <QStringList>

namespace zem {

// The tokens the item dialog's System Info list offers, in list order: each as it is inserted into the
// pattern, a default argument written out where the token takes one.
const QStringList& systemInfoTokens();

// A list entry: what the token shows now, two spaces, then the token in parentheses, as the
// time/date list shows its patterns.
QString systemInfoEntry(const QString& example, const QString& token);

} // namespace zem
