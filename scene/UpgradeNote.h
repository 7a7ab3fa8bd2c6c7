#pragma once

#include "scene/ScenePath.h"

#include <QString>

#include <memory>

namespace zem {

// A note beside a scene file, "<scene>-upgrading", that stays there for as long as an upgrade to
// the current format is under way and holds the name of the program doing it. A journal left by a
// program that was stopped cannot tell who wrote it; with the note, the message can name the upgrade
// instead of the editor's save. The program holds an flock on the note, so a note nobody holds is
// one a stopped upgrade left behind.
class UpgradeNote {
public:
    // Writes the note for this program; nullptr when it cannot be written, which the upgrade goes
    // without.
    static std::unique_ptr<UpgradeNote> write(const ScenePath& scene, const QString& program);
    // Removes a note that no running upgrade holds. Called once the file has been opened for writing,
    // which undoes what a stopped upgrade left half-done.
    static void removeStale(const ScenePath& scene);
    // The program named by a note left beside the file (held or not); empty when there is none.
    static QString program(const ScenePath& scene);

    ~UpgradeNote(); // removes the note
    UpgradeNote(const UpgradeNote&) = delete;
    UpgradeNote& operator=(const UpgradeNote&) = delete;

private:
    UpgradeNote(QByteArray native, int fd);

    QByteArray m_native;
    int m_fd;
};

} // namespace zem
