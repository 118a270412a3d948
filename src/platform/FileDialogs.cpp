/*
 * Records each dialog request, then answers from the queue in order.
 */
#include "platform/FileDialogs.h"


namespace ksrapo {

QString ScriptedFileDialogs::ask(const FileDialogRequest& request)
{
    m_requests.append(request);
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

} // namespace ksrapo
