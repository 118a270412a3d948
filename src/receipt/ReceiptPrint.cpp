/*
 * Turns a ReceiptForm into drawing calls on a PrintSurface. receiptSets yields one origin per
 * printed set, and for each set PrintReceipt draws the seal, the frames, the captions, the text
 * fields, the totals and the centred amount line, all placed through ReceiptSet::at.
 * receiptPrintOptions collects the position adjustments, the copy flag and the amount prefix from
 * the slip settings. receiptDocumentName builds the proposed file name.
 */
#include "receipt/ReceiptPrint.h"

#include "common/FullWidth.h"
#include "printing/SlipPrint.h"
#include "receipt/ReceiptForm.h"
#include "receipt/ReceiptGeometry.h"

namespace ksrapo {

using namespace receipt;

namespace {

constexpr ColorValue kBlack = 0;
// This is the offset between the receipt and its copy before zoom; with zoom it becomes 148.5 ×
// 70/99 ≈ 105 mm.
constexpr double kSetPitch = 148.5;  // half an A4 sheet

PrintFont zoomed(PrintFont font, double factor)
{
    // Only the size scales; face and weight stay as they are.
    font.points *= factor;
    return font;
}

void put(PrintSurface& surface, MmPoint at, const QString& text)
{
    // Empty texts are skipped, so no call reaches the surface for them.
    if (!text.isEmpty())
        surface.text(at, text);
}

} // namespace

ReceiptPrintOptions receiptPrintOptions(const SlipSettings& settings)
{
    ReceiptPrintOptions options;
    options.vertical = verticalAdjustment(settings);
    options.horizontal = horizontalAdjustment(settings);
    options.copy = settings.copy(0);
    options.amountPrefix = settings.amountPrefix();
    return options;
}

QList<ReceiptSet> receiptSets(const ReceiptPrintOptions& options, bool zoom)
{
    const double z = zoom ? kReceiptZoom : 1.0;
    QList<ReceiptSet> sets;
    // Without zoom, yr starts at vertical − 2.117 and xr is horizontal + 10 − 4.234 = horizontal +
    // 5.766; with zoom, xr is horizontal + 7.071 − 4.234 ≈ horizontal + 2.837.
    Mm yr = options.vertical - Mm(2.117);
    const Mm xr = options.horizontal + Mm(10 * z) - Mm(4.234);
    // With the copy off, only set 0 is produced.
    const int last = options.copy ? 1 : 0;
    for (int i = 0; i <= last; ++i) {
        // For set 0 this adds nothing; set 1 ends 148.5 × z millimetres below set 0.
        yr += Mm(kSetPitch * z * i);
        sets.append(ReceiptSet{i, xr, yr, z});
    }
    return sets;
}

QString receiptSetTitle(int set)
{
    const QString title = QString::fromUtf16(kLabelQ[kTitleCaption].text);
    return set == 1 ? title + QStringLiteral("（控）") : title;
}

QString receiptDocumentName(const ReceiptForm& form)
{
    const QString name = form.text1(3).trimmed();
    const QString title = QStringLiteral("領収証");
    // A blank or all-space customer name gives just 領収証; otherwise the result is 領収証_ followed by
    // the name made file-safe.
    return name.isEmpty() ? title : title + QLatin1Char('_') + makeNameFileSafe(name);
}

void DrawReceiptFrames(PrintSurface& surface, const ReceiptSet& set, ColorValue colour)
{
    surface.setColour(colour);
    surface.setPenWidth(kDefaultPenWidth);
    // The loop starts at 1 because Line1(0) is drawn on screen only.
    for (int i = 1; i < kRules; ++i) {
        const Rule& r = kLine1[i];
        surface.line(set.at(r.x1, r.y1), set.at(r.x2, r.y2));
    }
    surface.rectangle(set.at(kFrameLeft, kFrameTop), set.at(kFrameRight, kFrameBottom));
    for (double top : kTotalsTop)
        surface.line(set.at(kFrameLeft, top), set.at(kFrameRight, top));
    // Draws a vertical rule 1 mm left of each heading, from 2 mm above it to the frame bottom; for
    // 消費税額 at 73.025 that is x = 72.025 from 99.6 to 120.65.
    for (int q : {kZeikinHead, kShoukeiHead, kGoukeiHead}) {
        const double x = kLabelQ[q].at.left - 1;
        surface.line(set.at(x, kLabelQ[q].at.top - 2), set.at(x, kFrameBottom));
    }
}

void PrintReceipt(PrintSurface& surface, const ReceiptForm& form, const ReceiptPrintOptions& options)
{
    const bool zoom = form.zoom();
    // Landscape is requested before the paper size is set, and it is switched back at the end of
    // the print.
    if (zoom)
        surface.useLandscape(true);
    surface.usePaperA4();
    const ColorValue r = form.colour();

    for (const ReceiptSet& set : receiptSets(options, zoom)) {
        const double z = set.z;

        // The seal, at its place beside the supplier lines.
        const SealPlacement seal = form.sealPlacement();
        // The image is drawn only when the placement shows a seal and a picture exists; its x
        // takes back the 10 × z shift that xr carries.
        if (seal.shown && form.seal().hasPicture()) {
            const MmSize natural = form.seal().naturalSize();
            surface.image({set.xr - Mm(10 * z) + seal.topLeft.x * z, set.yr + seal.topLeft.y * z},
                          {natural.width * z, natural.height * z}, form.seal().picture());
        }

        DrawReceiptFrames(surface, set, r);

        // Captions, each in its own size, all of them whether shown or not.
        surface.setColour(r);
        // The loop starts at 1 because caption 0, the amount line, is drawn separately at the end.
        for (int i = 1; i < kCaptions; ++i) {
            if (!kLabelQ[i].exists)
                continue;
            surface.setFont(zoomed(captionFont(i), z));
            const QString text = i == kTitleCaption ? receiptSetTitle(set.set) : form.caption(i);
            put(surface, set.at(kLabelQ[i].at.left, kLabelQ[i].at.top), text);
        }

        // Customer block in black, supplier block in the receipt colour.
        for (int i = 0; i < 11; ++i) {
            QString text = form.text1(i);
            // The honorific follows the name after a space, and only when a name is there.
            if (i == 3 && !text.isEmpty())
                text += QLatin1Char(' ') + form.keisyou();
            surface.setFont(zoomed(text1Font(i), z));
            // Indexes 0..4 are the customer block, printed in black; 5..10 are the supplier block,
            // printed in the receipt colour.
            surface.setColour(i <= 4 ? kBlack : r);
            put(surface, set.at(kText1[i].left, kText1[i].top), text);
        }

        // 但し書き and date.
        surface.setColour(kBlack);
        surface.setFont(zoomed(noteFont(), z));
        put(surface, set.at(kNote.left, kNote.top), form.text2(1));
        surface.setFont(zoomed(dateFont(), z));
        put(surface, set.at(kDate.left, kDate.top), form.text2(5));

        // Totals, larger when the three tax-inclusive texts are short.
        const double k = totalsSizeFactor({form.goukei(0), form.goukei(1), form.goukei(2)});
        // A factor above 1 selects the enlarged font: the rows move up 0.8 mm, and the text
        // functions get 10, 8 and 10 instead of 14, 11 and 14 as their last argument.
        const bool large = k > 1.0;
        const double e = large ? -0.8 : 0.0;
        surface.setFont(zoomed(totalsFont(), k * z));
        // The receipt's column headings are fixed texts, so every column prints.
        for (int j = 0; j < 3; ++j) {
            const double y = kTotalsTop[j] + 1.5 + e;
            put(surface, set.at(kTotalsLeft[0], y), slipAmountText(form.shoukei(j), large ? 10 : 14));
            put(surface, set.at(kTotalsLeft[1], y), slipAmountText(form.zeikin(j), large ? 8 : 11));
            put(surface, set.at(kTotalsLeft[2], y),
                slipTaxIncludedText(form.goukei(j), options.amountPrefix, large ? 10 : 14));
        }

        // The amount line, centred between the left edge of the amount mark and the right
        // edge of the end mark by its width at full size.
        const QString line = form.amountLine();
        // The width is measured at the unzoomed 24-point size, in window millimetres, before the
        // zoomed font is set for drawing.
        const PrintFont full{amountFont().face, kLabelQ[kAmountLineCaption].points, false};
        surface.setFont(full);
        const double width = surface.textExtent(line).width.value();
        surface.setFont(zoomed(full, z));
        // The line is centred between the amount mark's left and the end mark's right: (52.917 +
        // 133.35 + 15.081 − width) / 2, which gives 70.674 for a 60 mm line; set.at then scales it
        // by z.
        const double x = (kAmountMark.left + kEndMark.left + kEndMarkWidth - width) / 2;
        put(surface, set.at(x, kLabelQ[kStarCaption].at.top), line);
    }
    // Portrait is restored even when no zoom was used.
    surface.useLandscape(false);
}

} // namespace ksrapo
