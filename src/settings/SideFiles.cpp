/*
 * Fills the slip and its settings from the label file's lines, picks a screen font for each slip
 * field once the font marker has switched fonts on, and builds the slip title list from the fixed
 * titles plus each line of TextDenName. Reading the label file and setting the font marker are
 * separate steps, and either may be skipped. The title list is rebuilt from the panel's text
 * whenever the settings panel closes.
 */
#include "settings/SideFiles.h"

#include "common/TextFile.h"
#include "startup/Startup.h"
#include "settings/ProgramSettings.h"

#include <QRegularExpression>

namespace ksrapo {

namespace {

constexpr int kLabelFileLines = 23;
constexpr QChar kUndecodable = QChar(0x1A);

} // namespace

// ---- rapolbl.txt ---------------------------------------------------------------------------

void ApplyLabelFile(const QString& path, SlipDocument& slip, ProgramSettings& settings)
{
    ApplyLabelLines(readCp932Lines(path), slip, settings);
}

void ApplyLabelLines(const TextReadResult& read, SlipDocument& slip, ProgramSettings& settings)
{
    if (!read.ok)
        return;
    // Only the first 23 lines count, and a shorter file applies just the lines it has.
    for (int n = 1; n <= kLabelFileLines && n <= read.lines.size(); ++n) {
        const QString& v = read.lines.at(n - 1);
        // An empty line keeps the current value. In a malformed read, a line holding the
        // undecodable character is skipped instead of being shown.
        if (v.isEmpty() || (read.malformed && v.contains(kUndecodable)))
            continue;
        if (n <= 5)
            slip.setText(SlipField::LabelQ, n - 1, v);
        else if (n == 7)
            slip.setReducedRateNote(v);  // LabelQ(6), kept through every change of the date or rates
        else if (n >= 8 && n <= 12)
            slip.setText(SlipField::LabelQ, n - 1, v);  // 8 → LabelQ(7) … 12 → LabelQ(11)
        else if (n == 14 || n == 15)
            settings.slip().setOptionZCaption(n - 14, v);
        else if (n == 16)
            settings.slip().setAmountPrefix(v);
        else if (n == 17) {
            // The default honorific is also placed straight into the slip's ComboKeisyou.
            settings.slip().setDefaultHonorific(v);
            slip.setText(SlipField::ComboKeisyou, v);
        } else if (n >= 20)
            settings.invoice().setColumnHead(n - 20, v);
    }
}

// ---- rapofont.txt --------------------------------------------------------------------------

ScreenFonts::Group ScreenFonts::groupOf(SlipField field, int index)
{
    switch (field) {
    case SlipField::Text1:
        return index >= 0 && index <= 4 ? Group::CustomerAndMessage : Group::Own;
    case SlipField::TextMss:
        return Group::CustomerAndMessage;
    case SlipField::TextHinmei:
    case SlipField::TextSuu:
    case SlipField::TextTanka:
    case SlipField::TextKingaku:
    case SlipField::TextBikou:
    case SlipField::LabelShoukei:
    case SlipField::LabelZeikin:
    case SlipField::LabelGoukei:
        // A lines-or-totals field joins the shared group only at an index the slip really has.
        return SlipDocument::exists(field, index) ? Group::LinesAndTotals : Group::Own;
    default:
        return Group::Own;
    }
}

QString ScreenFonts::fontName(Group group, const QString& designFont) const
{
    // Until the marker is applied, every field keeps the font of its design.
    if (!m_switched)
        return designFont;
    switch (group) {
    case Group::CustomerAndMessage:
        // An empty chosen font name falls back to the design font.
        return supplierBlockFont.isEmpty() ? designFont : supplierBlockFont;
    case Group::LinesAndTotals:
        return slipTitleFont.isEmpty() ? designFont : slipTitleFont;
    case Group::Own:
        break;
    }
    return designFont;
}

void ApplyFontMarker(ScreenFonts& fonts)
{
    fonts.setSwitched(true);
}

// ---- Slip titles ---------------------------------------------------------------------------

QStringList slipTitlesWith(const QString& textDenName)
{
    QStringList titles = fixedSlipTitles();
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString& piece : textDenName.split(lineBreak)) {
        // Empty pieces are dropped, so doubled line breaks add no blank titles.
        if (!piece.isEmpty())
            titles.append(piece);
    }
    return titles;
}

void RebuildSlipTitleList(StartupContext& context, const SlipSettings& panel)
{
    // ComboDenpyou's text lives in the slip and is not touched by a new list.
    context.setSlipTitles(slipTitlesWith(panel.textDenName()));
}

QString collapseDoubledLineBreaks(const QString& textDenName)
{
    QString text = textDenName;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // One pass of replace turns "a\n\n\nb" into "a\n\nb", so the loop runs until no pair is left,
    // giving "a\nb".
    while (text.contains(QStringLiteral("\n\n")))
        text.replace(QStringLiteral("\n\n"), QStringLiteral("\n"));
    return text;
}

void settingsPanelClosedTitles(StartupContext& context, SlipSettings& panel)
{
    // The stored text is collapsed before the rebuild, so the panel and the title list hold the
    // same titles.
    panel.setTextDenName(collapseDoubledLineBreaks(panel.textDenName()));
    RebuildSlipTitleList(context, panel);
}

} // namespace ksrapo
