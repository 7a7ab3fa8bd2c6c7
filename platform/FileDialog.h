#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace zem {

// Open and save dialogs. Filters are given as "Description|patterns|Description|patterns", the first
// pair selected. A cancelled dialog returns an empty string.
class FileDialog {
public:
    static QString getOpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& defaultSuffix = {}, const QString& directory = {});
    // Does not ask before a name of an existing file is returned; the caller decides.
    static QString getSaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                   const QString& defaultSuffix = {}, const QString& directory = {});

    // "Scene Files|*.zem|All Files|*.*" -> {"Scene Files (*.zem)", "All Files (*.*)"} as Qt name filters.
    static QStringList toNameFilters(const QString& filter);

    // Test hook: in test mode no dialog is shown; each call is recorded and answered from the queue
    // (cancel when the queue is empty). The default suffix is applied to queued names as the real
    // dialog would.
    struct Record {
        QString title;
        QString filter;
        bool save;
    };
    static void setTestMode(bool on);
    static void queueFileName(const QString& path);
    static QList<Record> takeRecords();
};

} // namespace zem
