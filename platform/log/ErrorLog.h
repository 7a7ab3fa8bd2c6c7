#pragma once

#include <QString>

namespace zem {

// The runtime's append-only error log "Errlog". Each entry is one line: the local date and time in
// the general date-and-time form, ": ", the subject, the path, "not found...", CR LF. The file is
// opened, appended and closed for every entry (created when missing, in UTF-8). It lives in the
// program's folder; when that cannot be written (or its Errlog is no regular file), in
// $XDG_STATE_HOME/ZEMDSK/ (default ~/.local/state/ZEMDSK/; a relative XDG_STATE_HOME is ignored;
// missing folders are made with mode 0700). A log that cannot be written anywhere is skipped, and said
// once per run on stderr; append never blocks and never throws.
class ErrorLog {
public:
    static void append(const QString& subject, const QString& path);

    // Where the next entry goes, and the two candidates.
    static QString currentPath();
    static QString programFolderPath();
    static QString stateFolderPath();

    // For tests: use this folder instead of the program's; an empty one restores the program's.
    static void setProgramFolderForTests(const QString& folder);
};

} // namespace zem
