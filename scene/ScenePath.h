#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace zem {

// A scene file's path, made once where a path enters a program (its command line, a file dialog, a
// drop, another program handing one over) and passed down as it is: absolute, cleaned of "." and
// "..", and with the bytes the system knows it by. Paths are QStrings decoded with decodeNativePath, so
// a name that is not UTF-8 keeps its bytes. Empty when the text given was empty or held a NUL
// character, which the system's C APIs would silently cut short.
class ScenePath {
public:
    ScenePath() = default;
    // A path as the user gave it, relative to the working folder or absolute.
    explicit ScenePath(const QString& path);
    // A name's bytes as the system gave them (argv, a file manager's URL).
    static ScenePath fromNative(const QByteArray& native);

    bool isEmpty() const { return m_text.isEmpty(); }
    // Empty although a name was given: one holding a NUL character.
    bool isUnusable() const { return m_unusable; }
    // The absolute path, for messages and for Qt.
    const QString& text() const { return m_text; }
    // The same as the system takes it: for open(2), SQLite and the like.
    const QByteArray& native() const { return m_native; }
    // In double quotes, as every message shows a path.
    QString quoted() const;
    // The folder holding the file ("/" for a file in the root) and the file's own name.
    QString folder() const;
    QString fileName() const;

    bool operator==(const ScenePath& other) const { return m_text == other.m_text; }

private:
    QString m_text;
    QByteArray m_native;
    bool m_unusable = false;
};

} // namespace zem

Q_DECLARE_METATYPE(zem::ScenePath)
