/*
 * ContinuousPrintNote puts a label into the bar's content area and fills it from an AddressGroup.
 * GiftTotalCheck filters the window's events and, on each activation, asks the controller for the
 * gift-total mismatch and shows it through the prompter. Because takeGiftTotalMismatch clears the
 * expected total, only the first activation after an import can warn.
 */
#include "exchange/ui/ExchangeWindowParts.h"

#include "exchange/ExchangeController.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace ksrapo {

ContinuousPrintNote::ContinuousPrintNote(QWidget* barContent) : QObject(barContent)
{
    m_label = new QLabel(barContent);
    m_label->setObjectName(QStringLiteral("LabelComR(1)"));
    auto* layout = new QVBoxLayout(barContent);
    layout->setContentsMargins(12, 0, 0, 0);
    layout->addWidget(m_label);
}

void ContinuousPrintNote::show(const AddressGroup& group)
{
    // Only the folder's last path component is shown. Mode 1 reads as group order, any other mode
    // as the address book's order list.
    m_label->setText(QStringLiteral("宛先: モルカのグループ %1 の ■ 登録 %2 件（%3）")
                         .arg(QFileInfo(group.folder).fileName())
                         .arg(group.entries.size())
                         .arg(group.mode == 1 ? QStringLiteral("グループの順") : QStringLiteral("モルカの並び順")));
}

QString ContinuousPrintNote::coverText(const AddressGroup& group)
{
    return QStringLiteral("連続印刷（宛先はモルカのグループから）\n■ の登録 %1 件").arg(group.entries.size());
}

GiftTotalCheck::GiftTotalCheck(QWidget* window, ExchangeController& exchange, const SlipDocument& slip,
                               Prompter* prompter, QObject* parent)
    : QObject(parent ? parent : window), m_exchange(exchange), m_slip(slip), m_prompter(prompter)
{
    window->installEventFilter(this);
}

void GiftTotalCheck::check()
{
    // Cleared before the message: its closing activates the window again.
    const QString mismatch = m_exchange.takeGiftTotalMismatch(m_slip.text(SlipField::LabelGoukei, 2));
    if (!mismatch.isEmpty() && m_prompter)
        m_prompter->warn(mismatch);
}

bool GiftTotalCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        check();
    // The base filter does not stop the event, so the activation still reaches the window.
    return QObject::eventFilter(watched, event);
}

} // namespace ksrapo
