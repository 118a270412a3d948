/*
 * Maps palette cells and points to colours and keeps the colour dialog's state: three component
 * boxes as text, a preview colour, the ECO tick and a result tag that stays "-1" until accept
 * writes the preview into it. ChooseRuledLineColour builds the model from the settings and lets
 * the runner drive it. It then parses the tag back into the settings, moving it to the ECO line
 * colour when ECO is ticked.
 */
#include "printing/RuledLineColour.h"

#include "common/Numeric.h"

namespace ksrapo {

namespace {

// Rows top to bottom, columns left to right, written as red, green, blue.
constexpr unsigned kPalette[kPaletteRows][kPaletteColumns] = {
    {0x000000, 0x202020, 0x404040, 0x606060, 0x808080, 0xA0A0A0, 0xC0C0C0, 0xE0E0E0, 0xFFFFFF},
    {0x600000, 0x800000, 0xA00000, 0xC00000, 0xE00000, 0xFF0000, 0xFF4040, 0xFF8080, 0xFFC0C0},
    {0x606000, 0x808000, 0xA0A000, 0xC0C000, 0xE0E000, 0xFFFF00, 0xFFFF40, 0xFFFF80, 0xFFFFC0},
    {0x006000, 0x008000, 0x00A000, 0x00C000, 0x00E000, 0x00FF00, 0x40FF40, 0x80FF80, 0xC0FFC0},
    {0x006060, 0x008080, 0x00A0A0, 0x00C0C0, 0x00E0E0, 0x00FFFF, 0x40FFFF, 0x80FFFF, 0xC0FFFF},
    {0x000060, 0x000080, 0x0000A0, 0x0000C0, 0x0000E0, 0x0000FF, 0x4040FF, 0x8080FF, 0xC0C0FF},
    {0x600060, 0x800080, 0xA000A0, 0xC000C0, 0xE000E0, 0xFF00FF, 0xFF40FF, 0xFF80FF, 0xFFC0FF},
};

} // namespace

ColorValue paletteColour(int row, int column)
{
    if (row < 0 || row >= kPaletteRows || column < 0 || column >= kPaletteColumns)
        return 0;
    const unsigned rgb = kPalette[row][column];
    // The table holds red in the top byte, so the parts are taken apart and rebuilt with red
    // lowest: 0xA0B0C0 becomes rgbColour(0xA0, 0xB0, 0xC0) = 0xC0B0A0.
    return rgbColour(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF);
}

ColorValue paletteColourAt(int x, int y)
{
    const int width = kPaletteColumns * kPaletteCell;
    const int height = kPaletteRows * kPaletteCell;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Each cell is outlined in black: its first unit on every side, and the last unit of
    // the palette on the right and at the bottom.
    if (x % kPaletteCell == 0 || y % kPaletteCell == 0 || x == width - 1 || y == height - 1)
        return 0;
    // Example: (33, 65) lies one unit into row 2, column 1; (64, 65) is on an outline and gives
    // black, as does x = 287.
    return paletteColour(y / kPaletteCell, x / kPaletteCell);
}

// ---- Dialog --------------------------------------------------------------------------------

ColourDialogModel::ColourDialogModel(ColorValue ecoLineColour, bool ecoTicked, ColorValue start)
    : m_ecoLineColour(ecoLineColour), m_eco(ecoTicked)
{
    m_text[0] = QString::number(redOf(start));
    m_text[1] = QString::number(greenOf(start));
    m_text[2] = QString::number(blueOf(start));
    m_preview = start;
}

void ColourDialogModel::pressPalette(int x, int y)
{
    pickColour(paletteColourAt(x, y));
}

void ColourDialogModel::pickColour(ColorValue colour)
{
    // The boxes show the parts of the colour; setting them here runs no box reaction.
    m_text[0] = QString::number(redOf(colour));
    m_text[1] = QString::number(greenOf(colour));
    m_text[2] = QString::number(blueOf(colour));
    m_preview = colour;
    // Picking white ticks ECO print and previews the ECO line colour, while the boxes still read
    // 255, 255, 255.
    if (colour == kWhite) {
        m_eco = true;
        m_preview = m_ecoLineColour;
    }
}

void ColourDialogModel::setComponent(int i, const QString& text)
{
    if (i < 0 || i > 2)
        return;
    m_text[i] = text;
    // Only the edited box's text is clamped: "300" becomes "255" and "-4" becomes "0", while
    // "12.5" stays as typed.
    const double v = doubleValue(text);
    if (v < 0)
        m_text[i] = QStringLiteral("0");
    else if (v > 255)
        m_text[i] = QStringLiteral("255");
    previewFromBoxes();
}

void ColourDialogModel::previewFromBoxes()
{
    int parts[3];
    for (int k = 0; k < 3; ++k)
        parts[k] = int(std::clamp<qint64>(roundHalfEven(doubleValue(m_text[k])), 0, 255));
    m_preview = rgbColour(parts[0], parts[1], parts[2]);
}

void ColourDialogModel::accept()
{
    // Example: pure blue, 0xFF0000 with red lowest, gives the tag "16711680".
    m_tag = QString::number(m_preview);
}

// ---- Choosing and applying --------------------------------------------------------------------

bool ChooseRuledLineColour(SlipSettings& settings, const ColourDialogRunner& runDialog)
{
    // White as the ruled-line colour marks ECO print, so the dialog opens ticked and on the ECO
    // line colour.
    const bool eco = settings.ruledLineColour() == kWhite;
    ColourDialogModel dialog(settings.ecoLineColour(), eco, eco ? settings.ecoLineColour() : settings.ruledLineColour());
    if (runDialog)
        runDialog(dialog);
    // Without a runner the tag stays "-1", so nothing changes.
    if (dialog.cancelled())
        return false;
    const ColorValue chosen = ColorValue(doubleValue(dialog.tag()));
    settings.setRuledLineColour(chosen);
    // With ECO ticked the colour just stored is replaced by white and the choice goes to the ECO
    // line colour instead; a white choice falls back to kDefaultEcoLineColour.
    if (dialog.ecoTicked()) {
        settings.setRuledLineColour(kWhite);
        settings.setEcoLineColour(chosen == kWhite ? kDefaultEcoLineColour : chosen);
    }
    return true;
}

RuledLineScreenColours ApplyRuledLineColour(const SlipSettings& settings)
{
    // Band and rule both take the stored ruled-line colour, which is white in ECO print.
    return {settings.ruledLineColour(), settings.ruledLineColour(), settings.headingTextColour()};
}

} // namespace ksrapo
