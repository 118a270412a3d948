/*
 * Builds the seal menu with two actions. Each action passes its index to hankoOp, together with
 * the one SealState, a data root asked afresh and the prompter. load, openMenu and
 * writeBackDefault hand the same state and a fresh root to the seal functions.
 */
#include "printing/ui/SlipSeal.h"

#include "platform/Prompter.h"

#include <QMenu>

namespace ksrapo {

SlipSeal::SlipSeal(std::function<QString()> dataRoot, Prompter* prompter, QWidget* menuParent)
    : QObject(menuParent), m_dataRoot(std::move(dataRoot)), m_prompter(prompter), m_state(new SealState(this))
{
    m_menu = new QMenu(hankoMenuTitle(), menuParent);
    m_menu->setObjectName(QStringLiteral("hankoMenu"));
    for (int i = 0; i < 2; ++i) {
        QAction* op = m_menu->addAction(hankoOpCaption(i));
        op->setObjectName(QStringLiteral("hankoOp%1").arg(i));
        connect(op, &QAction::triggered, this, [this, i] { hankoOp(i, *m_state, m_dataRoot(), m_prompter); });
    }
}

bool SlipSeal::load(const QString& supplierName)
{
    QString unreadable;
    LoadSeal(*m_state, m_dataRoot(), supplierName, &unreadable);
    // The result reflects only whether LoadSeal reported an unreadable seal file through the
    // out-parameter.
    return unreadable.isEmpty();
}

bool SlipSeal::openMenu(const QPoint& globalPos)
{
    if (!m_state->shown())
        return false;
    m_menu->popup(globalPos);
    return true;
}

void SlipSeal::writeBackDefault()
{
    const SealWriteBack written = writeBackDefaultSeal(*m_state, m_dataRoot());
    if (!written.error.isEmpty() && m_prompter)
        m_prompter->warn(written.error);
}

} // namespace ksrapo
