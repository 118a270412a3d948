#pragma once
// The client area of the main window: the desk under the slip page, with the page's soft
// shadow. A wheel turn and a mouse move over the bare desk are handed to the window.
#include <QWidget>
#include <functional>

namespace ksrapo {

class SlipDesk : public QWidget {
public:
    explicit SlipDesk(QWidget* parent);

    QWidget* page = nullptr;
    std::function<void(int)> wheel;
    std::function<void()> hovered;

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mouseMoveEvent(QMouseEvent*) override;
};

} // namespace ksrapo
