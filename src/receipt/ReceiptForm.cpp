/*
 * Holds the receipt's data fields, composes its captions and amount line, fills them from a slip
 * or an invoice source, and keeps the two marks and the reduction flag in a settings file. Each
 * setter ignores an unchanged value and otherwise emits changed(). The fills run their setters
 * under a signal blocker and emit changed() once at the end. Mark and zoom changes go through
 * settingsChanged, which rewrites the file only while setShown(true) is in force, so loadSettings
 * during construction writes nothing back.
 */
#include "receipt/ReceiptForm.h"

#include "common/DataLines.h"
#include "common/Folders.h"
#include "common/Formats.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "receipt/ReceiptGeometry.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"

namespace ksrapo {

using F = SlipField;

QString receiptSettingsPath()
{
    return joinPath(dataFolderPath(), kReceiptSettingsFileName);
}

QString receiptFieldText(const QString& text)
{
    // CR LF pairs go first and any CR left over goes next, so a pasted "A\r\nB" becomes "AB"; a
    // lone LF is kept.
    QString t = text;
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\r'));
    return t;
}

ReceiptForm::ReceiptForm(QObject* parent) : QObject(parent), m_settingsPath(receiptSettingsPath())
{
    // The seal's changed signal is forwarded as this form's changed, so seal edits also refresh
    // the window; while the form's signals are blocked in a fill, the forwarded emission is
    // blocked with them.
    connect(&m_seal, &SealState::changed, this, &ReceiptForm::changed);
}

// ---- Fields -------------------------------------------------------------------------------------

void ReceiptForm::setText1(int i, const QString& text)
{
    // The text is cleaned before the comparison, so a text that differs only by CR characters
    // counts as unchanged and emits nothing; an index outside 0..10 is ignored.
    const QString t = receiptFieldText(text);
    if (i < 0 || i >= int(m_text1.size()) || m_text1[i] == t)
        return;
    m_text1[i] = t;
    emit changed();
}

void ReceiptForm::setKeisyou(const QString& text)
{
    if (m_keisyou == text)
        return;
    m_keisyou = text;
    emit changed();
}

QString ReceiptForm::text2(int i) const
{
    switch (i) {
    case 0: return m_amount;
    case 1: return m_note;
    case 5: return m_date;
    default: return {};
    }
}

void ReceiptForm::setText2(int i, const QString& text)
{
    // Only indexes 0, 1 and 5 map to a member; any other index leaves field null and the call does
    // nothing.
    QString* field = i == 0 ? &m_amount : i == 1 ? &m_note : i == 5 ? &m_date : nullptr;
    const QString t = receiptFieldText(text);
    if (!field || *field == t)
        return;
    *field = t;
    emit changed();
}

void ReceiptForm::setMark(int i, const QString& text)
{
    // Only indexes 0 and 1 exist; a real change goes through settingsChanged so it can reach the
    // settings file.
    if (i < 0 || i > 1 || m_marks[i] == text)
        return;
    m_marks[i] = text;
    settingsChanged();
}

void ReceiptForm::setZoom(bool on)
{
    if (m_zoom == on)
        return;
    m_zoom = on;
    settingsChanged();
}

void ReceiptForm::settingsChanged()
{
    // changed() is emitted before the write, so the window updates even when the write then fails.
    emit changed();
    // Before the window is shown, and after it hides, changes stay in memory only.
    if (!m_shown)
        return;
    const QString error = writeSettings();
    if (!error.isEmpty())
        emit settingsWriteFailed(error);
}

QString ReceiptForm::caption(int i) const
{
    // Returns empty for indexes outside 0..16 and for the entries the table marks as absent (5,
    // 11, 12, 13).
    if (i < 0 || i >= receipt::kCaptions || !receipt::kLabelQ[i].exists)
        return {};
    if (i == receipt::kAmountLineCaption)
        return amountLine();
    // Captions 14 and 15 come from the filled source rather than the table; for example
    // caption(15) returns m_rateCaptions[1].
    if (i == receipt::kFirstRateRowCaption || i == receipt::kFirstRateRowCaption + 1)
        return m_rateCaptions[i - receipt::kFirstRateRowCaption];
    return QString::fromUtf16(receipt::kLabelQ[i].text);
}

SealPlacement ReceiptForm::sealPlacement() const
{
    // Without a shown seal the size stays empty, and PlaceSeal receives no seal to place beside
    // the supplier lines.
    std::optional<MmSize> size;
    if (m_seal.shown())
        size = m_seal.naturalSize();
    return PlaceSeal(receipt::receiptSupplierLines(), size);
}

QStringList ReceiptForm::amountMarkChoices() { return {QStringLiteral("\\"), QStringLiteral("金")}; }
QStringList ReceiptForm::endMarkChoices() { return {QStringLiteral("-"), QStringLiteral("※"), QStringLiteral("也")}; }
QStringList ReceiptForm::keisyouChoices()
{
    return {QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿"), QStringLiteral("宛")};
}

QString ReceiptForm::amountLine() const
{
    // With the default marks and the amount "12,000" this gives "\12,000-"; an empty amount still
    // yields the two marks.
    return m_marks[0] + m_amount + m_marks[1];
}

// ---- Fills ----------------------------------------------------------------------------------------

void ReceiptForm::fillCommon(const std::array<QString, 11>& text1, const QString& keisyou, const QString& amount,
                             const std::array<QString, 3>& shoukei, const std::array<QString, 3>& zeikin,
                             const std::array<QString, 3>& goukei, const std::array<QString, 2>& rateCaptions,
                             const SlipSettings& settings, const SealState& seal)
{
    // Blocks the changed() of each setter call below; the caller emits once when its whole fill is
    // complete.
    const QSignalBlocker quiet(this);
    for (int i = 0; i < 11; ++i)
        setText1(i, text1[i]);
    // The honorific and the totals are assigned directly, bypassing the setters and their CR
    // stripping.
    m_keisyou = keisyou;
    // The amount passes through formatThousandsBlankZero before setText2 stores it as Text2(0).
    setText2(0, formatThousandsBlankZero(amount));
    m_shoukei = shoukei;
    m_zeikin = zeikin;
    m_goukei = goukei;
    m_rateCaptions = rateCaptions;
    m_colour = settings.lineColour();
    m_seal.copyFrom(seal);
}

void ReceiptForm::fillFromSlip(const SlipDocument& slip, const SlipSettings& settings,
                               const ReceiptSettings& receiptSettings, const SealState& seal)
{
    std::array<QString, 11> text1;
    for (int i = 0; i < 11; ++i)
        text1[i] = slip.text(F::Text1, i);
    std::array<QString, 3> shoukei, zeikin, goukei;
    for (int j = 0; j < 3; ++j) {
        shoukei[j] = slip.text(F::LabelShoukei, j);
        zeikin[j] = slip.text(F::LabelZeikin, j);
        goukei[j] = slip.text(F::LabelGoukei, j);
    }
    // The two rate-row captions are read from the slip's LabelQ at its standard and reduced rows
    // and become captions 14 and 15 here.
    const std::array<QString, 2> captions = {slip.text(F::LabelQ, caption::StandardRow),
                                             slip.text(F::LabelQ, caption::ReducedRow)};
    {
        // This blocker nests around fillCommon's own; each blocker restores the state it found, so
        // signals stay blocked until this scope ends.
        const QSignalBlocker quiet(this);
        fillCommon(text1, slip.text(F::ComboKeisyou), slip.text(F::LabelGoukei, rate_row::Total), shoukei, zeikin,
                   goukei, captions, settings, seal);
        // The choice selects the 但し書き: 0 leaves it empty, 1 uses the first item name, 2 the slip
        // number, and 3 the slip number, a space and the slip date.
        switch (receiptSettings.comboTadashi()) {
        case 0: setText2(1, QString()); break;
        case 1: setText2(1, slip.text(F::TextHinmei, 0)); break;
        case 2: setText2(1, slip.text(F::TextUserNo)); break;
        case 3: setText2(1, slip.text(F::TextUserNo) + QLatin1Char(' ') + slip.text(F::TextDay)); break;
        default: break;  // no choice: the previous text stays
        }
        setText2(5, slip.text(F::TextDay));
    }
    // One changed() covers the whole fill and is emitted after the blockers are gone.
    emit changed();
}

void ReceiptForm::fillFromInvoice(const InvoiceReceiptSource& source, const SlipSettings& settings,
                                  const SealState& seal, const QDate& today)
{
    {
        const QSignalBlocker quiet(this);
        fillCommon(source.text1, source.keisyou, source.grandTotal, source.shoukei, source.zeikin, source.goukei,
                   source.rateRowCaptions, settings, seal);
        // Period and caption are joined with no separator, for example the period text directly
        // followed by the default caption 締分.
        setText2(1, source.closingPeriod + source.closingCaption);
        // The receipt date is the given day formatted by formatSlashDate, not a date taken from
        // the source.
        setText2(5, formatSlashDate(today));
    }
    emit changed();
}

// ---- Settings file ----------------------------------------------------------------------------------

void ReceiptForm::loadSettings()
{
    applySettingsLines(readCp932Lines(m_settingsPath));
}

void ReceiptForm::applySettingsLines(const TextReadResult& read)
{
    // A failed read changes nothing and emits nothing.
    if (!read.ok)
        return;
    if (read.lines.size() >= 1)
        m_marks[0] = read.lines.at(0);
    if (read.lines.size() >= 2)
        m_marks[1] = read.lines.at(1);
    // Only a third line whose value is exactly 1 turns the reduction on; "0" or any other value
    // turns it off.
    if (read.lines.size() >= 3)
        m_zoom = doubleValue(read.lines.at(2)) == 1.0;
    // No write follows, because the values came from the file itself.
    emit changed();
}

QStringList ReceiptForm::settingsLines() const
{
    // The file has six lines: the two marks through rawLine, the zoom flag as "1" or "0", and
    // three empty lines.
    return {rawLine(m_marks[0]), rawLine(m_marks[1]), m_zoom ? QStringLiteral("1") : QStringLiteral("0"),
            QString(), QString(), QString()};
}

QString ReceiptForm::writeSettings() const
{
    // The second list gives one name per line, in the same order as settingsLines.
    const TextWriteResult written =
        writeCp932Lines(m_settingsPath, settingsLines(),
                        {QStringLiteral("Combo1(0)"), QStringLiteral("Combo1(1)"), QStringLiteral("CheckZOOM"),
                         QString(), QString(), QString()});
    // An empty result means the write succeeded; otherwise the result is the error text from the
    // write.
    return written.ok ? QString() : written.error;
}

} // namespace ksrapo
