#pragma once
// The consolidated invoice as the invoice window shows it, without widgets: title, closing
// month, customer and supplier blocks, the four summary amounts, the totals per rate, the
// reduced-rate note, the detail rows and the message; the hand-over from the closing-period
// panel and the CSV export.
#include "invoice/ClosingPeriod.h"
#include "receipt/ReceiptForm.h"
#include "slipfiles/SlipFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace ksrapo {

class InvoiceSettings;
class SlipDocument;

class InvoiceForm {
public:
    InvoiceForm();

    // ---- Fields (all texts) ------------------------------------------------------------------
    QString title = QStringLiteral("ご請求書");  // TextDenpyou
    QString month;                              // Combo1(0), "1月" … "12月" or typed
    // The day the billed period ends (Combo1(0) is set to its month by the hand-over), and
    // the closing period chosen by a closing day, printed beside the month; a selection by
    // hand has no period.
    QDate closesOn;
    std::optional<Period> billedPeriod;
    std::array<QString, 11> text1;              // customer 0..4, supplier 5..10
    QString honorific = QStringLiteral("様");   // ComboKeisyou
    std::array<QString, 4> text2{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                 QStringLiteral("0")};  // 繰越額, 今回お買上額(税込), (うち消費税), 今回ご請求額
    InvoiceTotals totals{};                     // [row][本体, 消費税額, 税込]
    std::array<QString, 17> captions;           // LabelQ(i) of the invoice window
    QList<DetailRow> rows;                      // the grid, heading row 0 included
    QString message;                            // TextMss

    // Text2(0..2) typed: 今回ご請求額 = 繰越額 + 今回お買上額(税込) follows (a change of
    // (うち消費税) leaves it as it is).
    void setText2(int i, const QString& value);

    // The month list: "1月" … "12月".
    static QStringList monthEntries();
    // The period as printed beside the month, "2026/10/21～2026/11/20"; empty without one, or
    // when the month shown is no longer the month the period ends in.
    QString periodText() const;
    // The reduced-rate note: the slip page's note, or nothing when the clock says a year before
    // 2020 and the month is January to September or no entry of the list.
    void updateReducedRateNote(const QString& slipNote, const QDate& today);

    // 次へ of the closing-period panel: the nine totals, the amounts, the customer block and
    // honorific of the last selected slip (as they are when nothing is selected), the
    // supplier block of the slip being edited, the detail rows with their headings from the
    // slip page's captions, and the month the billed period ends in (the closing period's
    // end, else the newest selected slip's date, else today). Nothing happens without
    // candidates.
    bool handOver(const ClosingPeriod& period, bool simplified, const QString& carriedOver,
                  const SlipDocument& slip, const InvoiceSettings& settings, const QDate& today);

    // What the receipt button hands to the receipt: both blocks, the honorific, the nine
    // totals with the rate-row captions, the grand total and the closing month with 締分.
    InvoiceReceiptSource receiptSource() const;

    // ---- CSV ---------------------------------------------------------------------------------
    // "240115 ご請求書 3月締分 山田商店.csv" (today's date, the rest made file-safe as a customer
    // name). Every "，" of the customer's name becomes "," first (the field keeps the change).
    QString csvFileName(const QDate& today);
    // The lines of the CSV file; a value holding "," or '"' is quoted, and the customer line
    // carries the invoice's own honorific.
    SlipFileText csvText(const QDate& today) const;
};

} // namespace ksrapo
