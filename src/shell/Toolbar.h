#pragma once
// The toolbar strip PictureV(0): the version label on its dark band, the picture buttons of
// the toolbar (with the highlight mask k = 0), the layout options OptionEx(0..2) bound to the
// slip and the copy boxes CheckOHikae(0..2) bound to the settings.
#include <QWidget>
#include <optional>

class QCheckBox;
class QLabel;
class QRadioButton;

namespace ksrapo {

class HighlightMask;
class PictureButton;
class SlipSettings;
class SlipDocument;

class Toolbar : public QWidget {
    Q_OBJECT
public:
    // The toolbar buttons in their order on the strip; 0 marks a gap between groups.
    static const QList<int>& buttonOrder();
    // The toolbar commands that Ctrl and a letter run from anywhere in the main window, as
    // desktop programs do: 新規 Ctrl+N, 開く Ctrl+O, 保存 Ctrl+S, 印刷 Ctrl+P. The button of a
    // key (Qt key code, pressed with Ctrl alone), and the keys of a button as its tooltip
    // names them ("Ctrl+N"; empty for a button without keys).
    static std::optional<int> shortcutButton(int qtKey);
    static QString shortcutText(int index);

    Toolbar(SlipDocument& doc, SlipSettings& settings, QWidget* parent = nullptr);

    QLabel* versionLabel() const { return m_version; }
    PictureButton* button(int index) const;
    QRadioButton* optionEx(int i) const { return m_optionEx[i]; }
    QCheckBox* checkOHikae(int i) const { return m_checkOHikae[i]; }
    HighlightMask* mask() const { return m_mask; }
    int bandHeight() const;
    // OptionEx shows the slip's layout again (after a switch that was not made).
    void showLayout();

signals:
    void pictureButtonReleased(int index, int mouseButton, int shift);
    void pictureButtonHovered(int index);
    void backgroundHovered();
    void layoutClicked(int layout);   // OptionEx(i) clicked
    void layoutFocused();             // an OptionEx got the focus

protected:
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrange();
    void showCopies();

    SlipDocument& m_doc;
    SlipSettings& m_settings;
    QLabel* m_version = nullptr;
    QList<PictureButton*> m_buttons;
    QRadioButton* m_optionEx[3] = {};
    QCheckBox* m_checkOHikae[3] = {};
    HighlightMask* m_mask = nullptr;
    QList<int> m_separators;  // x positions of the group separators
};

} // namespace ksrapo
