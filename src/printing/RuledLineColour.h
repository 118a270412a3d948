#pragma once
// The ruled-line colour: the colour dialog's logic (FormCol "色の変更"), the choice of the
// colour (ChooseRuledLineColour) and the colours the screen shows for it
// (ApplyRuledLineColour).
//
// The setting itself lives in SlipSettings: the ruled-line colour (white means ECO
// print) and the ECO line colour. The prints read the band, line and heading colours from
// there when they draw.
#include "slip/SlipSettings.h"

#include <QString>
#include <functional>

namespace ksrapo {

// The palette of the colour dialog: 9 columns by 7 rows; row 0 a grey scale, rows 1 to 6 red,
// yellow, green, cyan, blue and magenta from dark to full strength and towards white.
constexpr int kPaletteColumns = 9;
constexpr int kPaletteRows = 7;
constexpr int kPaletteCell = 32;  // units of one square cell
// The colour of a cell (red in the lowest byte).
ColorValue paletteColour(int row, int column);
// The colour under a point of the palette (0 ≤ x < 288, 0 ≤ y < 224): the cell's colour, or
// black on a cell's outline.
ColorValue paletteColourAt(int x, int y);

inline ColorValue rgbColour(int red, int green, int blue) { return red | (green << 8) | (blue << 16); }
inline int redOf(ColorValue c) { return c & 0xFF; }
inline int greenOf(ColorValue c) { return (c >> 8) & 0xFF; }
inline int blueOf(ColorValue c) { return (c >> 16) & 0xFF; }

// What the colour dialog holds while it is open. It starts from the colour in use: the preview
// shows it and the three boxes hold its parts; the result tag is "-1".
class ColourDialogModel {
public:
    ColourDialogModel(ColorValue ecoLineColour, bool ecoTicked, ColorValue start = kWhite);

    QString component(int i) const { return m_text[i]; }  // 0 赤, 1 緑, 2 青
    ColorValue preview() const { return m_preview; }
    bool ecoTicked() const { return m_eco; }
    void setEcoTicked(bool on) { m_eco = on; }
    QString tag() const { return m_tag; }
    bool cancelled() const { return m_tag == QLatin1String("-1"); }

    // A mouse press on the palette at (x, y): the preview takes that colour and the boxes its
    // parts (without their own reaction); white ticks ECO print and previews the ECO line
    // colour instead.
    void pressPalette(int x, int y);
    void pickColour(ColorValue colour);
    // A change in box i: out-of-range values are put back into 0 … 255 (the box text
    // changes), then the preview is made of the three boxes, each rounded to the nearest
    // whole number, halves to the even neighbour.
    void setComponent(int i, const QString& text);
    // OK: the tag takes the preview colour as a decimal number. キャンセル / close: nothing.
    void accept();

private:
    void previewFromBoxes();

    ColorValue m_ecoLineColour;
    QString m_text[3] = {QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("255")};
    ColorValue m_preview = kWhite;
    bool m_eco = false;
    QString m_tag = QStringLiteral("-1");
};

// Shows the colour dialog modally on the model and returns when it has closed. The window
// uses FormCol::exec; tests script the model.
using ColourDialogRunner = std::function<void(ColourDialogModel& model)>;

// ChooseRuledLineColour: the click on 罫線の色. Opens the dialog on the colour in use (the
// ruled-line colour, or in ECO print the ECO line colour, with ECO print ticked); on OK the ruled-line colour becomes the chosen colour, or with
// ECO print white, the ECO line colour then being the chosen colour (&H606060 when that is
// white). Returns whether anything was chosen; the caller then runs ApplyRuledLineColour.
bool ChooseRuledLineColour(SlipSettings& settings, const ColourDialogRunner& runDialog);

// The colours ApplyRuledLineColour puts on the screen.
struct RuledLineScreenColours {
    ColorValue band;         // back colour of Label5, the band behind the column headings
    ColorValue rule;         // the rule Line1 under the lines of the slip page
    ColorValue headingText;  // LabelQ(0..4) of the slip page, LabelQ(0..3) and the fixed grid
                             // cells of the consolidated-invoice window
};
RuledLineScreenColours ApplyRuledLineColour(const SlipSettings& settings);

} // namespace ksrapo
