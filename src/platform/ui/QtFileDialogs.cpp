/*
 * Answers a file-dialog request with the Qt dialog of its kind, modal over m_parent: a folder
 * chooser, a save dialog, or, for any other kind, an open dialog.
 */
#include "platform/ui/QtFileDialogs.h"

#include <QFileDialog>

namespace ksrapo {

QString QtFileDialogs::ask(const FileDialogRequest& r)
{
    if (r.kind == FileDialogRequest::Folder)
        return QFileDialog::getExistingDirectory(m_parent, r.caption, r.proposed);
    if (r.kind == FileDialogRequest::Save)
        return QFileDialog::getSaveFileName(m_parent, r.caption, r.proposed, r.filter);
    return QFileDialog::getOpenFileName(m_parent, r.caption, r.proposed, r.filter);
}

} // namespace ksrapo
