#pragma once
// The base of the program's form windows (the consolidated invoice, the receipt): a modal
// window, with its parent's icon, laid out in millimetres at the screen's resolution, whose
// widgets keep the rules of FormWindowEvents. The button highlight hides when the pointer moves
// over the window itself and when the window hides.
#include <QDialog>
#include <QList>

namespace ksrapo {

class HighlightMask;

class FormWindow : public QDialog {
    Q_OBJECT
public:
    double pixelsPerMm() const { return m_pxPerMm; }

protected:
    explicit FormWindow(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

    int px(double mm) const;
    void place(QWidget* w, double left, double top, double width, double height);
    // Once the window is built: the widgets that are its background (no Enter chain, the
    // highlight hides over them) and its button highlight.
    void setFormParts(const QList<const QWidget*>& backgrounds, HighlightMask* highlight);
    // The focus after Enter in one of the window's fields.
    virtual void focusNext(QWidget* from) = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void hideHighlight();

    double m_pxPerMm;
    QList<const QWidget*> m_backgrounds;
    HighlightMask* m_highlight = nullptr;
};

} // namespace ksrapo
