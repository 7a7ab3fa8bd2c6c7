#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace zem {

// What starting a target comes down to. Never a shell: arguments go to the program as they are.
struct LaunchPlan {
    enum class Kind {
        Nothing,       // blank path
        OpenUrl,       // a URL with a scheme of two or more letters: the user's default handler
        StartProgram,  // an executable file, or a bare name found on PATH
        OpenDocument,  // a folder or any other existing file: its default application
        NotFound,      // nothing of that name; program holds the name looked for
        NotExecutable, // a program file (a binary or a "#!" script) without the executable bit; program holds it
    };
    Kind kind = Kind::Nothing;
    QUrl url;                 // OpenUrl and OpenDocument (a file: URL made with QUrl::fromLocalFile)
    QString program;          // StartProgram: absolute path
    QString document;         // OpenDocument: absolute path (url alone would lose bytes that are not UTF-8)
    QStringList arguments;    // StartProgram: the parameters split as a shell would, not interpreted
    QString workingDirectory; // StartProgram: the program's own folder; the current one for a name found on PATH
    int showCommand = 1;      // handed on unchanged
    bool operator==(const LaunchPlan&) const = default;
};

// Decides what path/params/showCommand mean, without starting anything. The path is taken untrimmed: a
// file of that exact name wins; otherwise blanks around it are ignored. Relative paths are relative to
// the current folder; a bare name (no "/") that names no file there is looked up on PATH. Paths keep
// the bytes of their names (NativePath.h).
// Only an executable file that is a binary or a "#!" script is a program; such a file without the
// executable bit is NotExecutable; any other file is a document.
LaunchPlan planLaunch(const QString& path, const QString& parameters, int showCommand);

// Why a plan cannot be started at all (NotFound, NotExecutable), as a phrase for a message; empty for
// every other plan.
QString planRefusal(const LaunchPlan& plan);

// A command line as typed into the Run dialog: the whole text when it names a URL or an existing file
// or folder; otherwise its first word (split as a shell would) is the program, the rest its arguments.
LaunchPlan planCommandLine(const QString& commandLine, int showCommand = 1);

// Splits parameters into arguments as QProcess::splitCommand does (blanks separate them outside
// double quotes; three quotes stand for one), except that an argument written in quotes stays when
// it is empty, as a shell keeps "".
QStringList splitCommandArguments(const QString& command);

// Quotes one argument so that splitCommandArguments gives it back unchanged.
QString quoteCommandArgument(const QString& argument);

} // namespace zem
