#pragma once

#include <QString>

namespace zem {

// The runtime's append-only error log "Errlog". Each entry is one line: the local date and time in
// the general date-and-time form, ": ", the subject, the path, "not found...", CR LF. The file is
// opened, appended and closed for every entry. It lives in the program's folder; when that cannot
// be written, in $XDG_STATE_HOME/ZEMDSK/ (default ~/.local/state/ZEMDSK/). A log that cannot be
// written anywhere is silently skipped.
class ErrorLog {
public:
    static void append(const QString& subject, const QString& path);

    // Where the next entry goes, and the two candidates.
    static QString currentPath();
    static QString programFolderPath();
    static QString stateFolderPath();

    // For tests: use this folder instead of the program's.
    static void setProgramFolderForTests(const QString& folder);
};

} // namespace zem
