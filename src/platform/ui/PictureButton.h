#pragma once
// The picture buttons of the main window (the control array Image1) and the highlight
// masks that tint the button under the pointer (ShapeCMask).
//
// A picture button is identified by its index. It reports a release of any mouse button
// that was pressed on it (the command runs then) and every pointer move over it (the
// highlight). Its picture is drawn with QPainter by paintButtonIcon: an icon and, for the
// larger buttons, a caption under it.
#include <QColor>
#include <QWidget>

class QPainter;

namespace ksrapo {

// Mouse-button and shift-state codes of the commands: 1 left, 2 right, 4 middle; shift
// state 1 Shift, 2 Ctrl, 4 Alt, added together.
int mouseButtonCode(Qt::MouseButton button);
int shiftStateCode(Qt::KeyboardModifiers modifiers);

// The tooltip of picture button `index` ("" for the buttons that have none).
QString pictureButtonToolTip(int index);
// The short caption drawn under the icon of a toolbar or panel button ("" for none).
QString pictureButtonCaption(int index);
// Whether `index` is a picture button at all (18, 19, 27, 28 and 29 are not, nor are
// indexes beyond 31).
bool pictureButtonExists(int index);
// The mask k that highlights picture button `index` (-1 for none).
int highlightMaskFor(int index);

// Draws the picture of button `index` into `rect`: the icon, and the caption when
// withCaption, in captionColour (the dark ink of the light bars when not given). `enabled`
// false draws it greyed.
void paintButtonIcon(QPainter& p, int index, const QRectF& rect, bool withCaption, bool enabled = true,
                     const QColor& captionColour = QColor());

class PictureButton : public QWidget {
    Q_OBJECT
public:
    PictureButton(int index, bool withCaption, QWidget* parent = nullptr);
    int index() const { return m_index; }
    QSize sizeHint() const override;
    // The colour of the caption, for a button on a dark bar.
    void setCaptionColour(const QColor& colour)
    {
        m_captionColour = colour;
        update();
    }

signals:
    // A mouse button pressed on the picture was released (button and shift codes above).
    void released(int index, int mouseButton, int shift);
    // The pointer moved over the picture.
    void hovered(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;

private:
    int m_index;
    bool m_withCaption;
    QColor m_captionColour;
    Qt::MouseButtons m_pressed;
};

// One highlight mask: a rectangle that combines every pixel under it with its fill colour
// by a bitwise AND, so the button under it is tinted; optionally with a dashed border. It
// lets every mouse event through to what lies under it.
class HighlightMask : public QWidget {
    Q_OBJECT
public:
    // colour: red in the lowest byte.
    HighlightMask(int k, int colour, bool dashedBorder, QWidget* container);
    int k() const { return m_k; }
    // Sizes and places the mask exactly over `target` (a widget inside the container) and
    // shows it on top.
    void cover(QWidget* target);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_k;
    QColor m_colour;
    bool m_dashed;
};

} // namespace ksrapo
