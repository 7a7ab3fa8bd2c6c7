#pragma once

#include "platform/graphics/PictureLoader.h"
#include "sceneview/CanvasPicture.h"
#include "sceneview/FileStamp.h"

#include <QHash>
#include <QString>

#include <optional>
#include <unordered_map>

namespace zem {

// The decoded pictures a scene window keeps from one build of its scene to the next, so that a
// reload decodes only what changed. Keyed as one build shares its pictures: a file by its path, a
// block of bytes by the bytes. A file's picture holds while the file has not changed since the
// build that decoded it began (no change time after it), and from then on while the file keeps the
// identity, size and times it had then; nothing is read of a file while the first build decodes
// it. A build runs from beginBuild to endBuild, and endBuild lets go of every picture that build
// did not use.
class PictureCache {
public:
    void beginBuild();
    void endBuild();

    // The picture kept for source, if it still holds.
    std::optional<CanvasPicture> find(const PictureSource& source);
    // Keeps a loaded picture, decoded in this build, for the next build.
    void keep(const PictureSource& source, const CanvasPicture& picture);

    int size() const { return int(m_files.size()) + int(m_bytes.size()); }

private:
    struct Entry {
        CanvasPicture picture;
        quint64 build = 0;
        qint64 decodedSince = 0; // when the build that decoded it began, in nanoseconds
        FileStamp stamp;         // what the file was when the picture was first found to hold
    };

    std::unordered_map<QString, Entry> m_files;
    QHash<QByteArray, Entry> m_bytes;
    quint64 m_build = 0;
    qint64 m_buildStart = 0;
};

} // namespace zem
