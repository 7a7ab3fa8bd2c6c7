#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zem {

// A program's desktop entry (a .desktop file), read with GIO, which knows the key-file rules,
// localised names and TryExec: what a launcher for it needs.
class DesktopEntry {
public:
    // nullopt with *error (a sentence naming the file) when the file cannot be read, is not an
    // application entry GIO accepts, or has no command that can be started.
    static std::optional<DesktopEntry> read(const QString& path, QString* error);

    // An Exec value (as the key file gives it, its escapes already undone) split into the program
    // and its arguments with the entry's quoting rules, its field codes removed: a launch opens no
    // files or URLs, so %f %F %u %U go, as do %i %c %k and the deprecated %d %D %n %N %v %m; %%
    // is a percent sign. nullopt with *error when a quote is not closed or no program is left.
    static std::optional<QStringList> execArguments(const QString& exec, QString* error);

    QString name() const { return m_name; }
    // Icon theme names to try in order, or an absolute picture file; either may be empty.
    QStringList iconNames() const { return m_iconNames; }
    QString iconFile() const { return m_iconFile; }
    QStringList command() const { return m_command; }
    bool terminal() const { return m_terminal; }

    // What an item's launch fields hold for it: the program, and its arguments quoted as the
    // runtime splits them. An entry run in a terminal goes through x-terminal-emulator -e.
    QString launchPath() const;
    QString launchParameters() const;

    static constexpr const char* kTerminalProgram = "x-terminal-emulator";

private:
    QString m_name;
    QStringList m_iconNames;
    QString m_iconFile;
    QStringList m_command;
    bool m_terminal = false;
};

} // namespace zem
