#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zem {

// The program's arguments, taken from argv before QApplication removes its own options, each keeping
// the bytes of a name that is not UTF-8 (scene/NativePath.h).
QStringList argumentsFromArgv(int argc, char** argv);

// The command line as one text, as both programs read it: the arguments after the program's name,
// joined by single spaces (quotes are gone already; a path with spaces comes back whole).
QString commandLineText(const QStringList& arguments);

// The option another program passes a scene editor with a path that must arrive byte for byte:
// "--exact-path PATH", alone on the command line, where a plain tail would be trimmed.
inline constexpr char kExactPathOption[] = "--exact-path";
// The path of "PROGRAM --exact-path PATH", as it is; nullopt for any other command line.
std::optional<QString> exactPathArgument(const QStringList& arguments);

// Text without its leading and trailing spaces. Only spaces: tabs and line breaks stay, as in the
// stored values' own rule.
QString trimSpaces(const QString& text);

} // namespace zem
