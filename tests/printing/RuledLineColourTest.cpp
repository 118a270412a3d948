// The ruled-line colour: palette, colour dialog, ChooseRuledLineColour and what the screen shows.
#include "printing/ui/FormCol.h"
#include "printing/RuledLineColour.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

using namespace ksrapo;

namespace {

// ColorValue keeps red in the low byte and blue in the high byte, so this equals rgbColour(255, 0,
// 0) and is what pressing the palette's red cell gives below.
constexpr ColorValue kRed = 0x0000FF;   // red in the lowest byte
// Equals rgbColour(0, 0, 0xC0), the palette cell at row 5, column 3, which the palette test checks
// against this constant.
constexpr ColorValue kDarkBlue = 0xC00000;

// Palette units of the middle of a cell.
int cellX(int column) { return column * kPaletteCell + 16; }
// Adding 16 to a cell's start puts the point inside the cell and off the black outline that a
// cell's starting edge returns; for example, column 5 gives 5 * kPaletteCell + 16.
int cellY(int row) { return row * kPaletteCell + 16; }

// Each table cell is read two ways, by row and column and by palette coordinates, and both must
// agree; outlines, the bottom edge and points outside the palette all read as 0.
TEST(Palette, CellsHoldTheTableColoursAndOutlinesAreBlack)
{
    // One expected palette cell: its position and the red, green and blue components it must hold.
    struct Case {
        int row, column;
        int r, g, b;
    } const cases[] = {
        {0, 0, 0x00, 0x00, 0x00}, {0, 3, 0x60, 0x60, 0x60}, {0, 8, 0xFF, 0xFF, 0xFF},
        {1, 5, 0xFF, 0x00, 0x00}, {1, 3, 0xC0, 0x00, 0x00}, {2, 8, 0xFF, 0xFF, 0xC0},
        {3, 6, 0x40, 0xFF, 0x40}, {4, 0, 0x00, 0x60, 0x60}, {5, 3, 0x00, 0x00, 0xC0},
        {6, 7, 0xFF, 0x80, 0xFF},
    };
    // The streamed row and column name the failing cell, because the same assertion runs for every
    // case.
    for (const Case& c : cases) {
        EXPECT_EQ(paletteColour(c.row, c.column), rgbColour(c.r, c.g, c.b)) << c.row << "," << c.column;
        EXPECT_EQ(paletteColourAt(cellX(c.column), cellY(c.row)), rgbColour(c.r, c.g, c.b));
    }
    EXPECT_EQ(paletteColour(5, 3), kDarkBlue);  // the default ruled-line colour is a cell
    // An x of exactly 5 * kPaletteCell is the outline at the start of column 5, so it reads 0 and
    // not that cell's red.
    EXPECT_EQ(paletteColourAt(5 * kPaletteCell, cellY(1)), 0);   // a cell's outline
    // The last unit of the seventh row is the palette's bottom edge, which reads as outline.
    EXPECT_EQ(paletteColourAt(cellX(8), 7 * kPaletteCell - 1), 0);  // the bottom edge
    // Points left of the palette or past its width give 0 rather than a colour from a neighbouring
    // cell.
    EXPECT_EQ(paletteColourAt(-1, 5), 0);
    EXPECT_EQ(paletteColourAt(400, 5), 0);
}

// The model is built with the ECO line colour first and the ECO tick second; with no colour in use
// it previews white and stays cancelled until accept().
TEST(ColourDialog, PaletteAndComponentBoxes)
{
    ColourDialogModel m(0x606060, false);
    EXPECT_EQ(m.preview(), kWhite);
    EXPECT_EQ(m.component(0), QStringLiteral("255"));
    EXPECT_TRUE(m.cancelled());

    // The red cell fills all three boxes, so the component-box cases below start from 255, 0, 0.
    m.pressPalette(cellX(5), cellY(1));  // FF0000
    EXPECT_EQ(m.preview(), kRed);
    EXPECT_EQ(m.component(0), QStringLiteral("255"));
    EXPECT_EQ(m.component(1), QStringLiteral("0"));
    EXPECT_EQ(m.component(2), QStringLiteral("0"));

    // One entry typed into a component box: which box, the text typed, the text the box then
    // shows, and the preview that results.
    struct Case {
        int box;
        QString typed, kept;
        ColorValue preview;
    } const cases[] = {
        {1, QStringLiteral("300"), QStringLiteral("255"), rgbColour(255, 255, 0)},
        {1, QStringLiteral("-4"), QStringLiteral("0"), rgbColour(255, 0, 0)},
        {2, QStringLiteral("12.5"), QStringLiteral("12.5"), rgbColour(255, 0, 12)},  // half to even
        {2, QStringLiteral("13.5"), QStringLiteral("13.5"), rgbColour(255, 0, 14)},
        {0, QStringLiteral("abc"), QStringLiteral("abc"), rgbColour(0, 0, 14)},
    };
    // The cases run in order on the same model, so each preview builds on the last one. 300 in
    // green is clamped to 255, giving yellow. −4 shows as 0. 12.5 and 13.5 stay as typed but round
    // half to even, to 12 and 14. "abc" in red stays in the box but counts as 0, leaving 0, 0, 14.
    for (const Case& c : cases) {
        m.setComponent(c.box, c.typed);
        EXPECT_EQ(m.component(c.box), c.kept) << c.typed.toStdString();
        EXPECT_EQ(m.preview(), c.preview) << c.typed.toStdString();
    }

    // White ticks ECO print and previews the ECO line colour.
    m.pressPalette(cellX(8), cellY(0));
    // The white cell ticks ECO and previews the ECO colour passed to the constructor, while the
    // blue box still shows white's 255.
    EXPECT_TRUE(m.ecoTicked());
    EXPECT_EQ(m.preview(), 0x606060);
    EXPECT_EQ(m.component(2), QStringLiteral("255"));
    // After accept the tag holds the previewed colour as a decimal number.
    m.accept();
    EXPECT_EQ(m.tag(), QString::number(0x606060));
}

// One run through the dialog: the settings before it, the user's script, the return value
// expected, both stored colours afterwards, and the screen band, line and heading colours derived
// from them.
struct ChooseCase {
    const char* name;
    ColorValue ruled, eco;                 // before
    std::function<void(ColourDialogModel&)> user;
    bool chosen;
    ColorValue ruledAfter, ecoAfter;
    ColorValue band, line, heading;
};

TEST(ChooseRuledLineColour, EveryWayThroughTheDialog)
{
    // Each script acts on the model that ChooseRuledLineColour hands to the callback. The cancel
    // script presses red but never accepts, so the model stays cancelled.
    auto pressRedAndOk = [](ColourDialogModel& m) {
        m.pressPalette(cellX(5), cellY(1));
        m.accept();
    };
    auto ecoRedAndOk = [](ColourDialogModel& m) {
        m.pressPalette(cellX(5), cellY(1));
        m.setEcoTicked(true);
        m.accept();
    };
    auto whiteAndOk = [](ColourDialogModel& m) {
        m.pressPalette(cellX(8), cellY(0));
        m.accept();
    };
    auto okAtOnce = [](ColourDialogModel& m) { m.accept(); };
    auto cancel = [](ColourDialogModel& m) { m.pressPalette(cellX(5), cellY(1)); };

    // A white ruled colour means ECO print. Without ECO, band and line take the ruled colour and
    // heading text is white. With ECO, the ruled colour becomes white, the band is white, and line
    // and heading take the ECO colour.
    const ChooseCase cases[] = {
        {"red cell", kDarkBlue, 0x606060, pressRedAndOk, true, kRed, 0x606060, kRed, kRed, kWhite},
        {"red cell with ECO print", kDarkBlue, 0x606060, ecoRedAndOk, true, kWhite, kRed, kWhite, kRed, kRed},
        {"white keeps the ECO colour", kDarkBlue, 0x00C000, whiteAndOk, true, kWhite, 0x00C000, kWhite, 0x00C000,
         0x00C000},
        // The dialog opens on the colour in use, so OK at once changes nothing.
        {"OK at once keeps the colour", kDarkBlue, 0x00C000, okAtOnce, true, kDarkBlue, 0x00C000, kDarkBlue, kDarkBlue,
         kWhite},
        {"OK at once while ECO print", kWhite, 0x00C000, okAtOnce, true, kWhite, 0x00C000, kWhite, 0x00C000, 0x00C000},
        {"cancelled", kDarkBlue, 0x606060, cancel, false, kDarkBlue, 0x606060, kDarkBlue, kDarkBlue, kWhite},
    };
    // Each case gets a fresh SlipSettings, so no colour carries over from one case to the next.
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        SlipSettings s;
        s.setRuledLineColour(c.ruled);
        s.setEcoLineColour(c.eco);
        bool ecoAtOpening = false;
        // The lambda stands in for the shown dialog: it checks the state the dialog opened with,
        // then plays the case's script.
        const bool chosen = ChooseRuledLineColour(s, [&](ColourDialogModel& m) {
            ecoAtOpening = m.ecoTicked();
            // The dialog starts from the colour in use: the ECO line colour in ECO print.
            const ColorValue inUse = c.ruled == kWhite ? c.eco : c.ruled;
            EXPECT_EQ(m.preview(), inUse);
            EXPECT_EQ(m.component(0), QString::number(redOf(inUse)));
            EXPECT_EQ(m.component(2), QString::number(blueOf(inUse)));
            c.user(m);
        });
        // ECO is ticked at opening exactly when the ruled colour was white.
        EXPECT_EQ(ecoAtOpening, c.ruled == kWhite);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(s.ruledLineColour(), c.ruledAfter);
        EXPECT_EQ(s.ecoLineColour(), c.ecoAfter);
        // ApplyRuledLineColour derives the screen colours from the settings; band and rule must
        // both equal the expected band.
        const RuledLineScreenColours screen = ApplyRuledLineColour(s);
        EXPECT_EQ(screen.band, c.band);
        EXPECT_EQ(screen.rule, c.band);
        EXPECT_EQ(screen.headingText, c.heading);
        // The print line colour is the ECO colour in ECO print and the ruled colour otherwise.
        EXPECT_EQ(s.lineColour(), c.line);
    }
}

// The widget passes every palette press, box edit and tick through to the model it was built on.
TEST(FormCol, WidgetsFollowThePaletteAndTheBoxes)
{
    ColourDialogModel m(0x606060, false);
    FormCol dialog(m);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("色の変更"));
    EXPECT_EQ(dialog.palette()->width(), 9 * 32);
    EXPECT_EQ(dialog.palette()->height(), 7 * 32);
    // Row 5, column 3 holds blue 0xC0, so the blue box shows 192 and the preview picture's window
    // colour matches.
    dialog.pressPalette(cellX(3), cellY(5));  // 0000C0
    EXPECT_EQ(dialog.component(2)->text(), QStringLiteral("192"));
    EXPECT_EQ(dialog.pictureCol()->palette().color(QPalette::Window), QColor(0, 0, 0xC0));
    // The widget itself clamps 300 back to 255, and the model's preview combines that red with the
    // blue 192 already set.
    dialog.component(0)->setText(QStringLiteral("300"));
    EXPECT_EQ(dialog.component(0)->text(), QStringLiteral("255"));
    EXPECT_EQ(m.preview(), rgbColour(255, 0, 192));
    dialog.checkEco()->setChecked(true);
    EXPECT_TRUE(m.ecoTicked());
    // Closing without OK leaves the model cancelled.
    dialog.close();
    EXPECT_TRUE(m.cancelled());

    // Opened on a colour in use, the boxes and the preview show it.
    ColourDialogModel inUse(0x606060, false, kDarkBlue);
    // The third constructor argument is the colour in use, so the boxes open on 0, 0, 192 instead
    // of white.
    FormCol opened(inUse);
    EXPECT_EQ(opened.component(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(opened.component(1)->text(), QStringLiteral("0"));
    EXPECT_EQ(opened.component(2)->text(), QStringLiteral("192"));
    EXPECT_EQ(opened.pictureCol()->palette().color(QPalette::Window), QColor(0, 0, 0xC0));
}

} // namespace
