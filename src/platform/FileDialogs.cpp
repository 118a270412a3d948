#include "platform/FileDialogs.h"

#include <QFileDialog>

namespace ksrapo {

QString QtFileDialogs::ask(const FileDialogRequest& r)
{
    if (r.kind == FileDialogRequest::Save)
        return QFileDialog::getSaveFileName(m_parent, r.caption, r.proposed, r.filter);
    return QFileDialog::getOpenFileName(m_parent, r.caption, r.proposed, r.filter);
}

QString ScriptedFileDialogs::ask(const FileDialogRequest& request)
{
    m_requests.append(request);
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

} // namespace ksrapo
