#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zem {

class ZEMScene;

// The runtime's start-up module: which scene file to show first, the stored default scene, and the
// one way in which scene windows come into being.
namespace ZEMMain {

QString applicationTitle();   // the title of message boxes that have none of their own
QString applicationVersion(); // the runtime's own three-part version

// Display title, version, and ending the program when its last window closes.
void setUpApplication();

// The scene path is the whole tail of the command line: the arguments after the program name joined
// with single spaces, neither trimmed nor unquoted.
QString commandLineFromArguments(const QStringList& arguments);
void setCommandLine(const QString& commandLine);
QString commandLine();

// Where the default scene is kept in the per-user settings store.
QString settingsApplication(); // "ZEMDSK"
QString settingsSection();     // "Defaults"
QString settingsKey();         // "DefaultScene"

// The stored default scene exactly as read (untrimmed); set by GetDefaultScene.
extern QString DefaultScenePath;

// Opens the first scene window: from the command line, else the stored default, else it asks for a
// default and tries again. Returns once a window is open or the program has been ended.
void StartDesktop();
// True when no usable default is stored; otherwise false with DefaultScenePath set.
bool GetDefaultScene();
// Shows frmDefault modally.
void AskDefaultScene();
// A new window showing the file, or nullptr: a missing file ends the program after a message, and a
// file that is not a usable scene leaves no window.
ZEMScene* OpenSceneWindow(const QString& path);

// Loads the font list on a worker thread while the first scene with texts is built, so that its
// first text does not wait for it. Only a program that allowed it starts it (tests never do), and it
// must not end before waitForFontSetUp() has returned, or the worker would run while the program's
// statics are torn down.
void allowFontSetUp();
void startFontSetUp();
void waitForFontSetUp();

// Ends the runtime. Under a test's end-program handler this returns, and desktopEnded() tells the
// callers that they must stop.
void endDesktop(int exitCode);
bool desktopEnded();

// Whether a window of the program other than `except` is open: a scene window, frmDefault or the
// about box. Message boxes and menus do not count.
bool otherWindowOpen(const QWidget* except);

void resetForTests();

} // namespace ZEMMain
} // namespace zem
