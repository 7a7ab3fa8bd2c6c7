#pragma once

#include <QString>

namespace zem {

// "--help" and "--version". The programs take their whole command-line tail as a scene path, so
// these count only when they are that entire tail; anything else stays a path.
class InfoOptions {
public:
    enum class Option { None, Help, Version };

    // The tail as the program uses it: the runtime passes it untouched, the editor trimmed.
    static Option recognise(const QString& tail);

    // Writes the help or version text to stdout when the tail asks for it, and says whether it did;
    // the caller then ends with exit code 0 before any window exists.
    static bool handle(const QString& tail, const QString& versionText, const QString& helpText);
};

} // namespace zem
