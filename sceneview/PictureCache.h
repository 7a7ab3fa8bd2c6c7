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
// reload decodes only what changed. Keyed as one build shares its pictures: a file by its path,
// reused while the file keeps its identity, size and times; a block of bytes by the bytes. A build
// runs from beginBuild to endBuild, and endBuild lets go of every picture that build did not use.
class PictureCache {
public:
    // What a file was when it was looked up: the picture kept with it holds while it stays so.
    using Stamp = FileStamp;

    void beginBuild();
    void endBuild();

    // The picture kept for source, if it still holds; *stamp gets what to hand to keep() otherwise.
    std::optional<CanvasPicture> find(const PictureSource& source, Stamp* stamp);
    // Keeps a loaded picture for the next build. A file that could not be stamped is not kept.
    void keep(const PictureSource& source, const Stamp& stamp, const CanvasPicture& picture);

    int size() const { return int(m_files.size()) + int(m_bytes.size()); }

private:
    struct Entry {
        Stamp stamp;
        CanvasPicture picture;
        quint64 build = 0;
    };
    std::unordered_map<QString, Entry> m_files;
    QHash<QByteArray, Entry> m_bytes;
    quint64 m_build = 0;
};

} // namespace zem
