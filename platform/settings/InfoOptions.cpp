/*
 * Matches the whole command-line tail against two exact words and prints the text asked for, so
 * that the caller can end early.
 */
#include "platform/settings/InfoOptions.h"

#include <cstdio>

using namespace Qt::StringLiterals;

namespace zem {

InfoOptions::Option InfoOptions::recognise(const QString& tail)
{
    if (tail == u"--help"_s)
        return Option::Help;
    if (tail == u"--version"_s)
        return Option::Version;
    return Option::None;
}

bool InfoOptions::handle(const QString& tail, const QString& versionText, const QString& helpText)
{
    const Option option = recognise(tail);
    if (option == Option::None)
        return false;
    QByteArray text = (option == Option::Help ? helpText : versionText).toLocal8Bit();
    // An empty text still prints one line end.
    if (!text.endsWith('\n'))
        text += '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    // Flushed here so the text is out however the program ends afterwards.
    std::fflush(stdout);
    return true;
}

} // namespace zem
