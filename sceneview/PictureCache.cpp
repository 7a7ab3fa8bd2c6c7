#include "sceneview/PictureCache.h"

#include <QDateTime>

namespace zem {

namespace {
// File times come from a clock that may lag the precise one by a timer tick: a change made just
// after a build began may carry a time a little before it.
constexpr qint64 kClockSlackNs = 50'000'000;

qint64 nowNs()
{
    return QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1'000'000;
}
} // namespace

void PictureCache::beginBuild()
{
    ++m_build;
    m_buildStart = nowNs();
}

void PictureCache::endBuild()
{
    std::erase_if(m_files, [this](const auto& file) { return file.second.build != m_build; });
    m_bytes.removeIf([this](const QHash<QByteArray, Entry>::iterator& entry) { return entry->build != m_build; });
}

std::optional<CanvasPicture> PictureCache::find(const PictureSource& source)
{
    Entry* entry = nullptr;
    if (source.isFile) {
        const auto found = m_files.find(source.path);
        if (found == m_files.end())
            return std::nullopt;
        const FileStamp now = fileStamp(source.path);
        Entry& file = found->second;
        const bool holds =
            file.stamp.exists ? file.stamp == now : now.exists && now.changed < file.decodedSince - kClockSlackNs;
        if (!holds)
            return std::nullopt;
        file.stamp = now;
        entry = &file;
    } else {
        const auto found = m_bytes.find(source.bytes);
        if (found == m_bytes.end())
            return std::nullopt;
        entry = &*found; // the same bytes are the same picture
    }
    entry->build = m_build;
    return entry->picture;
}

void PictureCache::keep(const PictureSource& source, const CanvasPicture& picture)
{
    if (picture.isNull())
        return;
    const Entry entry{picture, m_build, m_buildStart, {}};
    if (source.isFile)
        m_files.insert_or_assign(source.path, entry);
    else
        m_bytes.insert(source.bytes, entry);
}

} // namespace zem
