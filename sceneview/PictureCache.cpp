#include "sceneview/PictureCache.h"

namespace zem {

void PictureCache::beginBuild()
{
    ++m_build;
}

void PictureCache::endBuild()
{
    std::erase_if(m_files, [this](const auto& file) { return file.second.build != m_build; });
    m_bytes.removeIf([this](const QHash<QByteArray, Entry>::iterator& entry) { return entry->build != m_build; });
}

std::optional<CanvasPicture> PictureCache::find(const PictureSource& source, Stamp* stamp)
{
    Entry* entry = nullptr;
    *stamp = {};
    if (source.isFile) {
        *stamp = fileStamp(source.path);
        const auto found = m_files.find(source.path);
        if (found != m_files.end() && stamp->exists && found->second.stamp == *stamp)
            entry = &found->second;
    } else {
        stamp->exists = true; // the same bytes are the same picture

        const auto found = m_bytes.find(source.bytes);
        if (found != m_bytes.end())
            entry = &*found;
    }
    if (!entry)
        return std::nullopt;
    entry->build = m_build;
    return entry->picture;
}

void PictureCache::keep(const PictureSource& source, const Stamp& stamp, const CanvasPicture& picture)
{
    if (!stamp.exists || picture.isNull())
        return;
    const Entry entry{stamp, picture, m_build};
    if (source.isFile)
        m_files.insert_or_assign(source.path, entry);
    else
        m_bytes.insert(source.bytes, entry);
}

} // namespace zem
