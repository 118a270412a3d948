#pragma once
// The slip print: PrintSlip lays out the main set and its copies on A4 paper in one of the
// three layouts; DrawSlipFrames draws the ruled frames and the coloured heading band of one
// set; DrawSlipTexts writes every text of one set.
//
// Every element stands at the position of its field on the slip page (millimetres from the
// page's top-left corner) plus the slip origin (x0, y0) of the set and fixed shifts; vertical
// positions are multiplied by the vertical factor a (2/3 in the third-sheet layout) after the
// origin has been added, and so are the font sizes of the texts, so that every text keeps its
// place inside its row; an amount right-aligned by blanks keeps its right end. The inputs are the slip (SlipDocument) and the options of the
// settings panel (SlipSettings: offsets, copies, copy titles, row numbers, colours,
// amount prefix, tax-mode captions); nothing is kept between prints.
//
// PrintSlip neither starts nor ends the print job: the caller owns the surface.
#include "printing/PrintSurface.h"

#include <QImage>
#include <QList>
#include <optional>

namespace ksrapo {

class SlipDocument;
class SlipSettings;

// The fonts of the slip page's fields that the print takes over. The defaults are the fonts
// of the slip page; fields for which the page names none (the supplier lines other than the
// name, the row numbers) use ＭＳ Ｐゴシック 9 pt.
struct SlipPrintFonts {
    PrintFont labelQ0;        // the captions LabelQ(…): ＭＳ ゴシック 9
    PrintFont text1[11];      // customer block 0..4, supplier block 5..10
    PrintFont textUserNo;     // ＭＳ 明朝 9
    PrintFont textDay;        // ＭＳ 明朝 9
    PrintFont comboDenpyou;   // ＭＳ ゴシック 14.25
    PrintFont textSuu;        // the line boxes: ＭＳ 明朝 9
    PrintFont labelShoukei;   // the totals: ＭＳ 明朝 9
    PrintFont textMss;        // the message: ＭＳ Ｐ明朝 9
    PrintFont labelGNo;       // the row numbers

    SlipPrintFonts();
    // The screen fonts after the font marker rapofont.txt: the customer block and the message
    // take the face of Text1(5); the line boxes and the totals that of ComboDenpyou. Sizes stay.
    void applyFontMarker();
};

// The seal picture as the slip page shows it: its picture, its top-left corner on the slip
// page and its natural size, all in millimetres. The seal itself (finding and placing it) is
// not part of the print; a caller without a seal passes none.
struct SealStamp {
    QImage picture;
    MmPoint position;
    MmSize size;
};

struct SlipPrintOptions {
    std::optional<SealStamp> seal;  // only when the seal is shown on the slip page
    SlipPrintFonts fonts;
};

// Where one set of the print stands.
struct SlipSetPlacement {
    int set = 0;                 // 0 the main set, 1..3 the copies 控1..控3
    Mm x0;                       // slip origin
    Mm y0;
    double a = 1.0;              // vertical factor
    bool newPageBefore = false;  // a new page starts before this set
};

// The number of copies: 控k prints only when 控1 … 控k are all on.
int slipCopyCount(const SlipSettings& settings);

// The placement of the main set and every copy for a layout (SlipDocument::Layout), the
// number of copies and the print position adjustment (vertical, horizontal; millimetres).
QList<SlipSetPlacement> slipSetPlacements(int layout, int copies, Mm vertical, Mm horizontal);

// The print position adjustment of the settings panel: the number each text starts with.
Mm verticalAdjustment(const SlipSettings& settings);
Mm horizontalAdjustment(const SlipSettings& settings);

// The title of set c: the slip title for the main set; for a copy its own title when set,
// else the slip title followed by "（控）", "（控2）" or "（控3）".
QString slipSetTitle(const SlipDocument& slip, const SlipSettings& settings, int set);

// The tax note of LabelQ(13) while the tax columns print: "外税表示です" in outer-tax mode,
// "内税表示です" in inner-tax mode, empty when the caption of the outer-tax option is empty.
QString slipTaxNote(const SlipDocument& slip, const SlipSettings& settings);

// Texts of the amount columns.
// Line columns: "#,##0.##" without a trailing point, right-aligned in `width` characters;
// empty for an empty field.
QString slipLineNumberText(const QString& fieldText, int width);
// Totals: "#,##0" right-aligned in `width` characters.
QString slipAmountText(const QString& fieldText, int width);
// The tax-inclusive cell: the last `width` characters of blanks, prefix and amount, then "-".
// An empty prefix means "\".
QString slipTaxIncludedText(const QString& fieldText, const QString& prefix, int width);

// The size factor of the totals: 1.4 when the three tax-inclusive texts are each shorter
// than 8 characters, else 1. The slip's and any form's three LabelGoukei texts.
double slipTotalsSizeFactor(const SlipDocument& slip);
double totalsSizeFactor(const QStringList& taxIncludedTexts);

// Prints the main set and the copies. Sets LabelQ(13) of the slip to the tax note, as the
// window's hidden label keeps the last note.
void PrintSlip(PrintSurface& surface, SlipDocument& slip, const SlipSettings& settings,
               const SlipPrintOptions& options = {});

// The frames and the heading band of one set.
void DrawSlipFrames(PrintSurface& surface, const SlipSetPlacement& set, const SlipDocument& slip,
                    const SlipSettings& settings);

// Every text of one set, at the set's origin, factor a and font sizes times a.
void DrawSlipTexts(PrintSurface& surface, const SlipSetPlacement& set, const SlipDocument& slip,
                   const SlipSettings& settings, const SlipPrintFonts& fonts = {});

} // namespace ksrapo
