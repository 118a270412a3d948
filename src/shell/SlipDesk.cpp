/*
 * Paints the desk behind the slip page and passes its wheel turns and mouse moves to callbacks
 * that the owning window sets. paintEvent fills the whole client area, then, while page is set and
 * visible, draws a layered shadow and a one-pixel frame around the page's geometry. Either
 * callback may stay empty: the wheel event is still accepted, and the move does nothing.
 */
#include "shell/SlipDesk.h"

#include "platform/FormColour.h"

#include <QPainter>
#include <QWheelEvent>

namespace ksrapo {

namespace {

constexpr int kWindowBackground = 0xE0FFE0;

} // namespace

SlipDesk::SlipDesk(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1Client"));
    // paintEvent fills every pixel of rect() first, so Qt need not erase the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
}

void SlipDesk::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), toQColor(kWindowBackground));
    if (!page || !page->isVisible())
        return;
    // A soft shadow: a few widening, fading rectangles offset a little downwards.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r = QRectF(page->geometry());
    // Drawn outermost first: k = 8 gets alpha 5 and k = 1 gets alpha 26. Each rectangle reaches
    // 1.3k + 1 below the page but only 0.5k above it, so the shadow falls downwards.
    for (int k = 8; k >= 1; --k) {
        QColor c(0x30, 0x50, 0x38, 5 + (8 - k) * 3);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(r.adjusted(-k * 0.9, -k * 0.5, k * 0.9, k * 1.3 + 1), k, k);
    }
    p.setPen(QColor(0xb4, 0xc8, 0xb8));
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawRect(r.adjusted(-1, -1, 0, 0));
}

void SlipDesk::wheelEvent(QWheelEvent* e)
{
    if (wheel && e->angleDelta().y() != 0)
        wheel(e->angleDelta().y());
    // Accepted even with no callback set, so the turn does not travel on to the parent.
    e->accept();
}

void SlipDesk::mouseMoveEvent(QMouseEvent*)
{
    if (hovered)
        hovered();
}

} // namespace ksrapo
