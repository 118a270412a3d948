#pragma once
// The rules the program's form windows (the invoice, the receipt) share for the events of
// their widgets: Enter moves the focus along the window's chain and never closes the window,
// entering a line edit selects its whole text, and the pointer over the window's background
// hides the button highlight.
#include <QList>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace ksrapo {

struct FormWindowRules {
    QList<const QWidget*> backgrounds;              // no Enter chain, the highlight hides over them
    std::function<void(QWidget*)> focusNext;        // the focus after Enter in a field
    std::function<void()> hideHighlight;
};

// True when the event was taken (an Enter that moved the focus).
bool applyFormWindowRules(const FormWindowRules& rules, QObject* watched, QEvent* event);

} // namespace ksrapo
