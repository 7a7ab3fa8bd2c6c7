/*
 * Stores three window flags per scene file as "true" or "false" text in the settings. Reading and
 * saving both build the entry name from the file's canonical path, so a scene opened through a
 * link or a relative path shares its options with the real file.
 */
#include "platform/settings/DisplaySettings.h"

#include "platform/settings/Settings.h"
#include "scene/NativePath.h"

#include <QDir>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

const QString kApplication = u"ZEMDSK"_s;
const QString kSection = u"Display"_s;

// The path's bytes with links resolved, so that every name of a file finds its one entry.
QByteArray canonicalBytes(const QString& path)
{
    // A relative path is taken from the current folder. realpath allocates its result, hence the
    // free deleter, and gives null for a file that does not exist; the cleaned path then serves.
    const QByteArray native = encodeNativePath(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(native.constData(), nullptr), &std::free);
    return real ? QByteArray(real.get()) : native;
}

// A missing entry reads as an empty string and so as off, which matches the defaults of
// DisplayOptions.
bool flag(const QString& key, const QString& name)
{
    return getSetting(kApplication, kSection, key + u'/' + name).compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

QString displaySettingsKey(const QString& scenePath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = canonicalBytes(scenePath);
    QString key;
    key.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // The byte must be unsigned: 0xC3 as a negative char would shift to a negative index into
        // kHex.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' || b == '-') {
            key += QLatin1Char(char(b));
        } else {
            // A space, 0x20, gives "_20". The underscore is escaped too, as "_5F", which keeps the
            // key reversible, and "/" becomes "_2F", so a path cannot open nested settings groups.
            key += u'_';
            key += QLatin1Char(kHex[b >> 4]);
            key += QLatin1Char(kHex[b & 15]);
        }
    }
    return key;
}

DisplayOptions readDisplayOptions(const QString& scenePath)
{
    const QString key = displaySettingsKey(scenePath);
    DisplayOptions options;
    options.keepBelow = flag(key, u"KeepBelow"_s);
    options.allWorkspaces = flag(key, u"AllWorkspaces"_s);
    options.transparent = flag(key, u"Transparent"_s);
    return options;
}

void saveDisplayOptions(const QString& scenePath, const DisplayOptions& options)
{
    const QString key = displaySettingsKey(scenePath) + u'/';
    auto text = [](bool on) { return on ? u"true"_s : u"false"_s; };
    saveSetting(kApplication, kSection, key + u"KeepBelow"_s, text(options.keepBelow));
    saveSetting(kApplication, kSection, key + u"AllWorkspaces"_s, text(options.allWorkspaces));
    saveSetting(kApplication, kSection, key + u"Transparent"_s, text(options.transparent));
}

} // namespace zem
