#pragma once

#include <QString>

#include <utility>

class QWidget;

namespace zem {

// An open-file dialog with a fixed title and filter that remembers the file last chosen with it:
// a cancelled dialog leaves the previous name in place. It accepts only files that exist, so that a
// mistyped name is caught in the dialog rather than by the program.
class OpenFileDialog {
public:
    OpenFileDialog(QString title, QString filter) : m_title(std::move(title)), m_filter(std::move(filter)) {}

    // True when a file was chosen; FileName() then holds it.
    bool ShowOpen(QWidget* parent);

    QString FileName() const { return m_fileName; }
    // Where the dialog opens; empty: where Qt chooses.
    void setDirectory(const QString& folder) { m_directory = folder; }
    QString directory() const { return m_directory; }
    QString title() const { return m_title; }
    QString filter() const { return m_filter; }

private:
    QString m_title;
    QString m_filter;
    QString m_fileName;
    QString m_directory;
};

} // namespace zem
