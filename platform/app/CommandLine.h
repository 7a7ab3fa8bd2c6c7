#pragma once

#include <QString>
#include <QStringList>

namespace zem {

// The program's arguments, taken from argv before QApplication removes its own options, each keeping
// the bytes of a name that is not UTF-8 (scene/NativePath.h).
QStringList argumentsFromArgv(int argc, char** argv);

// The command line as one text, as both programs read it: the arguments after the program's name,
// joined by single spaces (quotes are gone already; a path with spaces comes back whole).
QString commandLineText(const QStringList& arguments);

// Text without its leading and trailing spaces. Only spaces: tabs and line breaks stay, as in the
// stored values' own rule.
QString trimSpaces(const QString& text);

} // namespace zem
