/*
 * Makes a path absolute once, derives its native bytes from that text, and cuts the folder and
 * file name out of it at the last slash.
 */
#include "scene/ScenePath.h"

#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

using namespace Qt::StringLiterals;

namespace zem {

ScenePath::ScenePath(const QString& path)
    : m_text(absoluteFilePath(path)), m_native(encodeNativePath(m_text)),
      m_unusable(m_text.isEmpty() && !path.isEmpty())
{
}

ScenePath ScenePath::fromNative(const QByteArray& native)
{
    return ScenePath(decodeNativePath(native));
}

QString ScenePath::quoted() const
{
    return quotedPath(m_text);
}

QString ScenePath::folder() const
{
    const qsizetype slash = m_text.lastIndexOf(u'/');
    // "/a.zem" has its slash at 0 and an empty path gives -1; both yield "/".
    return slash <= 0 ? u"/"_s : m_text.left(slash);
}

QString ScenePath::fileName() const
{
    return m_text.mid(m_text.lastIndexOf(u'/') + 1);
}

} // namespace zem
