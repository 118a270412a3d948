/*
 * Turns one slip or one consolidated invoice into a PINT Document. fromSlip and fromInvoice both
 * fill the buyer, let checkParties derive the seller, the profile and the endpoints, and put every
 * slip line into one of two tax-rate rows. makeLines then gives each line a whole-yen amount so
 * that each row adds up to its taxable total, and setRates fills each row's rate. The profile is
 * Billing when the supplier block has a usable registration number: taxable amounts then come from
 * shoukei, with zeikin as the tax. Otherwise they come from goukei, with no tax. Each builder
 * stops at the first failure and returns the Built with its message and rule set, without setting
 * ok.
 */
#include "pint/PintDocument.h"

#include "common/FullWidth.h"
#include "invoice/ClosingPeriod.h"
#include "invoice/InvoiceForm.h"
#include "slip/QualifiedInvoice.h"
#include "slip/SlipDocument.h"
#include "slip/TaxEngine.h"

#include <QRegularExpression>
#include <algorithm>

namespace ksrapo::pint {

// Any profile other than Billing maps to the non-tax value, here and in the two functions below.
QString customizationId(Profile profile)
{
    return profile == Profile::Billing ? QStringLiteral("urn:peppol:pint:billing-1@jp-1")
                                       : QStringLiteral("urn:peppol:pint:nontaxinvoice-1@jp-1");
}

QString profileName(Profile profile)
{
    return profile == Profile::Billing ? QStringLiteral("billing") : QStringLiteral("nontaxinvoice");
}

QString invoiceTypeCode(Profile profile)
{
    return profile == Profile::Billing ? QStringLiteral("380") : QStringLiteral("480");
}

// Splits at the first colon, so "0221:T1234567890123" gives scheme "0221" and id "T1234567890123".
// Text without a colon gives nullopt; an empty scheme or id is still returned and left for
// endpointProblem to refuse.
std::optional<Endpoint> parseEndpoint(const QString& text)
{
    const QString t = toHalfWidth(text).trimmed();
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    return Endpoint{t.left(colon).trimmed(), t.mid(colon + 1).trimmed()};
}

// Checks run in order: id present, scheme of four digits, then the id's shape for that scheme. Any
// other four-digit scheme is refused. An empty text means the endpoint is accepted.
QString endpointProblem(const Endpoint& e)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    static const QRegularExpression corporate(QStringLiteral("^[0-9]{13}$"));
    static const QRegularExpression registration(QStringLiteral("^T[0-9]{13}$"));
    if (e.id.isEmpty())
        return QStringLiteral("アドレスの番号が空です");
    if (!fourDigits.match(e.scheme).hasMatch())
        return QStringLiteral("アドレスの種類「%1」は4桁の数字ではありません").arg(e.scheme);
    if (e.scheme == kCorporateNumberScheme) {
        if (!corporate.match(e.id).hasMatch())
            return QStringLiteral("0188（法人番号）のアドレスは13桁の数字です（「%1」）").arg(e.id);
        return {};
    }
    if (e.scheme == kRegistrationNumberScheme) {
        if (!registration.match(e.id).hasMatch())
            return QStringLiteral("0221（登録番号）のアドレスは「T」と13桁の数字です（「%1」）").arg(e.id);
        return {};
    }
    return QStringLiteral("アドレスの種類「%1」には対応していません（0188 または 0221）").arg(e.scheme);
}

// The seller's endpoint is derived from the registration number, as "T" plus its digits under the
// registration scheme; there is none when findRegistrationNumber finds no usable number.
std::optional<Endpoint> defaultSellerEndpoint(const QStringList& supplierLines)
{
    const RegistrationNumber reg = findRegistrationNumber(supplierLines);
    if (!reg.usable())
        return std::nullopt;
    return Endpoint{kRegistrationNumberScheme, QStringLiteral("T") + reg.digits};
}

namespace {

// "\r\n" is replaced before the single characters, so a Windows line break becomes one space, not
// two.
QString clean(const QString& s)
{
    QString t = s;
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

bool isBlank(const QString& s)
{
    // Every ideographic space (U+3000), wherever it stands, is removed after clean, so a field
    // holding only full-width blanks counts as blank.
    return clean(s).remove(QChar(0x3000)).isEmpty();
}

// A postal code at the start of a line: "〒100-0001", "〒 1000001", "100-0001 東京都…".
const QRegularExpression& postalPattern()
{
    // Group 1 is three digits, an optional hyphen and four digits, with no digit after them; group
    // 2 is the rest of the line. For example, "〒 100-0001 東京都" gives "100-0001" and "東京都".
    static const QRegularExpression re(QStringLiteral("^\\s*(?:〒\\s*)?([0-9]{3}-?[0-9]{4})(?![0-9])\\s*(.*)$"));
    return re;
}

// The hyphen is kept: "〒 100-0001" becomes "100-0001".
QString postalCodeOf(const QString& text)
{
    QString t = toHalfWidth(clean(text));
    t.remove(QChar(0x3012));  // 〒
    t.remove(QLatin1Char(' '));
    return t;
}

bool isTelephoneLine(const QString& line)
{
    static const QRegularExpression re(QStringLiteral("(TEL|Tel|tel|FAX|Fax|fax|電話|℡|ＴＥＬ|ＦＡＸ)"));
    return re.match(line).hasMatch();
}

// In the two-rate era, a marked line goes to row 1 and an unmarked line to row 0. Outside that era
// every line goes to row 1, whatever its mark.
int rowOf(bool twoRateEra, bool marked) { return twoRateEra && marked ? 1 : (twoRateEra ? 0 : 1); }

QString rowCaption(const ExactNumber& percent) { return percent.toPlainText() + QStringLiteral("%対象"); }

// Fills the two rate rows' caption, category and rate. False with a message when a used row
// has no rate above 0.
bool setRates(Document& doc, const QString rates[2], bool twoRateEra, Built& fail)
{
    for (int r = 0; r < 2; ++r) {
        TaxRow& row = doc.rows[r];
        row.percent = exactValue(toHalfWidth(rates[r]));
        row.caption = rowCaption(row.percent);
        // Row 1 gets category AA only in the two-rate era; in every other case both rows are S.
        row.category = (r == 1 && twoRateEra) ? QStringLiteral("AA") : QStringLiteral("S");
        // Only used rows are checked, so an unused row may keep a zero or unreadable rate without
        // failing.
        if (row.used && !(ExactNumber(0) < row.percent)) {
            fail.message = QStringLiteral("税率「%1」の行があります。電子インボイスの税率は0より大きい数値でなければなりません")
                               .arg(rates[r]);
            fail.rule = QStringLiteral("aligned-ibrp-cl-01-jp");
            return false;
        }
    }
    return true;
}

// One line of a slip before its amount is made whole.
struct RawLine {
    QString hinmei, bikou, suu, tanka, kingaku;
    int row = 0;
};

// A quantity or a unit price makes this an amount line even when its amount is zero. With neither,
// only a nonzero amount does.
bool isAmountLine(const RawLine& l)
{
    if (!isBlank(l.suu) || !isBlank(l.tanka))
        return true;
    return !isBlank(l.kingaku) && !exactValue(l.kingaku).isZero();
}

QString textLineNote(const RawLine& l)
{
    QStringList parts;
    if (!isBlank(l.hinmei))
        parts << clean(l.hinmei);
    if (!isBlank(l.bikou))
        parts << clean(l.bikou);
    return parts.join(QLatin1Char(' '));
}

// The lines of one slip with whole amounts adding up to target[r] for each rate row. Text-only
// lines go to notes. False with a message when a row has an amount but no line to carry it.
bool makeLines(const QList<RawLine>& raw, const qint64 target[2], const QDate& date, const QString& documentId,
               QList<Line>& out, QStringList& notes, QString& error)
{
    qint64 sum[2] = {0, 0};
    struct Pending {
        RawLine raw;
        ExactNumber exact;
        qint64 base = 0;
    };
    QList<Pending> lines;
    // Every raw line passes through tax::addToSum, so sum[r] is kept the way the row's sum is
    // kept. An amount line's base is the whole amount it added to that running sum. Text-only
    // lines add to the sum too, but they become notes, not lines.
    for (const RawLine& l : raw) {
        const ExactNumber exact = exactValue(l.kingaku);
        const qint64 before = sum[l.row];
        sum[l.row] = tax::addToSum(sum[l.row], exact);
        if (!isAmountLine(l)) {
            const QString note = textLineNote(l);
            if (!note.isEmpty())
                notes << note;
            continue;
        }
        lines.append(Pending{l, exact, sum[l.row] - before});
    }
    // The second pass spreads each row's gap to its target over the row's lines in proportion to
    // their bases. Each line gets the rounded share of the running total minus what earlier lines
    // already got, so the rounding never piles up on one line.
    for (int r = 0; r < 2; ++r) {
        const qint64 delta = target[r] - sum[r];
        qint64 cumulative = 0;
        qint64 given = 0;
        int first = -1;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].raw.row != r)
                continue;
            if (first < 0)
                first = i;
            if (sum[r] == 0 || delta == 0)
                continue;
            cumulative += lines[i].base;
            // For example, with bases 100 and 200, sum 300 and target 301 (delta 1): the first
            // line's upTo is round(1×100/300) = 0, so it stays 100. The second line's upTo is
            // round(1×300/300) = 1, so it becomes 201, and the row totals 301.
            const qint64 upTo = (ExactNumber(delta) * ExactNumber(cumulative) / ExactNumber(sum[r])).roundedHalfAway();
            lines[i].base += upTo - given;
            given = upTo;
        }
        // A row without any amount line fails only when its target is nonzero.
        if (first < 0) {
            if (target[r] != 0) {
                error = QStringLiteral("%1の金額 %2 円を載せる明細行がありません").arg(r == 0 ? QStringLiteral("標準税率") : QStringLiteral("軽減税率")).arg(target[r]);
                return false;
            }
            continue;
        }
        // When the bases total zero there is nothing to take a proportion of, so the row's first
        // line takes the whole delta.
        if (sum[r] == 0 && delta != 0)
            lines[first].base += delta;
    }
    for (const Pending& p : lines) {
        Line line;
        line.name = isBlank(p.raw.hinmei) ? QStringLiteral("（品名なし）") : clean(p.raw.hinmei);
        line.note = clean(p.raw.bikou);
        line.amount = p.base;
        line.row = p.raw.row;
        line.date = date;
        line.documentId = clean(documentId);
        // A zero quantity becomes 1 and a negative quantity becomes positive; the sign comes back
        // below from the line's amount. For example, a blank quantity with amount -500 gives
        // quantity -1 and price 500.
        ExactNumber q = exactValue(p.raw.suu);
        if (q.isZero())
            q = ExactNumber(1);
        if (q.isNegative())
            q = -q;
        // The price comes from the slip's exact amount unless the whole base differs from it. For
        // example, quantity 3 with amount 100 left as it was gives price 100/3, while a base
        // raised to 101 gives 101/3.
        const bool adjusted = !(ExactNumber(p.base) == p.exact);
        ExactNumber source = adjusted ? ExactNumber(p.base) : p.exact;
        if (source.isNegative())
            source = -source;
        line.price = source / q;
        line.quantity = line.amount < 0 ? -q : q;
        out.append(line);
    }
    return true;
}

// Rounds half away from zero, so "12.5" gives 13 and "-12.5" gives -13.
qint64 whole(const QString& text) { return exactValue(text).roundedHalfAway(); }

// Line breaks become "\n", each part is trimmed, empty parts are dropped, and the rest are joined
// with one line break.
QString joinedNote(const QStringList& parts)
{
    QStringList kept;
    for (const QString& p : parts) {
        QString t = p;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        t = t.trimmed();
        if (!t.isEmpty())
            kept << t;
    }
    return kept.join(QLatin1Char('\n'));
}

// A comma goes before every third digit counted from the right, so 1234567 gives "1,234,567" and
// -1000 gives "-1,000".
QString grouped(qint64 v)
{
    QString digits = QString::number(v < 0 ? -v : v);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return (v < 0 ? QStringLiteral("-") : QString()) + digits;
}

// Takes the postal code from the first field, the address from the next two non-blank fields
// (blank ones are dropped), and the name from the last.
Party customerParty(const QString& postal, const QString& a1, const QString& a2, const QString& name)
{
    Party p;
    p.name = clean(name);
    p.postalCode = postalCodeOf(postal);
    for (const QString& a : {a1, a2})
        if (!isBlank(a))
            p.address << clean(a);
    return p;
}

// The buyer must already be filled in. The seller, its taxId and the profile are set here. The
// checks run in a fixed order — seller name, buyer name, seller endpoint, buyer endpoint, then
// each endpoint's form — and the first failure found is the one reported.
bool checkParties(Document& doc, const Addresses& addresses, const QStringList& supplierLines, Built& fail)
{
    doc.seller = supplierParty(supplierLines);
    const RegistrationNumber reg = findRegistrationNumber(supplierLines);
    doc.profile = reg.usable() ? Profile::Billing : Profile::NonTax;
    if (doc.profile == Profile::Billing)
        doc.seller.taxId = QStringLiteral("T") + reg.digits;
    if (doc.seller.name.isEmpty()) {
        fail.rule = QStringLiteral("ibr-006");
        fail.message = QStringLiteral("納品元の名前（4行目）がありません");
        return false;
    }
    if (doc.buyer.name.isEmpty()) {
        fail.rule = QStringLiteral("ibr-007");
        fail.message = QStringLiteral("取引先の名前がありません");
        return false;
    }
    doc.seller.endpoint = addresses.seller;
    doc.buyer.endpoint = addresses.buyer;
    if (addresses.seller.isEmpty()) {
        fail.rule = QStringLiteral("ibr-081");
        fail.message = QStringLiteral("納品元（自社）の電子インボイスのアドレスがありません");
        return false;
    }
    if (addresses.buyer.isEmpty()) {
        fail.rule = QStringLiteral("ibr-080");
        fail.message = QStringLiteral("取引先「%1」の電子インボイスのアドレスがありません").arg(doc.buyer.name);
        return false;
    }
    for (const auto& [who, e] : {std::pair{QStringLiteral("納品元"), addresses.seller}, std::pair{QStringLiteral("取引先"), addresses.buyer}}) {
        const QString problem = endpointProblem(e);
        if (!problem.isEmpty()) {
            fail.rule = QStringLiteral("ibr-cl-25");
            fail.message = who + QStringLiteral("のアドレス「") + e.text() + QStringLiteral("」: ") + problem;
            return false;
        }
    }
    return true;
}

void finishTotals(Document& doc)
{
    // Only lineTotal is summed here; each caller sets taxTotal, taxInclusive and payable
    // afterwards.
    doc.lineTotal = 0;
    for (const Line& l : doc.lines)
        doc.lineTotal += l.amount;
}

} // namespace

// The name comes from the fourth line. The address takes at most two lines, and only from the
// first three. Skipped lines are the fourth, the registration number's line, blank lines and
// telephone lines. The postal code is taken once, from the first matching line that is among the
// first three or contains 〒; a line holding only the code adds nothing to the address.
Party supplierParty(const QStringList& supplierLines)
{
    Party p;
    const RegistrationNumber reg = findRegistrationNumber(supplierLines);
    if (supplierLines.size() > 3)
        p.name = clean(supplierLines.at(3));
    for (int i = 0; i < supplierLines.size(); ++i) {
        if (i == 3 || i == reg.line || isBlank(supplierLines.at(i)) || isTelephoneLine(supplierLines.at(i)))
            continue;
        QString line = clean(supplierLines.at(i));
        // The match runs on the half-width text, so the rest of the line kept for the address is
        // taken from that text.
        const QRegularExpressionMatch m = postalPattern().match(toHalfWidth(line));
        if (m.hasMatch() && p.postalCode.isEmpty() && (line.contains(QChar(0x3012)) || i < 3)) {
            p.postalCode = m.captured(1);
            line = m.captured(2).trimmed();
            if (line.isEmpty())
                continue;
        }
        if (i < 3 && p.address.size() < 2)
            p.address << line;
    }
    return p;
}

Built fromSlip(const SlipDocument& slip, const Addresses& addresses, const QDate& dueDate)
{
    Built b;
    Document& doc = b.doc;
    if (slip.notZei()) {
        b.message = QStringLiteral("「消費税欄を印刷しない」伝票には税率ごとの消費税額がないため、電子インボイスにできません");
        b.rule = QStringLiteral("ibr-co-14");
        return b;
    }
    // The slip number becomes the document id; an empty number fails before any other field is
    // checked.
    doc.id = clean(slip.text(SlipField::TextUserNo));
    if (doc.id.isEmpty()) {
        b.rule = QStringLiteral("ibr-002");
        b.message = QStringLiteral("伝票番号がありません");
        return b;
    }
    // The date must read as yyyy/MM/dd after clean, and the invoice period is that single day.
    doc.issueDate = QDate::fromString(clean(slip.text(SlipField::TextDay)), QStringLiteral("yyyy/MM/dd"));
    if (!doc.issueDate.isValid()) {
        b.rule = QStringLiteral("ibr-003");
        b.message = QStringLiteral("日付「%1」が正しい日付ではありません").arg(slip.text(SlipField::TextDay));
        return b;
    }
    doc.dueDate = dueDate;
    doc.periodStart = doc.periodEnd = doc.issueDate;
    doc.buyer = customerParty(slip.text(SlipField::Text1, 0), slip.text(SlipField::Text1, 1), slip.text(SlipField::Text1, 2),
                              slip.text(SlipField::Text1, 3));
    if (!checkParties(doc, addresses, slipSupplierLines(slip), b))
        return b;

    const bool twoRateEra = tax::isTwoRateEra(slip.slipDateNumber());
    QList<RawLine> raw;
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        RawLine l{slip.text(SlipField::TextHinmei, i), slip.text(SlipField::TextBikou, i), slip.text(SlipField::TextSuu, i),
                  slip.text(SlipField::TextTanka, i), slip.text(SlipField::TextKingaku, i),
                  rowOf(twoRateEra, slip.markInEffect(i))};
        // Rows with all five fields blank are dropped; the remaining rows keep their order.
        if (isBlank(l.hinmei) && isBlank(l.bikou) && isBlank(l.suu) && isBlank(l.tanka) && isBlank(l.kingaku))
            continue;
        raw.append(l);
    }
    const bool billing = doc.profile == Profile::Billing;
    qint64 target[2];
    for (int r = 0; r < 2; ++r) {
        TaxRow& row = doc.rows[r];
        const qint64 shoukei = whole(slip.text(SlipField::LabelShoukei, r));
        const qint64 zeikin = whole(slip.text(SlipField::LabelZeikin, r));
        const qint64 goukei = whole(slip.text(SlipField::LabelGoukei, r));
        // Each row's target is the whole-yen taxable amount from the slip's summary for that row.
        // A row counts as used when any of its three summary amounts is nonzero or any amount line
        // falls in it.
        row.taxable = billing ? shoukei : goukei;
        row.tax = billing ? zeikin : 0;
        target[r] = row.taxable;
        row.used = shoukei != 0 || zeikin != 0 || goukei != 0
            || std::any_of(raw.begin(), raw.end(), [&](const RawLine& l) { return l.row == r && isAmountLine(l); });
    }
    const QString rates[2] = {slip.slipZei(0), slip.slipZei(1)};
    if (!setRates(doc, rates, twoRateEra, b))
        return b;
    QStringList notes;
    QString error;
    // Lines from a single slip carry no date or document id of their own; the document's id and
    // issue date cover them.
    if (!makeLines(raw, target, {}, {}, doc.lines, notes, error)) {
        b.rule = QStringLiteral("ibr-co-10");
        b.message = error;
        return b;
    }
    doc.note = joinedNote(QStringList{slip.text(SlipField::TextMss)} + notes);
    finishTotals(doc);
    // Index 2 of the summary columns holds the slip's total over both rows.
    doc.taxTotal = billing ? whole(slip.text(SlipField::LabelZeikin, 2)) : 0;
    doc.taxInclusive = whole(slip.text(SlipField::LabelGoukei, 2));
    doc.payable = doc.taxInclusive;
    b.ok = true;
    return b;
}

Built fromInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                  const Addresses& addresses, const QDate& issueDate, const QDate& dueDate)
{
    Built b;
    Document& doc = b.doc;
    const QList<int> selection = period.selection();
    if (selection.isEmpty()) {
        b.rule = QStringLiteral("ibr-016");
        b.message = QStringLiteral("請求する伝票が選ばれていません");
        return b;
    }
    doc.issueDate = issueDate;
    doc.dueDate = dueDate;
    QDate first, last;
    bool twoRateEra = false;
    // Each selected slip must have been read and have a valid date. The earliest and latest dates
    // are kept, and the era counts as two-rate when any selected slip that is not Oldest has a
    // date in that era.
    for (int i : selection) {
        const SlipSummary& s = period.candidates().at(i);
        if (!s.ok) {
            b.rule = QStringLiteral("ibr-co-10");
            b.message = QStringLiteral("伝票「%1」を読めなかったため、明細を作れません").arg(s.name);
            return b;
        }
        const QDate d = QDate::fromString(clean(s.day), QStringLiteral("yyyy/MM/dd"));
        if (!d.isValid()) {
            b.rule = QStringLiteral("ibr-073");
            b.message = QStringLiteral("伝票「%1」の日付「%2」が正しい日付ではありません").arg(s.name, s.day);
            return b;
        }
        if (!first.isValid() || d < first)
            first = d;
        if (!last.isValid() || d > last)
            last = d;
        twoRateEra = twoRateEra || (s.form != SlipFileForm::Oldest && tax::isTwoRateEra(SlipDocument::slipDateNumber(s.day)));
    }
    // The period comes from the closing day only when the closing day is above 0 and
    // closingPeriodOf yields a period; otherwise it spans the selected slips' dates. The id is the
    // period's end as yyyyMMdd.
    if (const auto p = closingPeriodOf(period.closingDay(), period.referenceDate()); p && period.closingDay() > 0) {
        doc.periodStart = p->start;
        doc.periodEnd = p->end;
    } else {
        doc.periodStart = first;
        doc.periodEnd = last;
    }
    doc.id = doc.periodEnd.toString(QStringLiteral("yyyyMMdd"));
    doc.buyer = customerParty(form.text1[0], form.text1[1], form.text1[2], form.text1[3]);
    QStringList supplier;
    // The supplier block is text1[5] to text1[10], so text1[8] is the fourth line that
    // supplierParty takes as the seller name.
    for (int i = 5; i <= 10; ++i)
        supplier << form.text1[size_t(i)];
    if (!checkParties(doc, addresses, supplier, b))
        return b;
    const bool billing = doc.profile == Profile::Billing;

    QStringList notes;
    for (int i : selection) {
        const SlipSummary& s = period.candidates().at(i);
        // The era is judged per slip here, so each slip's ※ mark sorts its own lines by that
        // slip's own era.
        const bool era = s.form != SlipFileForm::Oldest && tax::isTwoRateEra(SlipDocument::slipDateNumber(s.day));
        QList<RawLine> raw;
        for (const SlipSummary::Line& l : s.lines)
            raw.append(RawLine{l.hinmei, {}, l.suu, l.tanka, l.kingaku, rowOf(era, l.mark.trimmed() == QStringLiteral("※"))});
        qint64 target[2];
        for (int r = 0; r < 2; ++r) {
            // Each slip's lines are made to add up to that slip's own rounded totals, before the
            // form's totals are read below.
            const ExactNumber t = billing ? s.shoukei[r] : s.goukei[r];
            target[r] = t.roundedHalfAway();
        }
        QString error;
        QStringList slipNotes;
        const QDate d = QDate::fromString(clean(s.day), QStringLiteral("yyyy/MM/dd"));
        if (!makeLines(raw, target, d, s.number, doc.lines, slipNotes, error)) {
            b.rule = QStringLiteral("ibr-co-10");
            b.message = QStringLiteral("伝票「%1」: %2").arg(s.name, error);
            return b;
        }
        for (const QString& n : slipNotes)
            notes << s.day + QLatin1Char(' ') + clean(s.number) + QLatin1Char(' ') + n;
    }
    for (int r = 0; r < 2; ++r) {
        TaxRow& row = doc.rows[r];
        // The row totals come from the form's columns 0 to 2. They are rounded first, and any
        // fraction of a yen then fails the whole build.
        const ExactNumber taxable = billing ? form.totals[size_t(r)][0] : form.totals[size_t(r)][2];
        const ExactNumber tax = billing ? form.totals[size_t(r)][1] : ExactNumber(0);
        row.taxable = taxable.roundedHalfAway();
        row.tax = tax.roundedHalfAway();
        row.used = !form.totals[size_t(r)][0].isZero() || !form.totals[size_t(r)][1].isZero() || !form.totals[size_t(r)][2].isZero()
            || std::any_of(doc.lines.begin(), doc.lines.end(), [&](const Line& l) { return l.row == r; });
        if (!taxable.isWhole() || !tax.isWhole()) {
            b.rule = QStringLiteral("aligned-ibr-jp-06");
            b.message = QStringLiteral("税率ごとの合計に円未満の端数があります");
            return b;
        }
    }
    // The rates are read from the slip argument, not from the selected slips.
    const QString rates[2] = {slip.slipZei(0), slip.slipZei(1)};
    if (!setRates(doc, rates, twoRateEra, b))
        return b;
    finishTotals(doc);
    doc.taxTotal = billing ? form.totals[2][1].roundedHalfAway() : 0;
    doc.taxInclusive = form.totals[2][2].roundedHalfAway();
    // The amount due is text2[1], separate from taxInclusive. The carried-over amount (text2[0])
    // and the billed amount (text2[3]) appear only in the note, after the form's message.
    doc.payable = exactValue(form.text2[1]).roundedHalfAway();
    const qint64 carried = exactValue(form.text2[0]).roundedHalfAway();
    const qint64 billed = exactValue(form.text2[3]).roundedHalfAway();
    const QString amounts = QStringLiteral("繰越額 %1円、今回ご請求額 %2円（繰越額はこの期間の請求額に含まれません）")
                                .arg(grouped(carried), grouped(billed));
    doc.note = joinedNote(QStringList{form.message, amounts} + notes);
    b.ok = true;
    return b;
}

} // namespace ksrapo::pint
