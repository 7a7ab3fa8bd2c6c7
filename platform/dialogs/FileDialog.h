#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace zem {

// Open and save dialogs (Qt's own, the same under every desktop). Filters are given as
// "Description|patterns|Description|patterns" with patterns separated by ";", the first pair selected;
// the list shows each description exactly as given. A cancelled dialog returns an empty string.
// A name typed without an extension gets the default suffix, in both dialogs.
class FileDialog {
public:
    // By default a typed name of a file that does not exist is accepted and returned, as the editor's
    // dialogs expect; pass mustExist = true where only an existing file makes sense.
    static QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& defaultSuffix = {}, const QString& directory = {},
                                   bool mustExist = false);
    // Does not ask before a name of an existing file is returned; the caller decides.
    static QString getSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& defaultSuffix = {}, const QString& directory = {});

    // "Scene Files|*.zem|All Files|*.*" -> {"Scene Files (*.zem)", "All Files (*)"} as Qt name filters.
    // The patterns are always appended in Qt's form ("*.*" matches every file, as it does on the
    // system these filters come from); the dialog hides them, so a description that already ends in
    // "(*.zem)" is still shown once, exactly.
    static QStringList toNameFilters(const QString& filter);

    // Test hook: in test mode no dialog is shown; each call is recorded and answered from the queue
    // (cancel when the queue is empty). The default suffix is applied to queued names as the real
    // dialog would. Switching test mode on or off clears the queue and the records.
    struct Record {
        QString title;
        QString filter;
        bool save;
        bool mustExist = false;
        QString directory; // where the dialog opens; empty: Qt's choice
    };
    static void setTestMode(bool on);
    static void queueFileName(const QString& path);
    static QList<Record> takeRecords();
};

} // namespace zem
