#pragma once
// The slip page Picture1: a white sheet laid out in millimetres, carrying one widget per
// field of the slip, bound to SlipDocument both ways.
//
//   * A user's edit calls the document's setter (with the typing limits of the field);
//     a model change rewrites the widget only when its text differs, so no reaction runs
//     twice. A key released in TextKingaku(i) calls kingakuKeyReleased(i).
//   * Visibility, captions and caption colours follow the model; layoutApplied moves the
//     parts below the lines and sets the page height (LayoutForSlipSize, window side).
//   * The keys of the page (Enter chain, slip-number and date arrows, F5, the product keys of
//     the name fields), the double clicks, the selection on entering a field, the date
//     normalised on leaving it and the message box that grows while it has the focus.
//     Only those keys are taken; every other key and every input-method event reaches the
//     field untouched, so typing through an input method works everywhere.
// The positions are those of the printed slip (the screen page and the print share them).
#include "printing/SlipPageGeometry.h"
#include "printing/Seal.h"
#include "slip/SlipDocument.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace ksrapo {

class HighlightMask;
class PictureButton;

// The typing limit of a field (maxTypedLength): characters typed beyond it are refused, but
// a longer text that the program put into the field stays and may be shortened. Given the
// text before and after an edit and the caret after it, returns the text and caret to keep:
// the characters inserted last, just before the caret, are dropped until the text is no
// longer than the limit (or than it was before the edit).
struct TypedText {
    QString text;
    int cursor = 0;
};
TypedText limitTypedText(const QString& before, const QString& after, int cursor, int maxLength);

// Line breaks: the message box shows "\n", the slip holds CR LF.
QString messageToModel(const QString& widgetText);
QString messageToWidget(const QString& modelText);

class SlipPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWidthMm = 167.217;
    static constexpr double kHeight28Mm = slippage::kHeight28;
    static constexpr double kHeight7Mm = slippage::kHeight7;
    static constexpr double kSevenLineShiftMm = slippage::kSevenLineShift;  // parts below the lines
    static constexpr double kMessageHeightMm = slippage::kMessageHeight;
    static constexpr double kMessageGrowMm = 7.0;
    static constexpr double kLineTopMm = slippage::kLineTop;
    static constexpr double kLineStepMm = slippage::kLinePitch;
    static constexpr double kLineHeightMm = slippage::kLineHeight;

    explicit SlipPage(SlipDocument& doc, QWidget* parent = nullptr);

    SlipDocument& document() { return m_doc; }

    // Scale: device-independent pixels per millimetre (the screen's logical resolution, so
    // that the page and its point-sized fonts read like paper).
    double pixelsPerMm() const { return m_pxPerMm; }
    int px(double mm) const;
    // Where the line under the slip title ends (millimetres from the page's left edge): under
    // the end of the title's text, see SlipPageGeometry.h.
    double titleUnderlineRightMm() const;
    double heightMm() const { return m_heightMm; }
    QSize pageSizePixels() const;

    // The widget that shows a field (nullptr for fields without one on the page).
    QWidget* fieldWidget(SlipField f, int index = 0) const;
    QWidget* fieldWidget(const SlipFieldRef& r) const { return fieldWidget(r.field, r.index); }
    std::optional<SlipFieldRef> fieldOf(const QObject* widget) const;
    // Gives the focus to a field (the line edit of a drop-down included).
    void focusField(SlipField f, int index = 0);
    void focusField(const SlipFieldRef& r) { focusField(r.field, r.index); }
    // The rectangle of a field on the page in millimetres (its current geometry).
    QRectF fieldRectMm(SlipField f, int index = 0) const;

    // Page picture buttons 6, 13, 14, 26 and their mask (k = 6).
    PictureButton* pictureButton(int index) const;
    HighlightMask* mask() const { return m_mask; }
    // The supplier-profile buttons CommandS(0) 保存 and CommandS(1) 呼出.
    QToolButton* commandS(int i) const { return m_commandS[i]; }
    QPushButton* commanddZei() const { return m_commanddZei; }
    // On screen only: 外税 or 内税 left of the total row, as the slip's tax mode is (hidden
    // without the tax columns).
    QLabel* taxModeMark() const { return m_taxModeMark; }
    QLabel* sealBox() const { return m_sealBox; }                // PictureSTMP, hidden until a seal is loaded
    // The seal box and the supplier lines as the seal placement gives them: Text1(5..9)
    // placement.lineWidth wide; the picture at its natural size with its top-left corner at
    // placement.topLeft, or the box emptied and hidden when the placement shows no seal.
    void placeSeal(const QImage& picture, MmSize naturalSize, const SealPlacement& placement);
    QWidget* continuousPrintCover() const { return m_cover; }    // PictureComR(1), hidden
    // Continuous-print mode: the customer block (Text1(0..4) and the postal-code button) is
    // hidden under the hatched cover, which shows note (LabelComR(0)).
    void showContinuousPrintCover(const QString& note);
    QToolButton* productButton(int line) const { return m_commandHinmei[line]; }  // CommandHinmei(i) ▼

    // ComboDenpyou's list; the text of the box stays what it is.
    void setSlipTitles(const QStringList& titles);
    QStringList slipTitles() const;
    // ComboKeisyou's list.
    QStringList honorifics() const;

    // The colours of the ruled lines (red in the lowest byte): the band Label5 behind the
    // column headings, the rule Line1 under the lines, the frames and captions of the page
    // (the line colour), the heading text of LabelQ(0..4).
    void setRuledLineColours(int band, int rule, int line, int headingText);
    int bandColour() const { return m_band; }

    // The font marker: the customer block and the message take the supplier block's face,
    // the line boxes and the totals that of ComboDenpyou (sizes stay).
    void applyFontMarker();

    // Today's date for the date button, the double click and the date normalising (tests
    // fix it; the window uses the clock).
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    QDate today() const;

signals:
    void pictureButtonReleased(int index, int mouseButton, int shift);
    void pictureButtonHovered(int index);
    void backgroundHovered();                     // the pointer over the page itself
    void nextSlipNoRequested(int shift);          // F5 in TextUserNo or Text1(3), double click
    void productListRequested(int line);          // Up/Down in TextHinmei(line), its ▼ button
    void productSearchRequested(int line);        // F3 in a non-empty TextHinmei(line)
    void productNameLeft(int line);               // TextHinmei(line) lost the focus (cleaned)
    void dateEntered();                           // TextDay got the focus
    void supplierProfileRequested(int i);         // CommandS(i) clicked
    void supplierProfileHovered(int i);           // the pointer over CommandS(i)
    void wheelTurned(int delta);                  // a wheel turn over a drop-down of the page
    void sealReleased(const QPoint& globalPos);   // a mouse button released over the seal box
    void fieldFocused(QWidget* widget);           // any field got the focus
    void pageHeightChanged();
    // A file dropped anywhere on the page (its fields included): the first local file.
    void linesFileDropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    // Takes a drag or drop of files; true when the event was one.
    bool takeFileDrop(QEvent* event);

    struct Key {
        SlipField field;
        int index;
        bool operator==(const Key& o) const { return field == o.field && index == o.index; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return ::qHash(int(k.field) * 64 + k.index, seed); }

    void build();
    QLineEdit* makeEdit(SlipField f, int index, const QFont& font, Qt::Alignment align);
    QComboBox* makeCombo(SlipField f, const QFont& font, const QStringList& items);
    QLabel* makeLabel(SlipField f, int index, const QFont& font, Qt::Alignment align);
    void bindWidget(SlipField f, int index, QWidget* w);
    void place(QWidget* w, double x, double y, double width, double height);
    void applyLayout(int layout);
    struct Placement {
        QPointer<QWidget> widget;
        QRectF mm;       // at the 28-line position
        bool belowLines; // moves by the 7-line shift
    };
    QList<Placement> m_placements;
    void placeMessage();

    void onEdited(const Key& key, QLineEdit* edit, const QString& text);
    void showModel(SlipField f, int index);
    void showTaxModeMark();
    void showVisibility(SlipField f, int index);
    void showColour(SlipField f, int index);
    void syncAll();
    bool handleKey(const SlipFieldRef& ref, QKeyEvent* e);
    void focusIn(const SlipFieldRef& ref, QWidget* w, Qt::FocusReason reason);
    void focusOut(const SlipFieldRef& ref, QWidget* w, Qt::FocusReason reason);
    QString widgetText(QWidget* w) const;
    QColor captionColour(int q) const;

    SlipDocument& m_doc;
    double m_pxPerMm = 96.0 / 25.4;
    double m_heightMm = kHeight7Mm;
    double m_shiftMm = kSevenLineShiftMm;
    bool m_messageGrown = false;
    bool m_updating = false;
    int m_band = 0xC00000;
    int m_rule = 0xC00000;
    int m_line = 0xC00000;
    int m_headingText = 0xFFFFFF;
    std::function<QDate()> m_today;

    QHash<Key, QWidget*> m_widgets;
    QHash<const QObject*, SlipFieldRef> m_refs;
    QComboBox* m_comboDenpyou = nullptr;
    QComboBox* m_comboKeisyou = nullptr;
    QPlainTextEdit* m_textMss = nullptr;
    QLabel* m_label3 = nullptr;  // Label3(0), the message caption
    QToolButton* m_commandHinmei[SlipDocument::kLines] = {};
    QToolButton* m_commandS[2] = {};
    QPushButton* m_commanddZei = nullptr;
    QLabel* m_taxModeMark = nullptr;
    QLabel* m_sealBox = nullptr;
    QWidget* m_cover = nullptr;
    QHash<int, PictureButton*> m_buttons;
    HighlightMask* m_mask = nullptr;
};

} // namespace ksrapo
