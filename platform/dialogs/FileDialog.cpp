#include "platform/dialogs/FileDialog.h"

#include "platform/app/DecodedPaths.h"

#include <QFileDialog>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace zem {

namespace {

struct TestState {
    bool on = false;
    QStringList names;
    QList<FileDialog::Record> records;
};

TestState& testState()
{
    static TestState state;
    return state;
}

// What the dialog does to a typed name without an extension.
QString withDefaultSuffix(const QString& path, const QString& defaultSuffix)
{
    if (path.isEmpty() || defaultSuffix.isEmpty())
        return path;
    const QFileInfo info(path);
    // A dot anywhere in the name counts as an extension: with the suffix "zem", "scene" becomes
    // "scene.zem" but "scene.v2" stays. An existing folder is left as it is.
    if (info.isDir() || info.fileName().contains(u'.'))
        return path;
    return path + u'.' + defaultSuffix;
}

QString run(QWidget* parent, const QString& title, const QString& filter, const QString& defaultSuffix,
            const QString& directory, bool save, bool mustExist)
{
    TestState& state = testState();
    if (state.on) {
        state.records.append({title, filter, save, mustExist, directory});
        return nativePathOf(
            withDefaultSuffix(state.names.isEmpty() ? QString() : state.names.takeFirst(), defaultSuffix));
    }

    // Qt's own dialog, so it behaves the same under every desktop.
    QFileDialog dialog(parent, title, directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The list shows each description exactly as given; the patterns stay out of sight.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(!save && mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList nameFilters = FileDialog::toNameFilters(filter);
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        dialog.selectNameFilter(nameFilters.first());
    }
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return nativePathOf(dialog.selectedFiles().value(0));
}

} // namespace

QString FileDialog::getOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& defaultSuffix, const QString& directory, bool mustExist)
{
    return run(parent, title, filter, defaultSuffix, directory, false, mustExist);
}

QString FileDialog::getSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& defaultSuffix, const QString& directory)
{
    return run(parent, title, filter, defaultSuffix, directory, true, false);
}

QStringList FileDialog::toNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // Splitting an empty string still yields one empty part, which the loop would turn into the
    // nameless filter " (*)".
    if (filter.isEmpty())
        return result;
    // Takes description and patterns in pairs; a last description without patterns matches
    // everything. "Pictures|*.bmp; *.gif|All" gives "Pictures (*.bmp *.gif)" and "All (*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns;
        const QStringList given = i + 1 < parts.size() ? parts[i + 1].split(u';') : QStringList();
        for (const QString& pattern : given) {
            const QString p = pattern.trimmed();
            if (p.isEmpty())
                continue;
            // "*.*" means every file, also those without an extension, as it does where it comes from.
            patterns.append(p == u"*.*"_s ? u"*"_s : p);
        }
        if (patterns.isEmpty())
            patterns.append(u"*"_s);
        // Qt reads the patterns from the last parentheses and shows only what precedes them.
        result.append(parts[i] + u" ("_s + patterns.join(u' ') + u')');
    }
    return result;
}

void FileDialog::setTestMode(bool on)
{
    TestState& state = testState();
    state.on = on;
    // Cleared on every switch, so leftover names and records from one test cannot reach the next.
    state.names.clear();
    state.records.clear();
}

void FileDialog::queueFileName(const QString& path)
{
    testState().names.append(path);
}

QList<FileDialog::Record> FileDialog::takeRecords()
{
    // Hands over the records and leaves the list empty, so a second call returns only what came in
    // between.
    return std::exchange(testState().records, {});
}

} // namespace zem
