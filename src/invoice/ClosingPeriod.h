#pragma once
// The closing-period panel of the consolidated invoice, without widgets: one customer's saved
// slips as candidates, the selection by a closing day or by hand, the totals per tax rate of
// the selected slips and the detail rows of the invoice.
//
// Each candidate's file is read once, when the candidates are gathered; the totals and the
// rows are then made from what was read, however often the selection changes. A file that
// cannot be read, or ends early, never stops the others: it counts as 0, gives one empty row,
// and is named in one message after the gathering.
#include "common/Numeric.h"
#include "slipfiles/SlipFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace ksrapo {

class Prompter;

// What the invoice takes from one saved slip.
struct SlipSummary {
    struct Line {
        QString hinmei, mark, suu, tanka, kingaku;
    };
    QString name;
    bool ok = false;              // read completely
    SlipFileForm form = SlipFileForm::Unknown;
    QString day, number;          // TextDay, TextUserNo as stored
    QList<Line> lines;            // the lines with content, in line order
    ExactNumber shoukei[2], zeikin[2], goukei[2];  // rate rows 0 and 1
    ExactNumber grandTotal;       // LabelGoukei(2)
    QString customer[5];          // Text1(0..4)
    QString honorific;            // ComboKeisyou
};

// Reads one slip file of any form into a summary. scratch is a slip document used for the
// reading (one for many files, so that no file costs a new document); its contents are
// overwritten. A failed read gives ok = false with zero totals and no lines.
SlipSummary readSlipSummary(SlipDocument& scratch, const QString& folder, const QString& name);
// The same summary of a slip file's bytes already read.
SlipSummary slipSummaryOf(SlipDocument& scratch, const QString& name, const QByteArray& bytes);

// The nine totals: [row][column], rows 0 standard rate, 1 reduced rate, 2 both; columns
// 0 本体, 1 消費税額, 2 税込.
using InvoiceTotals = std::array<std::array<ExactNumber, 3>, 3>;

// One row of the detail grid: columns 0 日付, 1 伝票No, 2 品名, 3 mark, 4 数量, 5 単価, 6 金額,
// 7 the slip's total.
using DetailRow = std::array<QString, 8>;

// The closing days of ComboGD: "締め日の選択", "05日締め" … "25日締め", "月末締め".
QStringList closingDayEntries();

struct Period {
    QDate start, end;
};
// The period of closing-day entry `entry` (an index of closingDayEntries()) around the
// reference date; nothing for entry 0 or an invalid date.
std::optional<Period> closingPeriodOf(int entry, const QDate& reference);

// The date a slip file name begins with ("240115_…" → 2024/01/15), if it is one.
std::optional<QDate> dateOfSlipName(const QString& name);

class ClosingPeriod {
public:
    explicit ClosingPeriod(Prompter* prompter = nullptr) : m_prompter(prompter) {}
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    // The candidates for the slip `chosen` of folder, whose sorted listing is `names`: every
    // name with two "_" that holds the chosen slip's customer part, all selected. A chosen
    // name without two "_" gets "以前のバージョンで作成されたデータからは計算できません"
    // (information, title "計算") and false; nothing changes then. Files that could not be
    // read are named in one message. Each candidate's file is opened once; chosenBytes, when
    // given, is the chosen slip's file as the caller has just read it, which is not read again.
    bool gather(const QString& folder, const QStringList& names, const QString& chosen,
                const QByteArray* chosenBytes = nullptr);

    QString customerPart() const { return m_customer; }
    QDate referenceDate() const { return m_reference; }
    const QList<SlipSummary>& candidates() const { return m_candidates; }
    bool isSelected(int i) const { return m_selected.value(i); }
    void setSelected(int i, bool on);
    void selectAll();
    QList<int> selection() const;

    // ComboGD: selects the candidates of the period after saying it (S ～ E, "を選択します",
    // OK, title "選択"). Nothing for entry 0, no candidates or an invalid reference date.
    // The same entry chosen again applies its period again (after a selection by hand).
    void selectClosingDay(int entry);
    // The entry ComboGD shows: the closing day the selection was made by, or 0 ("締め日の選択",
    // no period) after gathering, selecting all, a change of the selection by hand, or a
    // choice that applied no period, so that the list never shows a period other than the
    // one selected.
    int closingDay() const { return m_closingDay; }
    // The period the selection was made by: that of closingDay() around the reference date,
    // nothing after a selection by hand.
    std::optional<Period> selectedPeriod() const;
    // The day the billed period ends, which names the invoice's month: the end of the period
    // chosen by a closing day, else the latest date among the selected slips (a selection by
    // hand ends with its newest slip); nothing when no selected slip's name begins with a date.
    std::optional<QDate> closingDate() const;

    InvoiceTotals totals() const;

    // The rows of the grid for the selection: one per line with content (or one for a slip
    // without), the date and number on the slip's first row, its total in column 7 of its last
    // row; simplified: one more row per slip with the total in column 6.
    QList<DetailRow> detailRows(bool simplified) const;
    // The last selected candidate (its customer block goes onto the invoice), if any.
    const SlipSummary* lastSelected() const;

private:
    Prompter* m_prompter = nullptr;
    QString m_customer;
    QDate m_reference;
    QList<SlipSummary> m_candidates;
    QList<bool> m_selected;
    int m_closingDay = 0;
};

} // namespace ksrapo
