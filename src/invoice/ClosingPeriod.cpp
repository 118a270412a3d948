/*
 * Reads saved slip files into summaries and builds from them the consolidated invoice's
 * candidates, their selection, the totals per tax rate and the detail rows. gather picks the names
 * that hold the chosen slip's customer part (everything after its second "_"), reads each file
 * through one scratch document and selects all of them. selectClosingDay, setSelected and
 * selectAll only change the selection, and any change by hand resets m_closingDay to 0. totals,
 * detailRows, closingDate and lastSelected walk selection() over the stored summaries, so they
 * read no file.
 */
#include "invoice/ClosingPeriod.h"

#include "common/Folders.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"


namespace ksrapo {

namespace {

using F = SlipField;

bool hasTwoUnderscores(const QString& name)
{
    // At least two rather than exactly two, so a customer part that itself holds "_" still passes.
    return name.count(QLatin1Char('_')) >= 2;
}

// Everything after the second "_".
QString customerPartOf(const QString& name)
{
    // For "240115_3_ABC", first is 6 and second is 8, giving "ABC"; a name with fewer than two "_"
    // gives an empty string.
    const qsizetype first = name.indexOf(QLatin1Char('_'));
    const qsizetype second = first < 0 ? -1 : name.indexOf(QLatin1Char('_'), first + 1);
    return second < 0 ? QString() : name.mid(second + 1);
}

// Whether name holds text anywhere (as QString::contains). Most names of a large folder do
// not even hold text's first character, which a vectorised search for that one character
// rules out quickly; only where it occurs is the rest compared.
bool holds(QStringView name, QStringView text)
{
    // An empty customer part matches every name, so gather then takes every name with two "_".
    if (text.isEmpty())
        return true;
    // The loop ends once a match starting at `at` would run past the end of name, so sliced never
    // reaches beyond it.
    for (qsizetype at = name.indexOf(text.front()); at >= 0 && at + text.size() <= name.size();
         at = name.indexOf(text.front(), at + 1))
        if (name.sliced(at, text.size()) == text)
            return true;
    return false;
}

QString plain(const ExactNumber& n)
{
    return n.toPlainText();
}

} // namespace

SlipSummary readSlipSummary(SlipDocument& scratch, const QString& folder, const QString& name)
{
    QByteArray bytes;
    // An unreadable file still gives a summary that carries its name, with ok false and default
    // totals, so gather keeps it as a candidate counted as 0.
    if (readSlipFileBytes(joinPath(folder, name), bytes) != SlipReadOk) {
        SlipSummary s;
        s.name = name;
        return s;
    }
    return slipSummaryOf(scratch, name, bytes);
}

SlipSummary slipSummaryOf(SlipDocument& scratch, const QString& name, const QByteArray& bytes)
{
    SlipSummary s;
    s.name = name;
    // This read overwrites scratch, so every field below is copied out before the next file reuses
    // the document.
    const SlipReadResult read = readSlipBytes(scratch, bytes);
    s.form = read.form;
    // On a failed read only the form is kept, and ok stays false.
    if (!read.ok())
        return s;
    s.ok = true;
    s.day = scratch.text(F::TextDay);
    s.number = read.storedSlipNumber;  // copied as stored, as the file holds it
    // The oldest form carries no marks, so its lines keep an empty mark; the other forms get "※"
    // or a full-width space.
    const bool oldest = read.form == SlipFileForm::Oldest;
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        SlipSummary::Line line{scratch.text(F::TextHinmei, i), QString(), scratch.text(F::TextSuu, i),
                               scratch.text(F::TextTanka, i), scratch.text(F::TextKingaku, i)};
        // A line with no name, quantity, unit price or amount is skipped, so lines holds only the
        // lines with content, in line order.
        if (line.hinmei.isEmpty() && line.suu.isEmpty() && line.tanka.isEmpty() && line.kingaku.isEmpty())
            continue;
        if (!oldest)
            line.mark = scratch.markInEffect(i) ? QStringLiteral("※") : QStringLiteral("　");
        s.lines.append(line);
    }
    // Rows 0 and 1 are the two tax-rate rows; the grand total comes separately from the total row.
    for (int r = 0; r < 2; ++r) {
        s.shoukei[r] = exactValue(scratch.text(F::LabelShoukei, r));
        s.zeikin[r] = exactValue(scratch.text(F::LabelZeikin, r));
        s.goukei[r] = exactValue(scratch.text(F::LabelGoukei, r));
    }
    s.grandTotal = exactValue(scratch.text(F::LabelGoukei, rate_row::Total));
    for (int k = 0; k < 5; ++k)
        s.customer[k] = scratch.text(F::Text1, k);
    s.honorific = scratch.text(F::ComboKeisyou);
    return s;
}

QStringList closingDayEntries()
{
    return {QStringLiteral("締め日の選択"), QStringLiteral("05日締め"), QStringLiteral("10日締め"),
            QStringLiteral("15日締め"),     QStringLiteral("20日締め"), QStringLiteral("25日締め"),
            QStringLiteral("月末締め")};
}

std::optional<QDate> dateOfSlipName(const QString& name)
{
    // The first six characters are read as yyMMdd after "20" is put in front, so "240115_…" gives
    // 2024-01-15; a name that does not begin with a valid date gives nothing.
    const QDate d = QDate::fromString(QStringLiteral("20") + name.left(6), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<Period> closingPeriodOf(int entry, const QDate& reference)
{
    const QStringList entries = closingDayEntries();
    // Entry 0, the prompt entry, and any index outside the list give no period.
    if (entry <= 0 || entry >= entries.size() || !reference.isValid())
        return std::nullopt;
    // Month end covers the whole month of the reference date: a reference of 2024-02-10 gives
    // 2024-02-01 to 2024-02-29.
    if (entry == entries.size() - 1) {  // 月末締め
        const QDate first(reference.year(), reference.month(), 1);
        return Period{first, first.addMonths(1).addDays(-1)};
    }
    // The day is the first two characters of the entry. For "20日締め" with a reference of
    // 2024-01-25, the end 2024-01-20 lies before the reference and moves to 2024-02-20, giving
    // 2024-01-21 to 2024-02-20.
    const int day = entries.at(entry).left(2).toInt();
    QDate end(reference.year(), reference.month(), day);
    if (end < reference)
        end = end.addMonths(1);
    return Period{end.addMonths(-1).addDays(1), end};
}

bool ClosingPeriod::gather(const QString& folder, const QStringList& names, const QString& chosen,
                           const QByteArray* chosenBytes)
{
    // The refusal comes before any member changes, so the earlier candidates and selection stay.
    if (!hasTwoUnderscores(chosen)) {
        if (m_prompter)
            m_prompter->inform(QStringLiteral("以前のバージョンで作成されたデータからは計算できません"),
                               PromptIcon::Information, QStringLiteral("計算"));
        return false;
    }
    m_customer = customerPartOf(chosen);
    // A name without a leading date leaves the reference invalid, and selectClosingDay then
    // applies no period.
    m_reference = dateOfSlipName(chosen).value_or(QDate());
    m_candidates.clear();
    // The names are looked at first, so that the list of candidates is made at its size once.
    QStringList picked;
    // A candidate must hold the customer part and also have two "_", so names of the older form
    // are never taken.
    for (const QString& name : names)
        if (holds(name, m_customer) && hasTwoUnderscores(name))
            picked << name;
    m_candidates.reserve(picked.size());
    SlipDocument scratch;
    QStringList unreadable;
    for (const QString& name : std::as_const(picked)) {
        // The chosen slip's bytes, when given, are summarised as they are and not read from the
        // folder again.
        if (chosenBytes && name == chosen)
            m_candidates.append(slipSummaryOf(scratch, name, *chosenBytes));
        else
            m_candidates.append(readSlipSummary(scratch, folder, name));  // moved in
        // An unreadable file stays a candidate with zero totals and is only collected here for the
        // message below.
        if (!m_candidates.last().ok)
            unreadable << name;
    }
    m_selected = QList<bool>(m_candidates.size(), true);
    m_closingDay = 0;
    if (!unreadable.isEmpty() && m_prompter)
        m_prompter->warn(QStringLiteral("次の伝票ファイルは読み込めなかったため、0円として数えます。\n") +
                             unreadable.join(QLatin1Char('\n')),
                         QStringLiteral("計算"));
    return true;
}

void ClosingPeriod::setSelected(int i, bool on)
{
    // An index out of range, or a value that does not change, is ignored, so only a real change by
    // hand clears the closing day.
    if (i >= 0 && i < m_selected.size() && m_selected.at(i) != on) {
        m_selected[i] = on;
        m_closingDay = 0;
    }
}

void ClosingPeriod::selectAll()
{
    m_selected.fill(true);
    m_closingDay = 0;
}

QList<int> ClosingPeriod::selection() const
{
    QList<int> out;
    for (int i = 0; i < m_selected.size(); ++i)
        if (m_selected.at(i))
            out << i;
    return out;
}

void ClosingPeriod::selectClosingDay(int entry)
{
    // Without candidates or a period, the closing day goes back to 0 and the selection stays as it
    // was.
    const std::optional<Period> p = m_candidates.isEmpty() ? std::nullopt : closingPeriodOf(entry, m_reference);
    if (!p) {
        m_closingDay = 0;
        return;
    }
    if (m_prompter)
        m_prompter->inform(p->start.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" ～ ") +
                               p->end.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("\nを選択します"),
                           PromptIcon::None, QStringLiteral("選択"));
    for (int i = 0; i < m_candidates.size(); ++i) {
        const std::optional<QDate> d = dateOfSlipName(m_candidates.at(i).name);
        // A candidate whose name holds no date is deselected; the others are selected only when
        // their date lies within the period, both ends included.
        m_selected[i] = d && *d >= p->start && *d <= p->end;
    }
    m_closingDay = entry;
}

std::optional<Period> ClosingPeriod::selectedPeriod() const
{
    // The period is computed again from the stored entry and reference date, so it always matches
    // closingDay().
    return m_closingDay == 0 ? std::nullopt : closingPeriodOf(m_closingDay, m_reference);
}

std::optional<QDate> ClosingPeriod::closingDate() const
{
    if (const std::optional<Period> p = selectedPeriod())
        return p->end;
    std::optional<QDate> latest;
    // Without a closing day, the newest date among the selected names is used; undated names are
    // skipped, and nothing results when no selected name has a date.
    for (int i : selection()) {
        const std::optional<QDate> d = dateOfSlipName(m_candidates.at(i).name);
        if (d && (!latest || *d > *latest))
            latest = d;
    }
    return latest;
}

InvoiceTotals ClosingPeriod::totals() const
{
    // Rows 0 and 1 add up each selected slip's two rate rows, and row 2 is then their sum, column
    // by column.
    InvoiceTotals t{};
    for (int i : selection()) {
        const SlipSummary& s = m_candidates.at(i);
        for (int r = 0; r < 2; ++r) {
            t[r][0] = t[r][0] + s.shoukei[r];
            t[r][1] = t[r][1] + s.zeikin[r];
            t[r][2] = t[r][2] + s.goukei[r];
        }
    }
    for (int c = 0; c < 3; ++c)
        t[2][c] = t[0][c] + t[1][c];
    return t;
}

QList<DetailRow> ClosingPeriod::detailRows(bool simplified) const
{
    QList<DetailRow> rows;
    // Eight rows per candidate is only a reservation; a slip that needs more rows makes the list
    // grow.
    rows.reserve(m_candidates.size() * 8);
    for (int i : selection()) {
        const SlipSummary& s = m_candidates.at(i);
        const qsizetype first = rows.size();
        if (!simplified)
            for (const SlipSummary::Line& l : s.lines)
                rows.append(DetailRow{QString(), QString(), l.hinmei, l.mark, l.suu, l.tanka, l.kingaku, QString()});
        // A slip with no lines, an unreadable one among them, still gets one empty row to hold its
        // date, number and total.
        if (s.lines.isEmpty())
            rows.append(DetailRow{});
        // In simplified mode the lines are skipped and one more row is added, so a slip with no
        // lines gets two rows: the date and number on the first, the total on the second.
        if (simplified)
            rows.append(DetailRow{});
        rows[first][0] = s.day;
        rows[first][1] = s.number;
        rows.last()[simplified ? 6 : 7] = plain(s.grandTotal);
    }
    return rows;
}

const SlipSummary* ClosingPeriod::lastSelected() const
{
    const QList<int> picked = selection();
    // The pointer points into the candidate list and holds only until the candidates are gathered
    // again.
    return picked.isEmpty() ? nullptr : &m_candidates.at(picked.last());
}

} // namespace ksrapo
