#pragma once
// The panels that lie over the main window for the features: the closing-period panel
// PictureGD(0) ("　合計　計算") of the consolidated invoice, the supplier-profile panel
// PictureS and the continuous-print bar PictureComR(0). Each has a dark title band
// (LabelVVer(k)), a content area that its feature fills, its picture buttons and its
// highlight mask.
#include <QFrame>

class QLabel;

namespace ksrapo {

class HighlightMask;
class PictureButton;

class TitledPanel : public QFrame {
    Q_OBJECT
public:
    enum class ButtonPlace {
        TitleBand,  // small buttons at the right end of the title band
        BottomRow,  // captioned buttons in a row under the content
        Right,      // one captioned button at the right end of a bar
    };

    TitledPanel(const QString& objectName, const QString& bandName, const QString& title, int maskK, int maskColour,
                const QList<int>& buttons, ButtonPlace place, QWidget* parent = nullptr);

    QLabel* titleBand() const { return m_band; }
    void setTitle(const QString& title);
    QWidget* content() const { return m_content; }
    PictureButton* button(int index) const;
    HighlightMask* mask() const { return m_mask; }

signals:
    void pictureButtonReleased(int index, int mouseButton, int shift);
    void pictureButtonHovered(int index);
    void backgroundHovered();

protected:
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();

    QLabel* m_band = nullptr;
    QWidget* m_content = nullptr;
    QList<PictureButton*> m_buttons;
    HighlightMask* m_mask = nullptr;
    ButtonPlace m_place;
};

} // namespace ksrapo
