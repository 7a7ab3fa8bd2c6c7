/*
 * Turns a desktop entry file into a name, an icon and a command, and the command into a program
 * and a parameter string for launching. read takes the file's bytes into memory, lets GLib and GIO
 * parse them, and splits the command line with execArguments. When GIO gives no application for
 * the bytes, refusalReason parses them a second time, only to word the message. launchPath and
 * launchParameters then share out the stored words and must agree on which of them is the program.
 */
#include "platform/shell/DesktopEntry.h"

#include "platform/shell/LaunchPlan.h"
#include "scene/NativePath.h"
#include "scene/SceneFiles.h"

#include <QFileInfo>
#include <QStandardPaths>

// GIO's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

// Desktop entries are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxEntryBytes = 1024 * 1024;

// Drops the one reference the pointer owns. unique_ptr skips its deleter for null, so an entry
// that GIO refused causes no unref of nothing.
struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};

// GLib returns a newly allocated string, or null when the key is absent; the pointer frees it and
// an absent key reads as empty.
QString keyString(GKeyFile* file, const char* key)
{
    std::unique_ptr<char, GFreeDeleter> value(g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr));
    return fromUtf8(value.get());
}

// A bare name is searched for in PATH; a name with a leading slash is also tested as the file
// itself.
bool programInstalled(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty() ||
           (program.startsWith(u'/') && QFileInfo(program).isExecutable());
}

// Why GIO refused an entry, read from the key file itself, for the message.
QString refusalReason(const QByteArray& content)
{
    // The checks go from the file's syntax to its program, and the first that fails gives the
    // reason; the last sentence covers a refusal that none of them explains.
    std::unique_ptr<GKeyFile, KeyFileDeleter> file(g_key_file_new());
    GError* raw = nullptr;
    if (!g_key_file_load_from_data(file.get(), content.constData(), gsize(content.size()), G_KEY_FILE_NONE, &raw)) {
        std::unique_ptr<GError, ErrorDeleter> error(raw);
        return u"it is not a well-formed desktop entry (%1)."_s.arg(fromUtf8(error ? error->message : nullptr));
    }
    if (!g_key_file_has_group(file.get(), G_KEY_FILE_DESKTOP_GROUP))
        return u"it has no [Desktop Entry] group."_s;
    const QString type = keyString(file.get(), G_KEY_FILE_DESKTOP_KEY_TYPE);
    if (type != QLatin1String(G_KEY_FILE_DESKTOP_TYPE_APPLICATION))
        return u"it is of type \"%1\", not an application."_s.arg(type);
    const QString tryExec = keyString(file.get(), G_KEY_FILE_DESKTOP_KEY_TRY_EXEC);
    if (!tryExec.isEmpty() && !programInstalled(tryExec))
        return u"its program \"%1\" is not installed."_s.arg(tryExec);
    QString execError;
    const std::optional<QStringList> command =
        DesktopEntry::execArguments(keyString(file.get(), G_KEY_FILE_DESKTOP_KEY_EXEC), &execError);
    if (!command)
        return execError;
    // first() is valid here: execArguments succeeds only with at least one argument, the first of
    // them not empty.
    if (!programInstalled(command->first()))
        return u"its program \"%1\" is not installed."_s.arg(command->first());
    return u"it is not a well-formed entry of an application."_s;
}

} // namespace

// Splits a command line into words without a shell. For example, "my app" --open %U 100%% gives
// three words: my app, --open and 100%. The %U leaves an empty word that held only a field code,
// so finish drops it, while --file=%f keeps its text as --file=.
std::optional<QStringList> DesktopEntry::execArguments(const QString& exec, QString* error)
{
    QStringList arguments;
    QString current;
    bool inArgument = false; // something, even "", started an argument
    bool hadFieldCode = false;
    enum class Quote { None, Double, Single } quote = Quote::None;

    const auto finish = [&] {
        // An argument that held only field codes goes with them; an explicit "" stays.
        if (inArgument && !(current.isEmpty() && hadFieldCode))
            arguments.append(current);
        current.clear();
        inArgument = false;
        hadFieldCode = false;
    };

    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        const QChar next = i + 1 < exec.size() ? exec.at(i + 1) : QChar();
        // Tested before the quotes, so codes are also taken out inside quoted text. A lone % at
        // the very end has no next character and is kept as it is.
        if (c == u'%' && !next.isNull()) {
            ++i;
            inArgument = true;
            if (next == u'%')
                current.append(u'%');
            else
                hadFieldCode = true; // known or not, a code stands for nothing here
            continue;
        }
        switch (quote) {
        case Quote::Double:
            // Inside double quotes a backslash escapes only a double quote, a backquote, a dollar
            // sign or another backslash; before anything else it stays in the text.
            if (c == u'"')
                quote = Quote::None;
            else if (c == u'\\' && QStringView(u"\"`$\\").contains(next)) {
                current.append(next);
                ++i;
            } else
                current.append(c);
            break;
        case Quote::Single:
            if (c == u'\'')
                quote = Quote::None;
            else
                current.append(c);
            break;
        case Quote::None:
            // A run of blanks makes no empty words, because finish adds nothing unless an argument
            // has been started.
            if (c == u' ' || c == u'\t' || c == u'\n') {
                finish();
            } else if (c == u'"') {
                // Opening or closing a quote does not end the word: a"b c"d is the single argument
                // ab cd. Setting inArgument here is what lets "" count as an argument.
                quote = Quote::Double;
                inArgument = true;
            } else if (c == u'\'') {
                quote = Quote::Single;
                inArgument = true;
            } else if (c == u'\\' && !next.isNull()) {
                current.append(next);
                inArgument = true;
                ++i;
            } else {
                current.append(c);
                inArgument = true;
            }
            break;
        }
    }
    if (quote != Quote::None) {
        *error = u"its command has a quote that is not closed: %1"_s.arg(exec);
        return std::nullopt;
    }
    // The last word has no blank after it, so it has to be closed here.
    finish();
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
        *error = u"it names no program to start."_s;
        return std::nullopt;
    }
    return arguments;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, QString* error)
{
    // Read here, once, without waiting and only as a regular file of a sane size: GIO would open a
    // FIFO named like an entry and wait for a writer for good.
    const Result<QByteArray> content = readFileHead(ScenePath(path), kMaxEntryBytes + 1);
    if (!content) {
        // The reason without the name the sentence gives already.
        QString reason = content.text();
        reason.replace(u"Cannot read %1: "_s.arg(quotedPath(path)), QString());
        reason.replace(quotedPath(path) + u" is "_s, u"it is "_s);
        *error = u"The desktop entry \"%1\" cannot be read: %2"_s.arg(path, reason);
        return std::nullopt;
    }
    // The read asks for one byte more than the limit, which tells a full-sized entry from a larger
    // one: 1048576 bytes pass, 1048577 are refused.
    if (content->size() > kMaxEntryBytes) {
        *error = u"The desktop entry \"%1\" cannot be used: it is larger than a desktop entry can be."_s.arg(path);
        return std::nullopt;
    }
    std::unique_ptr<GKeyFile, KeyFileDeleter> keyFile(g_key_file_new());
    const bool loaded = g_key_file_load_from_data(keyFile.get(), content->constData(), gsize(content->size()),
                                                  G_KEY_FILE_KEEP_TRANSLATIONS, nullptr);
    // A failed parse and a refusal by GIO both leave info null and share the branch below. No
    // GError is taken above, since refusalReason gets its own.
    std::unique_ptr<GDesktopAppInfo, GObjectDeleter> info(loaded ? g_desktop_app_info_new_from_keyfile(keyFile.get())
                                                                 : nullptr);
    if (!info) {
        *error = u"The desktop entry \"%1\" cannot be used: %2"_s.arg(path, refusalReason(*content));
        return std::nullopt;
    }
    // This is a cast and takes no new reference. The name, command line and icon fetched through
    // it belong to info, so they are copied or used while info lives and are not freed here.
    GAppInfo* app = G_APP_INFO(info.get());

    DesktopEntry entry;
    entry.m_name = fromUtf8(g_app_info_get_name(app));
    entry.m_terminal = g_desktop_app_info_get_boolean(info.get(), "Terminal");

    QString execError;
    const std::optional<QStringList> command = execArguments(fromUtf8(g_app_info_get_commandline(app)), &execError);
    if (!command) {
        *error = u"The desktop entry \"%1\" has no command that can be started: %2"_s.arg(path, execError);
        return std::nullopt;
    }
    // Stored already split, with field codes gone, and never empty, so an entry that read returns
    // has a program to start.
    entry.m_command = *command;

    if (GIcon* icon = g_app_info_get_icon(app)) {
        if (G_IS_THEMED_ICON(icon)) {
            // A theme name is a plain name; one with a slash would lead the theme's lookup out of its
            // folders, to files the entry chose.
            for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name) {
                const QString text = QString::fromUtf8(*name);
                if (!text.contains(u'/') && text != u".."_s && text != u"."_s)
                    entry.m_iconNames.append(text);
            }
        } else if (G_IS_FILE_ICON(icon)) {
            // The path is a new allocation, or null when the icon's file has no local path;
            // m_iconFile then stays empty. It holds file name bytes, hence decodeNativePath rather
            // than fromUtf8.
            std::unique_ptr<char, GFreeDeleter> file(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
            if (file)
                entry.m_iconFile = decodeNativePath(file.get());
        }
    }
    return entry;
}

// An entry that wants a terminal starts the terminal program, and its own program moves into the
// parameters. value(0) gives an empty string for an entry without a command.
QString DesktopEntry::launchPath() const
{
    return m_terminal ? QString::fromLatin1(kTerminalProgram) : m_command.value(0);
}

QString DesktopEntry::launchParameters() const
{
    // For the command htop -d 5, a terminal entry passes -e, htop, -d and 5; otherwise only -d and
    // 5 are left, as launchPath already gives htop. Each word goes through quoteCommandArgument
    // before joining, because a plain join would lose where a word holding a space begins and
    // ends.
    QStringList words = m_terminal ? QStringList{u"-e"_s} + m_command : m_command.mid(1);
    for (QString& word : words)
        word = quoteCommandArgument(word);
    return words.join(u' ');
}

} // namespace zem
