#pragma once
// The settings panel PictureOption: a dark title band PictureV(2) with the close button
// Image1(5) in PictureV(1) at its right end, and the frame area PictureV(5) with the four
// frames 印刷設定, 伝票設定, 登録商品設定 and 消費税設定. The panel's own controls are bound to the
// slip's options (SlipSettings) or, for the tax options, to the slip (SlipDocument). The
// features' options are pages the features hand it, each bound to its own group: the
// qualified-invoice options in 印刷設定, the receipt's and the exchange's rows in 伝票設定, the
// product register in 登録商品設定.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ksrapo {

class HighlightMask;
class PictureButton;
class ProductRegisterFrame;
class QualifiedInvoiceOptions;
class SlipDocument;
class SlipSettings;

class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    SettingsPanel(SlipDocument& doc, SlipSettings& settings, QWidget* parent = nullptr);

    // ArrangeSettingsPanel: the close band at the right edge, the title band across the
    // panel, the frame area centred below the band.
    void arrange();

    QGroupBox* frame(int k) const { return m_frames[k]; }
    QWidget* productRegisterArea() const { return m_productArea; }  // inside 登録商品設定
    // The register's controls, laid into the product area; File1 takes the area's focus.
    void setProductRegister(ProductRegisterFrame* frame);
    ProductRegisterFrame* productRegister() const { return m_productRegister; }
    // The qualified-invoice options, laid into 印刷設定 below the row numbers.
    void setQualifiedInvoiceOptions(QualifiedInvoiceOptions* options);
    // A feature's row in 伝票設定, below the rows before it: a caption and its control, or (no
    // caption) one control across the frame. The controls are children of frame(1).
    void addSlipOptionRow(QWidget* caption, QWidget* control);
    PictureButton* closeButton() const { return m_close; }
    QLabel* closeCaption() const { return m_closeCaption; }
    HighlightMask* mask() const { return m_mask; }
    QWidget* frameArea() const { return m_frameArea; }
    QWidget* titleBand() const { return m_titleBand; }

    QLineEdit* textIchi(int i) const { return m_textIchi[i]; }
    QCheckBox* checkHikae(int i) const { return m_checkHikae[i]; }
    QLineEdit* textHikae(int i) const { return m_textHikae[i]; }
    QCheckBox* checkGNo() const { return m_checkGNo; }
    QPlainTextEdit* textDenName() const { return m_textDenName; }
    QPushButton* commandCol() const { return m_commandCol; }
    // The features' controls among the hosted rows (nullptr while not handed in).
    QComboBox* comboTadashi() const;
    QCheckBox* checkSendData() const;
    QComboBox* comboAdd4() const;
    QRadioButton* optionZ(int i) const { return m_optionZ[i]; }
    QComboBox* comboZHashiSuu() const { return m_comboZHashiSuu; }
    QCheckBox* checkMenzeiKeika() const { return m_checkMenzeiKeika; }
    QCheckBox* checkNotZei() const { return m_checkNotZei; }
    QCheckBox* checkNotRTax() const { return m_checkNotRTax; }
    QLineEdit* textdZei(int i) const { return m_textdZei[i]; }
    // 印刷前に適格請求書の記載事項を確認する and PDFを保存するフォルダ, in 印刷設定.
    QualifiedInvoiceOptions* qualifiedInvoiceOptions() const { return m_qualifiedInvoice; }


signals:
    void pictureButtonReleased(int index, int mouseButton, int shift);
    void pictureButtonHovered(int index);
    void backgroundHovered();
    void chooseRuledLineColourRequested();  // CommandCol clicked

protected:
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showSettings();
    void showSlipOption(int field, int index);
    // Puts the focusable controls of hosted right after `after` in the tab order; returns the last.
    static QWidget* chainTabOrder(QWidget* after, QWidget* hosted);

    SlipDocument& m_doc;
    SlipSettings& m_settings;
    bool m_updating = false;

    QWidget* m_titleBand = nullptr;   // PictureV(2)
    QWidget* m_closeBand = nullptr;   // PictureV(1)
    QWidget* m_frameArea = nullptr;   // PictureV(5)
    QLabel* m_title = nullptr;
    PictureButton* m_close = nullptr;
    QLabel* m_closeCaption = nullptr;  // "閉じる" beside the button, which it stands for
    HighlightMask* m_mask = nullptr;
    QGroupBox* m_frames[4] = {};
    QWidget* m_productArea = nullptr;
    ProductRegisterFrame* m_productRegister = nullptr;

    QLineEdit* m_textIchi[2] = {};
    QCheckBox* m_checkHikae[3] = {};
    QLineEdit* m_textHikae[3] = {};
    QCheckBox* m_checkGNo = nullptr;
    QPlainTextEdit* m_textDenName = nullptr;
    QPushButton* m_commandCol = nullptr;
    QGridLayout* m_printGrid = nullptr;
    QGridLayout* m_slipGrid = nullptr;
    int m_nextSlipRow = 0;
    QWidget* m_lastSlipControl = nullptr;
    QRadioButton* m_optionZ[2] = {};
    QComboBox* m_comboZHashiSuu = nullptr;
    QCheckBox* m_checkMenzeiKeika = nullptr;
    QCheckBox* m_checkNotZei = nullptr;
    QCheckBox* m_checkNotRTax = nullptr;
    QLineEdit* m_textdZei[2] = {};
    QualifiedInvoiceOptions* m_qualifiedInvoice = nullptr;
};

} // namespace ksrapo
