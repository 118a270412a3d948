/*
 * Applies the shared form rules to one filtered event. Enter on a widget that is not background
 * goes to focusNext, and a line edit gaining focus selects its text on the next event-loop turn. A
 * mouse move over background hides the highlight.
 */
#include "platform/ui/FormWindowEvents.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace ksrapo {

bool applyFormWindowRules(const FormWindowRules& rules, QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    const bool background = w && rules.backgrounds.contains(w);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w && !background) {
            if (rules.focusNext)
                rules.focusNext(w);
            // Taken even without a focusNext, so the dialog's default button never receives this
            // Enter.
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        if (auto* e = qobject_cast<QLineEdit*>(watched)) {
            // After the mouse press that gave the focus has placed the caret.
            QTimer::singleShot(0, e, [e] {
                if (e->hasFocus())
                    e->selectAll();
            });
        }
        break;
    case QEvent::MouseMove:
        if (background && rules.hideHighlight)
            rules.hideHighlight();
        break;
    default:
        break;
    }
    return false;
}

} // namespace ksrapo
