#include "platform/app/CommandLine.h"

#include "scene/NativePath.h"

#include <QByteArray>

namespace zem {

QStringList argumentsFromArgv(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeNativePath(QByteArray(argv[i])));
    return arguments;
}

QString commandLineText(const QStringList& arguments)
{
    // With no arguments after the name, mid(1) is empty and so is the text.
    return arguments.mid(1).join(u' ');
}

std::optional<QString> exactPathArgument(const QStringList& arguments)
{
    if (arguments.size() != 3 || arguments.at(1) != QLatin1String(kExactPathOption))
        return std::nullopt;
    return arguments.at(2);
}

QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace zem
