#pragma once

#include "scene/Result.h"
#include "scene/ScenePath.h"
#include "sceneview/FileStamp.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace zem {

class SceneEditLock;
class SceneStore;

// One change of the scene file: what it does to a file that holds the scene (the scene's own, or its
// recovery copy), and the words a message names it by ("The change", "The layout").
struct FileChange {
    QString name;
    std::function<Result<void>(SceneStore&)> apply;
    // The layout written as the editor closes: its messages say so.
    bool closing = false;
};

// The scene file under the editor's model, and the one way every change reaches it. A change the file
// refuses (a value it cannot hold) is a failure and changes nothing. A change the file cannot take
// (deleted or moved while it was being edited, a full disk, a file or folder that became read-only,
// another program's lock, a file another program changed or damaged) is kept: the whole scene as it
// now stands goes to a recovery copy (SceneRecovery), this change and every later one go there too,
// and the message for the user, naming the cause and the copy, goes to the failure handler. Where no
// copy can be made either, the changes wait, and each later change and the layout on close try again.
class DocumentFile {
public:
    using Notify = std::function<void(const QString& message)>;

    // Opens the file for editing. The lock, when given, also tells whether the path still names the
    // file that was opened.
    static Result<std::unique_ptr<DocumentFile>> open(const ScenePath& path, const SceneEditLock* lock = nullptr);
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    void setFailureHandler(Notify notify) { m_notify = std::move(notify); }

    // The file being edited, and the one that holds the scene as it stands now: the same, or the
    // recovery copy once the file stopped taking changes.
    const ScenePath& path() const;
    const ScenePath& currentPath() const;
    int formatVersion() const;
    // For reading the scene as it stands. Changes go through write().
    SceneStore& reader();

    // Success when the change is in a file, or kept on the way to one; a failure when it was refused.
    Result<void> write(const FileChange& change);

    // Whether a change could not be written into the scene file itself.
    bool lost() const { return m_lost; }
    // Whether the path no longer names the file that was opened: deleted, moved or replaced.
    bool pathLost() const;
    // The scene as it stands, to a new file at target (a file there is replaced), which is then the
    // file being edited.
    Result<void> saveAs(const ScenePath& target);

private:
    DocumentFile(std::unique_ptr<SceneStore> store, const SceneEditLock* lock);

    // The cause the file itself shows: gone, replaced or changed by another program since the last
    // write; else the one the failure gives.
    FailureCause causeOf(const Failure& failure) const;
    // The recovery copy with every waiting change; the message to show.
    QString recover(const FileChange& change, const Failure& failure);
    Result<void> replayPending(SceneStore& copy);
    void takeStamp();

    std::unique_ptr<SceneStore> m_store;
    const SceneEditLock* m_lock;
    std::unique_ptr<SceneEditLock> m_ownLock; // after Save As
    std::unique_ptr<SceneStore> m_recovery;
    // Changes that are in no file yet: the copy could not be made.
    std::vector<FileChange> m_pending;
    FileStamp m_stamp; // the file as the last write left it
    bool m_lost = false;
    bool m_toldNoCopy = false;
    Notify m_notify;
};

} // namespace zem
