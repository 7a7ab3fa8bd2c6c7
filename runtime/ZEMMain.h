#pragma once

#include <QString>
#include <QStringList>

#include <future>

class QWidget;

namespace zem {

class RuntimeContext;
class ZEMScene;

// The runtime's start-up module: which scene file to show first, the stored default scene, and the
// one way in which scene windows come into being. One per program, owned by its RuntimeContext
// (context.zemMain()); what needs no state is static.
class ZEMMain {
public:
    explicit ZEMMain(RuntimeContext& context);
    // Waits for the font worker.
    ~ZEMMain();
    ZEMMain(const ZEMMain&) = delete;
    ZEMMain& operator=(const ZEMMain&) = delete;

    static QString applicationTitle();   // the title of message boxes that have none of their own
    static QString applicationVersion(); // the runtime's own three-part version

    // Display title, version, and ending the program when its last window closes.
    static void setUpApplication();

    // The scene path is the whole tail of the command line: the arguments after the program name
    // joined with single spaces, neither trimmed nor unquoted.
    static QString commandLineFromArguments(const QStringList& arguments);
    // argv as the program was given it, each argument decoded so that it keeps its bytes (NativePath.h).
    // Taken before QApplication exists: it removes its own options from argv.
    static QStringList argumentsFromArgv(int argc, char** argv);
    void setCommandLine(const QString& commandLine);
    QString commandLine() const { return m_commandLine; }

    // Where the default scene is kept in the per-user settings store.
    static QString settingsApplication(); // "ZEMDSK"
    static QString settingsSection();     // "Defaults"
    static QString settingsKey();         // "DefaultScene"

    // The default scene as it stands, untrimmed: the user's own when it is not blank, else the one
    // set for every user (the system-wide settings); empty when neither is set.
    static QString currentDefaultScene();

    // The stored default scene exactly as read (untrimmed); set by GetDefaultScene.
    QString DefaultScenePath;

    // Opens the first scene window: from the command line, else the stored default, else it asks for
    // a default and tries again. Returns once a window is open or the program has been ended.
    void StartDesktop();
    // True when no usable default is stored; otherwise false with DefaultScenePath set.
    bool GetDefaultScene();
    // Shows frmDefault modally.
    void AskDefaultScene();
    // A new window showing the file, or nullptr: a missing file ends the program after a message, and
    // a file that is not a usable scene leaves no window.
    ZEMScene* OpenSceneWindow(const QString& path);

    // Loads the font list on a worker thread while the first scene with texts is built, so that its
    // first text does not wait for it. Only a program that allowed it starts it (tests never do). The
    // worker is waited for when the desktop ends and when this object goes, which must be while Qt
    // still stands.
    void allowFontSetUp();
    void startFontSetUp();
    void waitForFontSetUp();

    // Ends the runtime. Under a test's end-program handler this returns, and desktopEnded() tells the
    // callers that they must stop.
    void endDesktop(int exitCode);
    bool desktopEnded() const { return m_ended; }

    // Whether a window of the program other than `except` is open: a scene window, frmDefault or the
    // about box. Message boxes and menus do not count.
    static bool otherWindowOpen(const QWidget* except);

private:
    RuntimeContext& m_context;
    QString m_commandLine;
    bool m_ended = false;
    bool m_fontSetUpAllowed = false;
    std::future<void> m_fontSetUp;
};

} // namespace zem
