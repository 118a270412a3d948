#pragma once
// The receipt (領収証) of the receipt window Form3, without widgets: its fields, the fill from
// the slip and from the consolidated invoice, the rules of its fields and the receipt
// settings file rapoR.ini.
//
// Fields (the names of the window's controls):
//   Text1(0..4)   the customer: postal code, two address lines, name, bottom line
//   ComboKeisyou  the honorific after the name
//   Text1(5..10)  the supplier block
//   Text2(0)      the amount, with thousands separators
//   Text2(1)      但し書き, what the payment is for
//   Text2(5)      the receipt date
//   Combo1(0)     the amount mark ("\" or "金"), Combo1(1) the end mark ("-", "※", "也")
//   CheckZOOM     縮小して印刷する: the print is reduced to 70/99 and turned to landscape
//   LabelShoukei, LabelZeikin, LabelGoukei (rows 0..2), the totals as the source has them
//   LabelQ(i)     the captions; 14 and 15 are the rate-row captions of the source
// Every fill rewrites all data fields; the marks and CheckZOOM come from the settings file
// and stay. Every change emits changed(); the window shows the fields from there.
//
// The settings file: line 1 the amount mark, line 2 the end mark, line 3 "0" or "1" for
// CheckZOOM, lines 4 to 6 empty (code page 932, CR LF). It is read when the window loads and
// rewritten on each change of a mark or of CheckZOOM while the window is shown.
#include "common/TextFile.h"
#include "printing/Seal.h"
#include "receipt/ReceiptSettings.h"
#include "slip/SlipSettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>

namespace ksrapo {

class SlipDocument;

inline const QString kReceiptSettingsFileName = QStringLiteral("rapoR.ini");
// The receipt settings file in the data folder.
QString receiptSettingsPath();

// What the consolidated-invoice window hands over to the receipt.
struct InvoiceReceiptSource {
    std::array<QString, 11> text1;
    QString keisyou;
    QString grandTotal;              // its grand total, a number text
    QString closingPeriod;           // its closing-period text
    QString closingCaption = QStringLiteral("締分");  // the caption of its LabelQ(5)
    std::array<QString, 3> shoukei, zeikin, goukei;
    std::array<QString, 2> rateRowCaptions;
};

class ReceiptForm : public QObject {
    Q_OBJECT
public:
    explicit ReceiptForm(QObject* parent = nullptr);

    // ---- Fields -----------------------------------------------------------------------------
    QString text1(int i) const { return m_text1.at(i); }
    void setText1(int i, const QString& text);
    QString keisyou() const { return m_keisyou; }
    void setKeisyou(const QString& text);
    // Text2(i) for i = 0 (amount), 1 (但し書き), 5 (date); other indexes do not exist.
    QString text2(int i) const;
    void setText2(int i, const QString& text);
    QString mark(int i) const { return m_marks.at(i); }  // Combo1(0), Combo1(1)
    void setMark(int i, const QString& text);
    bool zoom() const { return m_zoom; }
    void setZoom(bool on);
    QString shoukei(int j) const { return m_shoukei.at(j); }
    QString zeikin(int j) const { return m_zeikin.at(j); }
    QString goukei(int j) const { return m_goukei.at(j); }
    QString caption(int i) const;  // LabelQ(i); empty for a caption that does not exist
    ColorValue colour() const { return m_colour; }  // receipt colour R
    SealState& seal() { return m_seal; }
    const SealState& seal() const { return m_seal; }
    // Where the seal stands beside the supplier lines, and their widths.
    SealPlacement sealPlacement() const;

    // The lists of the mark boxes and of the honorific.
    static QStringList amountMarkChoices();  // "\", "金"
    static QStringList endMarkChoices();     // "-", "※", "也"
    static QStringList keisyouChoices();     // "様", "御中", "殿", "宛"

    // ---- Fills ------------------------------------------------------------------------------
    // From the slip: customer and supplier blocks and honorific, the grand total as "#,###"
    // (a total of 0 gives an empty amount), 但し書き by the setting 領収証の但し書き (no
    // choice keeps the previous text), the slip date, the nine totals, the rate-row captions,
    // the seal (placed beside the supplier lines) and the receipt colour.
    void fillFromSlip(const SlipDocument& slip, const SlipSettings& settings, const ReceiptSettings& receiptSettings,
                      const SealState& seal);
    // From the consolidated invoice: the same, with its fields and totals, its closing-period
    // text and caption as 但し書き and today's date (yyyy/MM/dd).
    void fillFromInvoice(const InvoiceReceiptSource& source, const SlipSettings& settings,
                         const SealState& seal, const QDate& today);

    // The composed amount line: amount mark, amount and end mark (\12,000-, 金12,000也).
    QString amountLine() const;

    // ---- Settings file ----------------------------------------------------------------------
    // The file this form reads and writes (the data folder's rapoR.ini unless set).
    QString settingsPath() const { return m_settingsPath; }
    void setSettingsPath(const QString& path) { m_settingsPath = path; }
    // Reads the file when it exists: a file of fewer lines keeps the defaults for what is
    // missing; a file that cannot be read keeps them all. No message.
    void loadSettings();
    // The same for a file already read.
    void applySettingsLines(const TextReadResult& read);
    // Writes the file now; returns an empty text or the reason it was not written (the old
    // file then stays).
    QString writeSettings() const;
    // The lines writeSettings writes.
    QStringList settingsLines() const;
    // While shown, every change of a mark or of CheckZOOM rewrites the file; a write that
    // failed is reported by settingsWriteFailed (the window tells the user).
    void setShown(bool shown) { m_shown = shown; }
    bool shown() const { return m_shown; }

signals:
    void changed();
    void settingsWriteFailed(const QString& error);

private:
    void settingsChanged();
    void fillCommon(const std::array<QString, 11>& text1, const QString& keisyou, const QString& amount,
                    const std::array<QString, 3>& shoukei, const std::array<QString, 3>& zeikin,
                    const std::array<QString, 3>& goukei, const std::array<QString, 2>& rateCaptions,
                    const SlipSettings& settings, const SealState& seal);

    std::array<QString, 11> m_text1;
    QString m_keisyou = QStringLiteral("様");
    QString m_amount, m_note, m_date;
    std::array<QString, 2> m_marks = {QStringLiteral("\\"), QStringLiteral("-")};
    bool m_zoom = false;
    std::array<QString, 3> m_shoukei, m_zeikin, m_goukei;
    std::array<QString, 2> m_rateCaptions;
    ColorValue m_colour = kDefaultRuledLineColour;
    SealState m_seal;
    QString m_settingsPath;
    bool m_shown = false;
};

// Removes CR LF pairs and lone CR characters (the rule of every text box of the receipt).
QString receiptFieldText(const QString& text);

} // namespace ksrapo
