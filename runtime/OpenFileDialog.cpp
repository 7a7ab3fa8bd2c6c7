/*
 * Asks for a file through FileDialog and takes an empty result as a cancelled dialog, storing
 * nothing.
 */
#include "runtime/OpenFileDialog.h"

#include "platform/dialogs/FileDialog.h"

namespace zem {

bool OpenFileDialog::ShowOpen(QWidget* parent)
{
    const QString chosen = FileDialog::getOpenFileName(parent, m_title, m_filter, {}, m_directory, true);
    if (chosen.isEmpty())
        return false;
    m_fileName = chosen;
    return true;
}

} // namespace zem
