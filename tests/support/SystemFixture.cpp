/*
 * Finds the fixture tree below the compiled-in ZEM_TEST_DATA_DIR and copies it file by file,
 * aborting the program on a failure so that no test goes on with a partial copy.
 */
#include "tests/support/SystemFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace zem::test {

QString systemFixtureRoot()
{
    return QStringLiteral(ZEM_TEST_DATA_DIR "/sysinfo/machine");
}

QString copySystemFixture(const QString& folder)
{
    const QString from = systemFixtureRoot();
    const QString root = folder + QStringLiteral("/machine");
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            std::abort();
        }
        // The iterator's paths begin with from, so mid() leaves the rest with its leading slash:
        // from/proc/stat lands in root/proc/stat.
        writeTestFile(root + file.mid(from.size()), in.readAll());
    }
    return root;
}

void writeTestFile(const QString& file, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    // A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::abort();
    }
}

} // namespace zem::test
