#pragma once

#include <QString>

namespace zem {

// Which Qt platform plugin the programs start on. Wayland lets no client place its own top-level
// windows, so the positions stored in scene files would be ignored there; XWayland honours them.
class QpaChoice {
public:
    enum class Outcome {
        Keep,        // nothing to change: an X11 session, or the user chose a platform that is not Wayland
        UseXcb,      // a Wayland session that also offers XWayland: run on X11
        WaylandOnly, // the program will run on Wayland: window positions cannot be honoured
    };

    // The variables the choice depends on, as they stand ("" when unset).
    struct Environment {
        QString sessionType;    // XDG_SESSION_TYPE
        QString waylandDisplay; // WAYLAND_DISPLAY
        QString display;        // DISPLAY
        QString qpaPlatform;    // QT_QPA_PLATFORM

        static Environment current();
    };

    static Outcome decide(const Environment& env);

    // The one line said on stderr for WaylandOnly.
    static QString waylandNotice(const QString& program);

    // Must run before QApplication exists: sets QT_QPA_PLATFORM=xcb for UseXcb, says the notice for
    // WaylandOnly.
    static Outcome applyToProcess(const QString& program);

    // After QApplication exists: takes our own QT_QPA_PLATFORM out again, so that programs started
    // from here see the user's environment and pick their own platform.
    static void restoreForChildren(Outcome applied);
};

} // namespace zem
