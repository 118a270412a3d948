/*
 * Gives form windows a millimetre layout and the shared event rules. The constructor stores the
 * vertical logical DPI as pixels per millimetre, and px and place round millimetre values to whole
 * pixels. eventFilter applies the rules, built from what setFormParts stored, to the widgets that
 * install this window as their filter.
 */
#include "platform/ui/FormWindow.h"

#include "platform/ui/FormWindowEvents.h"
#include "platform/ui/PictureButton.h"

#include <cmath>

namespace ksrapo {

FormWindow::FormWindow(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    setModal(true);
    // At 96 dpi this is about 3.78 pixels per millimetre, so px(10) rounds 37.8 to 38.
    m_pxPerMm = logicalDpiY() / 25.4;
}

int FormWindow::px(double mm) const
{
    return int(std::lround(mm * m_pxPerMm));
}

void FormWindow::place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(px(left), px(top), px(width), px(height));
}

void FormWindow::setFormParts(const QList<const QWidget*>& backgrounds, HighlightMask* highlight)
{
    m_backgrounds = backgrounds;
    m_highlight = highlight;
}

void FormWindow::hideHighlight()
{
    if (m_highlight)
        m_highlight->hide();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event)
{
    const FormWindowRules rules{m_backgrounds, [this](QWidget* w) { focusNext(w); }, [this] { hideHighlight(); }};
    if (applyFormWindowRules(rules, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void FormWindow::mouseMoveEvent(QMouseEvent* event)
{
    hideHighlight();
    QDialog::mouseMoveEvent(event);
}

void FormWindow::hideEvent(QHideEvent* event)
{
    hideHighlight();
    QDialog::hideEvent(event);
}

} // namespace ksrapo
