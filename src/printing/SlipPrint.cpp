#include "printing/SlipPrint.h"
#include "slip/SlipGlossary.h"

#include "common/Formats.h"
#include "common/Numeric.h"
#include "printing/FormFonts.h"
#include "printing/Seal.h"
#include "printing/SlipPageGeometry.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <QRegularExpression>

namespace ksrapo {

namespace {

using F = SlipField;

// ---- Positions on the slip page (millimetres from its top-left corner) ---------------------

using namespace slippage;

// Captions LabelQ(i): left, top in the 28-line layout, and whether the top moves with the
// totals block in the 7-line layouts. Index 5 is the hidden right-end marker, 12 does not
// exist.
struct CaptionPos {
    double left;
    double top;
    bool movesWithTotals;
};
constexpr CaptionPos kLabelQ[17] = {
    {kColumnLeft[0], kHeadingTop, false},           // 0 品名
    {kColumnLeft[1], kHeadingTop, false},           // 1 数量
    {kColumnLeft[2], kHeadingTop, false},           // 2 単価
    {kColumnLeft[3], kHeadingTop, false},           // 3 金額
    {kColumnLeft[4], kHeadingTop, false},           // 4 備考
    {kTableRight, kHeadingTop, false},              // 5 right-end marker
    {kBlockLeft, kTotalsHeadTop, true},             // 6 reduced-rate legend
    {kZeikinLeft, kTotalsHeadTop, true},            // 7 消費税額
    {kShoukeiLeft, kTotalsHeadTop, true},           // 8 本体
    {kGoukeiLeft, kTotalsHeadTop, true},            // 9 税込
    {kBlockLeft, kCustomerTop[0], false},           // 10 〒
    {kBlockLeft, kHeaderTop, false},                // 11 伝票No
    {0, 0, false},                                  // 12 (none)
    {kBlockLeft, kRowCaptionTop[2], true},          // 13 tax note
    {kRowCaptionLeft, kRowCaptionTop[0], true},     // 14 standard-rate caption
    {kRowCaptionLeft, kRowCaptionTop[1], true},     // 15 reduced-rate caption
    {kRowCaptionLeft, kRowCaptionTop[2], true},     // 16 合計
};

// Header and blocks: left (with its shift), top.
struct TextPos {
    double left;
    double top;
};
constexpr TextPos kTextUserNo = {kUserNoLeft, kHeaderTop};
constexpr TextPos kComboDenpyou = {kTitleLeft + 20, kHeaderTop};
constexpr TextPos kTextDay = {kDayLeft + 20, kHeaderTop};
constexpr TextPos kText1[11] = {
    {kPostalLeft, kCustomerTop[0]}, {kBlockLeft, kCustomerTop[1]}, {kBlockLeft, kCustomerTop[2]},
    {kBlockLeft, kCustomerTop[3]}, {kBlockLeft, kCustomerTop[4]},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[0].value()},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[1].value()},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[2].value()},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[3].value()},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[4].value()},
    {kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[5].value()},
};

// Detail line columns: left of the field plus its shift.
constexpr double kHinmeiX = kBlockLeft + 2;
constexpr double kMarkX = kMarkLeft + 20;
constexpr double kSuuX = kColumnLeft[1] + 20;
constexpr double kTankaX = kColumnLeft[2] + 20;
constexpr double kKingakuX = kColumnLeft[3] + 20;
constexpr double kBikouX = kColumnLeft[4] + 20;
constexpr double kRowNumberX = 8.467;
constexpr double kHinmeiLimit = 61;
constexpr double kBikouLimit = 27;

constexpr double kThirdSheetFactor = 2.0 / 3.0;

double totalsShift(int layout) { return layout == SlipDocument::FullSheet28 ? 0.0 : kSevenLineShift; }

int lastLine(int layout) { return SlipDocument::linesOf(layout) - 1; }

double lineTop(int r) { return kLineTop + kLinePitch * r; }

double captionTop(int i, int layout)
{
    return kLabelQ[i].top + (kLabelQ[i].movesWithTotals ? totalsShift(layout) : 0.0);
}

double totalsRowTop(int j, int layout) { return kTotalsRowTop[j] + totalsShift(layout); }

// Positions of one set: X = x0 + figure, Y = a × (y0 + figure). The texts shrink with the
// vertical factor too, so that a text of the third-sheet layout stays inside the row that
// the factor made lower: every font size is multiplied by a.
struct SetFrame {
    double x0;
    double y0;
    double a;
    Mm x(double figure) const { return Mm(x0 + figure); }
    Mm y(double figure) const { return Mm(a * (y0 + figure)); }
    MmPoint at(double fx, double fy) const { return {x(fx), y(fy)}; }
    PrintFont scaled(PrintFont font) const
    {
        font.points *= a;
        return font;
    }
};

SetFrame frameOf(const SlipSetPlacement& s) { return {s.x0.value(), s.y0.value(), s.a}; }

void put(PrintSurface& surface, MmPoint at, const QString& text)
{
    if (!text.isEmpty())
        surface.text(at, text);
}

// An amount right-aligned by leading blanks in the fixed-pitch font. A font made smaller by
// the vertical factor would pull its right end to the left; the text moves right by what it
// lost, so the amount still ends where it ends at full size.
void putAligned(PrintSurface& surface, const SetFrame& f, MmPoint at, const QString& text)
{
    if (text.isEmpty())
        return;
    if (f.a != 1.0)
        at.x += Mm(surface.textExtent(text).width.value() * (1.0 / f.a - 1.0));
    surface.text(at, text);
}

QStringList messageLines(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

} // namespace

// ---- Fonts -------------------------------------------------------------------------------

SlipPrintFonts::SlipPrintFonts()
    : labelQ0{kFaceGothic, 9, false},
      textUserNo{kFaceMincho, 9, false},
      textDay{kFaceMincho, 9, false},
      comboDenpyou{kFaceGothic, 14.25, false},
      textSuu{kFaceMincho, 9, false},
      labelShoukei{kFaceMincho, 9, false},
      textMss{kFacePMincho, 9, false},
      labelGNo{kFacePGothic, 9, false}
{
    for (int i = 0; i < 11; ++i)
        text1[i] = PrintFont{kFacePGothic, 9, false};
    for (int i : {0, 1, 2, 4})
        text1[i] = PrintFont{kFacePMincho, 9, false};
    text1[3] = PrintFont{kFacePMincho, 11.25, false};
    text1[8] = PrintFont{kFacePGothic, 11.25, false};
}

void SlipPrintFonts::applyFontMarker()
{
    for (int i = 0; i <= 4; ++i)
        text1[i].face = text1[5].face;
    textMss.face = text1[5].face;
    textSuu.face = comboDenpyou.face;
    labelShoukei.face = comboDenpyou.face;
}

// ---- Sets and pages ------------------------------------------------------------------------

int slipCopyCount(const SlipSettings& settings)
{
    const int h0 = settings.copy(0) ? 1 : 0;
    const int h1 = settings.copy(1) ? 1 : 0;
    const int h2 = settings.copy(2) ? 1 : 0;
    return h0 + h0 * h1 + h0 * h1 * h2;
}

QList<SlipSetPlacement> slipSetPlacements(int layout, int copies, Mm vertical, Mm horizontal)
{
    QList<SlipSetPlacement> sets;
    copies = std::clamp(copies, 0, 3);
    for (int c = 0; c <= copies; ++c) {
        SlipSetPlacement s;
        s.set = c;
        s.x0 = Mm(11) + horizontal;
        s.y0 = Mm(14) + vertical;
        switch (layout) {
        case SlipDocument::FullSheet28:
            s.newPageBefore = c > 0;
            break;
        case SlipDocument::ThirdSheet7:
            s.a = kThirdSheetFactor;
            s.y0 += c <= 2 ? Mm(148.5 * c - 9) : Mm(-9);
            s.newPageBefore = c == 3;
            break;
        default:  // HalfSheet7
            if (c == 1 || c == 3)
                s.y0 += Mm(148.5);
            s.newPageBefore = c == 2;
            break;
        }
        sets.append(s);
    }
    return sets;
}

Mm verticalAdjustment(const SlipSettings& settings) { return Mm(doubleValue(settings.textIchi(0))); }
Mm horizontalAdjustment(const SlipSettings& settings) { return Mm(doubleValue(settings.textIchi(1))); }

// ---- Texts ---------------------------------------------------------------------------------

QString slipSetTitle(const SlipDocument& slip, const SlipSettings& settings, int set)
{
    const QString title = slip.text(F::ComboDenpyou);
    if (set <= 0 || set > 3)
        return title;
    const QString own = settings.textHikae(set - 1);
    if (!own.isEmpty())
        return own;
    static const char16_t* suffixes[3] = {u"（控）", u"（控2）", u"（控3）"};
    return title + QString::fromUtf16(suffixes[set - 1]);
}

QString slipTaxNote(const SlipDocument& slip, const SlipSettings& settings)
{
    if (settings.optionZCaption(0).isEmpty())
        return {};
    return slip.taxMode() == SlipDocument::OuterTax ? QStringLiteral("外税表示です") : QStringLiteral("内税表示です");
}

QString slipLineNumberText(const QString& fieldText, int width)
{
    if (fieldText.isEmpty())
        return {};
    return rightAlign(formatThousandsTwoDecimals(fieldText), width);
}

QString slipAmountText(const QString& fieldText, int width)
{
    return rightAlign(formatThousands(fieldText), width);
}

QString slipTaxIncludedText(const QString& fieldText, const QString& prefix, int width)
{
    const QString p = prefix.isEmpty() ? QStringLiteral("\\") : prefix;
    return rightAlign(p + formatThousands(fieldText), width) + QLatin1Char('-');
}

double totalsSizeFactor(const QStringList& taxIncludedTexts)
{
    for (const QString& t : taxIncludedTexts) {
        if (t.size() >= 8)
            return 1.0;
    }
    return 1.4;
}

double slipTotalsSizeFactor(const SlipDocument& slip)
{
    return totalsSizeFactor({slip.text(F::LabelGoukei, 0), slip.text(F::LabelGoukei, 1), slip.text(F::LabelGoukei, 2)});
}

// ---- Frames --------------------------------------------------------------------------------

void DrawSlipFrames(PrintSurface& surface, const SlipSetPlacement& set, const SlipDocument& slip,
                    const SlipSettings& settings)
{
    const int layout = slip.layout();
    const SetFrame f = frameOf(set);
    const ColorValue band = settings.bandColour();
    surface.setColour(settings.lineColour());

    const double left = kLabelQ[caption::HinmeiHead].left - 1;  // 13.817
    const double right = kLabelQ[caption::TableEnd].left + 19;  // 173.517
    const double top = kLabelQ[caption::HinmeiHead].top - 2;    // 36.894
    const int last = lastLine(layout);
    const double tableBottom = lineTop(last) + kLineHeight + 0.5;

    // Heading band, then the outer box of the line table.
    surface.fillRectangle(f.at(left, top), f.at(right, lineTop(0) - 0.5), band);
    surface.rectangle(f.at(left, top), f.at(right, tableBottom));

    // A rule above every line.
    for (int r = 0; r <= last; ++r)
        surface.line(f.at(left, lineTop(r) - 0.5), f.at(right, lineTop(r) - 0.5));

    // Column rules at the right end of 品名, 数量, 単価 and 金額 (19 mm right of the next heading).
    for (int q = 1; q <= 4; ++q) {
        const double x = kLabelQ[q].left + 19;
        surface.line(f.at(x, kLabelQ[q].top - 2), f.at(x, tableBottom));
    }

    // Totals box.
    const double boxLeft = kLabelQ[caption::StandardRow].left - 1;                   // 44.508
    const double boxTop = captionTop(8, layout) + 3;               // 197.734 / 85.551
    const double boxRight = kGoukeiLeft + kGoukeiWidth + 1;        // 137.79
    const double boxBottom = totalsRowTop(2, layout) + kTotalsRowHeight + 5;
    surface.rectangle(f.at(boxLeft, boxTop), f.at(boxRight, boxBottom));

    if (slip.notZei()) {
        const double x = kLabelQ[caption::ZeikinHead].left - 1;
        surface.line(f.at(x, captionTop(7, layout) + 3), f.at(x, boxBottom));
    } else {
        // Three rate rows from the two-rate era on; a date that is no number draws one.
        const std::optional<qint64> date = slip.slipDateNumber();
        const int rows = date && *date > 20191000 ? 3 : 1;
        for (int j = 0; j < rows; ++j) {
            const double y = totalsRowTop(j, layout) + 5;
            surface.line(f.at(boxLeft, y), f.at(boxRight, y));
        }
        for (int q : {7, 8, 9}) {
            const double x = kLabelQ[q].left - 1;
            surface.line(f.at(x, captionTop(q, layout) + 3), f.at(x, boxBottom));
        }
    }

    // Stamp box beside the totals.
    surface.rectangle(f.at(kGoukeiLeft + kGoukeiWidth + 6, boxTop),
                      f.at(right, totalsRowTop(2, layout) + kTotalsRowHeight + 5.5));
}

// ---- Texts ---------------------------------------------------------------------------------

namespace {

// Prints a line text, shrunk to `limit` millimetres when it is wider. The font of the line
// boxes is current on entry and on return.
void putShrunk(PrintSurface& surface, const SetFrame& f, double x, double top, double baseDy, double shrunkDy,
               double limit, const QString& text)
{
    if (text.isEmpty())
        return;
    const PrintFont normal = surface.font();
    const MmSize ext = surface.textExtent(text);
    const double w = ext.width.value();
    if (w > limit) {
        const double ratio = limit / w;
        PrintFont shrunk = normal;
        shrunk.points = normal.points * ratio;
        surface.setFont(shrunk);
        // The centring works in slip-page millimetres, which the factor a turns into paper.
        const double h = ext.height.value() / f.a;
        surface.text(f.at(x, top + shrunkDy + (3 - h * ratio) / 2), text);
        surface.setFont(normal);
    } else {
        surface.text(f.at(x, top + baseDy), text);
    }
}

// The transitional line and the message use their own rule in the third-sheet layout:
// Y = (2/3) × (y0 + figure) + extra instead of Y = y0 + figure.
Mm specialY(const SetFrame& f, int layout, double figure, double extra)
{
    if (layout == SlipDocument::ThirdSheet7)
        return Mm(kThirdSheetFactor * (f.y0 + figure) + extra);
    return Mm(f.y0 + figure);
}

} // namespace

void DrawSlipTexts(PrintSurface& surface, const SlipSetPlacement& set, const SlipDocument& slip,
                   const SlipSettings& settings, const SlipPrintFonts& fonts)
{
    const int layout = slip.layout();
    const SetFrame f = frameOf(set);
    const ColorValue lineColour = settings.lineColour();
    const ColorValue black = 0;
    const bool noTax = slip.notZei();
    const int last = lastLine(layout);

    // 1-3. The captions LabelQ(0..16) in index order. The postal mark prints only with a
    // postal code; the tax note only while the tax columns print.
    for (int i = 0; i <= 16; ++i) {
        if (!SlipDocument::exists(F::LabelQ, i) || i == 5)
            continue;
        QString caption = slip.text(F::LabelQ, i);
        if (i == 10 && slip.text(F::Text1, 0).isEmpty())
            caption.clear();
        if (i == 13)
            caption = noTax ? QString() : slipTaxNote(slip, settings);
        if (caption.isEmpty())
            continue;
        const bool alwaysPrinted = i == 10 || i == 11 || i == 13;
        if (!alwaysPrinted && !slip.visible(F::LabelQ, i))
            continue;
        const bool heading = i <= 4;
        PrintFont font = fonts.labelQ0;
        if (heading) {
            font.points += 2;
            font.bold = true;
        } else {
            font.bold = false;
        }
        surface.setFont(f.scaled(font));
        surface.setColour(heading ? settings.headingTextColour() : lineColour);
        const double dx = i >= 1 && i <= 4 ? 20 : 0;
        const bool lowered = i == 6 || i == 7 || i == 8 || i == 9 || i == 13 || i == 14 || i == 15 || i == 16;
        const double dy = lowered ? 5 : 0;
        surface.text(f.at(kLabelQ[i].left + dx, captionTop(i, layout) + dy), caption);
    }

    // 4. Customer block (black) and supplier block (line colour).
    for (int i = 0; i <= 10; ++i) {
        QString t = slip.text(F::Text1, i);
        if (i == 3 && !t.isEmpty())
            t += QLatin1Char(' ') + slip.text(F::ComboKeisyou);
        if (t.isEmpty())
            continue;
        surface.setFont(f.scaled(fonts.text1[i]));
        surface.setColour(i <= 4 ? black : lineColour);
        surface.text(f.at(kText1[i].left, kText1[i].top), t);
    }

    // 5. Detail lines.
    surface.setFont(f.scaled(fonts.textSuu));
    surface.setColour(black);
    for (int r = 0; r <= last; ++r) {
        const double top = lineTop(r);
        putShrunk(surface, f, kHinmeiX, top, 1, 1, kHinmeiLimit, slip.text(F::TextHinmei, r));
        if (slip.visible(F::CheckZei, r) && slip.reducedRate(r))
            surface.text(f.at(kMarkX, top + 1), QStringLiteral("※"));
        putAligned(surface, f, f.at(kSuuX, top + 1), slipLineNumberText(slip.text(F::TextSuu, r), 10));
        putAligned(surface, f, f.at(kTankaX, top + 1), slipLineNumberText(slip.text(F::TextTanka, r), 11));
        putAligned(surface, f, f.at(kKingakuX, top + 1), slipLineNumberText(slip.text(F::TextKingaku, r), 14));
        putShrunk(surface, f, kBikouX, top, 1, 2, kBikouLimit, slip.text(F::TextBikou, r));
    }

    // 6-8. Date, title, number.
    surface.setFont(f.scaled(fonts.textDay));
    surface.setColour(black);
    put(surface, f.at(kTextDay.left, kTextDay.top), slip.text(F::TextDay));
    surface.setFont(f.scaled(fonts.comboDenpyou));
    surface.setColour(lineColour);
    put(surface, f.at(kComboDenpyou.left, kComboDenpyou.top), slipSetTitle(slip, settings, set.set));
    surface.setFont(f.scaled(fonts.textUserNo));
    surface.setColour(black);
    put(surface, f.at(kTextUserNo.left, kTextUserNo.top), slip.text(F::TextUserNo));

    // 9. Totals, larger when all three tax-inclusive amounts are short.
    const double k = slipTotalsSizeFactor(slip);
    const bool large = k > 1.0;
    const double e = large ? -0.8 : 0.0;
    PrintFont totalsFont = fonts.labelShoukei;
    totalsFont.points = fonts.labelShoukei.points * k;
    totalsFont = f.scaled(totalsFont);
    surface.setFont(totalsFont);
    surface.setColour(black);
    const bool printShoukei = !slip.text(F::LabelQ, caption::ShoukeiHead).isEmpty();
    const bool printZeikin = !slip.text(F::LabelQ, caption::ZeikinHead).isEmpty();
    const bool printGoukei = !slip.text(F::LabelQ, caption::GoukeiHead).isEmpty();
    for (int j = 0; j < 3; ++j) {
        if (!slip.visible(F::LabelGoukei, j))
            continue;
        const double y = totalsRowTop(j, layout) + 6.5 + e;
        if (printShoukei)
            putAligned(surface, f, f.at(kShoukeiLeft, y), slipAmountText(slip.text(F::LabelShoukei, j), large ? 10 : 14));
        if (printZeikin)
            putAligned(surface, f, f.at(kZeikinLeft, y), slipAmountText(slip.text(F::LabelZeikin, j), large ? 8 : 11));
        if (printGoukei)
            putAligned(surface, f, f.at(kGoukeiLeft, y),
                       slipTaxIncludedText(slip.text(F::LabelGoukei, j), settings.amountPrefix(), large ? 10 : 14));
    }

    // 10. Transitional measure for tax-exempt businesses.
    if (slip.visible(F::LabelMenzeiKeika, 0) && !noTax) {
        const double top = kMenzeiTop + totalsShift(layout);
        PrintFont captionFont = fonts.labelShoukei;
        captionFont.points = fonts.textMss.points;
        surface.setFont(f.scaled(captionFont));
        surface.setColour(black);
        put(surface, {f.x(kMenzeiCaptionLeft - 3.5), specialY(f, layout, top + 4.3, 0.5)},
            slip.text(F::LabelMenzeiKeika, 0));
        surface.setFont(totalsFont);
        putAligned(surface, f, {f.x(kZeikinLeft), specialY(f, layout, top + 4.5 + e, 0.5)},
                   slipAmountText(slip.text(F::LabelMenzeiKeika, 2), large ? 8 : 11));
    }

    // 11. Message, smaller when it needs more than two and a half box heights.
    const QString message = slip.text(F::TextMss);
    if (!message.isEmpty()) {
        PrintFont messageFont = f.scaled(fonts.textMss);
        surface.setFont(messageFont);
        const double h = surface.textExtent(message).height.value() / f.a;  // slip-page millimetres
        const double limit = 2.5 * kMessageHeight;
        if (h > limit) {
            messageFont.points *= limit / h;
            surface.setFont(messageFont);
        }
        surface.setColour(lineColour);
        const Mm lineStep = surface.textExtent(QString()).height;
        const double top = kMessageTop + totalsShift(layout);
        Mm y = specialY(f, layout, top + 3, 1.5);
        for (const QString& line : messageLines(message)) {
            put(surface, {f.x(0), y}, line);
            y += lineStep;
        }
    }

    // 12. Row numbers.
    if (settings.checkGNo()) {
        surface.setFont(f.scaled(fonts.labelGNo));
        surface.setColour(lineColour);
        for (int r = 0; r <= last; ++r)
            put(surface, f.at(kRowNumberX, lineTop(r)), slip.text(F::LabelGNo, r));
    }
}

// ---- The whole print ----------------------------------------------------------------------

void PrintSlip(PrintSurface& surface, SlipDocument& slip, const SlipSettings& settings,
               const SlipPrintOptions& options)
{
    surface.usePaperA4();
    const int layout = slip.layout();
    const QList<SlipSetPlacement> sets =
        slipSetPlacements(layout, slipCopyCount(settings), verticalAdjustment(settings), horizontalAdjustment(settings));
    for (const SlipSetPlacement& set : sets) {
        if (set.newPageBefore)
            surface.newPage();
        DrawSlipFrames(surface, set, slip, settings);
        if (options.seal && !options.seal->picture.isNull()) {
            // The seal shrinks with the rows of the third-sheet layout (by the vertical
            // factor, keeping its shape) and keeps its right edge at the supplier lines' and
            // its bottom on the last supplier line: at its natural size it would hang down
            // over the column headings (a 32 mm seal's white box over 金額).
            const SealStamp& seal = *options.seal;
            const MmSize size{seal.size.width * set.a, seal.size.height * set.a};
            const Mm left = set.x0 + seal.position.x + (seal.size.width - size.width);
            surface.image({left, Mm(set.a * (set.y0 + seal.position.y).value())}, size, seal.picture);
        }
        // The texts of the third-sheet layout stand where the frames put their rows: their
        // fonts shrink by the vertical factor with the rows, so they need no lift.
        DrawSlipTexts(surface, set, slip, settings, options.fonts);
    }
    // The hidden tax-note label keeps the last note, as the exports set it too.
    if (!slip.notZei())
        slip.setText(F::LabelQ, caption::TaxNote, slipTaxNote(slip, settings));
}

} // namespace ksrapo
