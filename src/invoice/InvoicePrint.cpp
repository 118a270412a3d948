/*
 * Prints the invoice on A4. PrintInvoice prints one set, or two when copy is on, the second titled
 * with （控）. For each set it draws the frames, seal, captions, both address blocks, the summary
 * amounts, totals per rate and message, then hands over to PrintInvoiceDetail. PrintInvoiceDetail
 * draws the title, page number, month, period, detail frame and rows, opening a new page every
 * kInvoiceRowsPerPage rows. Positions are InvoiceGeometry millimetres passed through set.at. The
 * surface keeps its font, colour and pen between calls, so each part sets the ones it needs before
 * drawing.
 */
#include "invoice/InvoicePrint.h"

#include "common/FullWidth.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoiceGeometry.h"
#include "printing/Seal.h"
#include "printing/SlipPrint.h"

#include <algorithm>
#include <cmath>

namespace ksrapo {

using namespace invoice;

namespace {

constexpr ColorValue kBlack = 0;
// The outer frames use five times the default pen and the detail column rules three times; the
// default is restored after each.
constexpr Mm kThickPen = kDefaultPenWidth * 5;
constexpr Mm kMediumPen = kDefaultPenWidth * 3;
constexpr double kMessageMaxHeight = 18.0;
constexpr double kHinmeiMaxWidth = 38.0;
// Column starts are offsets from detailLeft(). Each rule stands 1 mm left of a column start,
// except that no rule separates the 品名 column at 40 from the one at 80.
constexpr std::array<double, 8> kDetailColumns = {0, 20, 40, 80, 85, 100, 120, 140};
constexpr std::array<double, 6> kDetailRules = {19, 39, 84, 99, 119, 139};
// Detail frame top and bottom, the heading line above the frame and the message line below it, in
// the set's millimetres.
constexpr double kDetailTop = 104;
constexpr double kDetailBottom = 265;
constexpr double kDetailHeadTop = 100;
constexpr double kMessageTop = 267;

PrintFont resized(PrintFont font, double points)
{
    font.points = points;
    return font;
}

PrintFont withFace(PrintFont font, const QString& face)
{
    font.face = face;
    return font;
}

// Empty texts never reach the surface, so callers pass optional fields without testing them.
void put(PrintSurface& surface, MmPoint at, const QString& text)
{
    if (!text.isEmpty())
        surface.text(at, text);
}

// The marker caption's left is 169.33, so every frame ends at 188.33 mm. The detail grid starts at
// caption 0's left, 27.52 mm.
double frameRight() { return kLabelQ[4].at.left + kFrameRightFromMarker; }
double detailLeft() { return kLabelQ[0].at.left; }

QString customerLine(const InvoiceForm& form, int i)
{
    QString text = form.text1[size_t(i)];
    if (i == 3 && !text.isEmpty())
        text += QLatin1Char(' ') + form.honorific;
    return text;
}

// The customer block Text1(0..4) in black, each in its own font.
void printCustomerBlock(PrintSurface& surface, const InvoiceForm& form, const InvoiceSet& set)
{
    surface.setColour(kBlack);
    for (int i = 0; i <= 4; ++i) {
        surface.setFont(text1Font(i));
        put(surface, set.at(kText1[i].left, kText1[i].top), customerLine(form, i));
    }
}

// "締分" and, with a postal code, "〒", in the line colour and the captions' font.
void printMonthAndPostalMarks(PrintSurface& surface, const InvoiceForm& form, const InvoiceSet& set,
                              const InvoicePrintOptions& options)
{
    surface.setColour(options.lineColour);
    surface.setFont(captionFont());
    // Draws 締分 first, then 〒, which is skipped when the postal code is empty, as in PrintInvoice.
    for (int q : {kMonthCaption, kPostalCaption}) {
        if (q == kPostalCaption && form.text1[0].isEmpty())
            continue;
        put(surface, set.at(kLabelQ[q].at.left, kLabelQ[q].at.top), form.captions[size_t(q)]);
    }
}

// std::lround rounds halves away from zero, so 7.5 becomes 8.
int rounded(double v) { return int(std::lround(v)); }

// (うち消費税) stands lower than the other amounts, in the part of the summary box that
// 今回お買上額 shares with it, and its brackets reach below the digits: the whole line, as
// high as the font is, must stay inside the box, between the band and the rule under the
// amounts and left of the rule before 今回ご請求額, however long the amount. It keeps its
// place when it fits, rises as far as needed to clear the bottom rule, and shrinks when it is
// too wide or too high for the box.
void putTaxAmount(PrintSurface& surface, const InvoiceSet& set, const QString& text, double x, double y)
{
    const InvoiceTextBox box = invoiceTaxAmountBox();
    PrintFont font = surface.font();
    MmSize extent = surface.textExtent(text);
    for (int step = 0; step < 4; ++step) {
        const double wide = extent.width.value() / (box.right - x);
        const double high = extent.height.value() / (box.bottom - box.top);
        const double over = std::max(wide, high);
        if (over <= 1.0)
            break;
        font.points *= (step == 0 ? 1.0 : 0.98) / over;
        surface.setFont(font);
        extent = surface.textExtent(text);
    }
    // With the box 69.65 to 75.9 mm and y = 73.45, a 3 mm high line is lifted to 72.9. It never
    // goes above the box top.
    y = std::max(box.top, std::min(y, box.bottom - extent.height.value()));
    put(surface, set.at(x, y), text);
}

} // namespace

// seal may be null; PrintInvoice then prints no seal.
InvoicePrintOptions invoicePrintOptions(const SlipSettings& settings, const SealState* seal)
{
    InvoicePrintOptions options;
    options.vertical = verticalAdjustment(settings);
    options.horizontal = horizontalAdjustment(settings);
    options.copy = settings.copy(0);
    options.amountPrefix = settings.amountPrefix();
    options.bandColour = settings.bandColour();
    options.lineColour = settings.lineColour();
    options.ecoPrint = settings.ecoPrint();
    options.seal = seal;
    return options;
}

// Gives title_name_month+締分, falling back to "請求書" for a blank title and dropping _name without a
// customer. The year plus 年 is put before the month only while the month equals the entry of
// closesOn's month.
QString invoiceDocumentName(const InvoiceForm& form)
{
    const QString name = form.text1[3].trimmed();
    const QString title = form.title.trimmed().isEmpty() ? QStringLiteral("請求書") : makeNameFileSafe(form.title.trimmed());
    QString document = name.isEmpty() ? title : title + QLatin1Char('_') + makeNameFileSafe(name);
    // The month the invoice closes, with its year while the month shown is still the one the
    // hand-over named, so that next month's (and next year's) invoice gets a name of its own.
    const QString month = form.month.trimmed();
    if (!month.isEmpty()) {
        const bool ofClosingDate =
            form.closesOn.isValid() && month == InvoiceForm::monthEntries().at(form.closesOn.month() - 1);
        const QString year = ofClosingDate ? QString::number(form.closesOn.year()) + QStringLiteral("年") : QString();
        document += QLatin1Char('_') + makeNameFileSafe(year + month + form.captions[kMonthCaption].trimmed());
    }
    return document;
}

InvoiceTextBox invoiceTaxAmountBox()
{
    // Clear of the rules by more than half their width.
    constexpr double kClearance = 0.3;
    // The box comes to top 69.65, right 127.82 and bottom 75.9 mm.
    return {kText2Top - 0.5 + kClearance, kLabelQ[3].at.left - 1 - kClearance, kRuleTop - kClearance};
}

void DrawInvoiceFrames(PrintSurface& surface, const InvoiceSet& set, const InvoicePrintOptions& options)
{
    surface.setPenWidth(kThickPen);
    // The band fills from 26.52, 62.29 to 188.33, 69.35 mm. The outline then runs down to the rule
    // at 76.2, with dividers 1 mm left of captions 1 and 3.
    const double left = kLabelQ[0].at.left - 1;
    const double top = kLabelQ[0].at.top - 2;
    const double right = frameRight();
    surface.fillRectangle(set.at(left, top), set.at(right, kText2Top - 0.5), options.bandColour);

    surface.setColour(options.lineColour);
    surface.rectangle(set.at(left, top), set.at(right, kRuleTop));
    for (int q : {1, 3})
        surface.line(set.at(kLabelQ[q].at.left - 1, top), set.at(kLabelQ[q].at.left - 1, kRuleTop));

    // The totals box spans 56.15 to 149.43 mm across and 77.38 to 98.42 mm down. It has a line at
    // each row top and a divider 1 mm left of each column heading.
    const double boxLeft = kLabelQ[14].at.left - 1;
    const double boxTop = kLabelQ[kShoukeiHead].at.top - 2;
    const double boxRight = kTotalsLeft[2] + kTotalsWidth[2] + 1;
    const double boxBottom = kTotalsTop[2] + kTotalsHeight;
    surface.rectangle(set.at(boxLeft, boxTop), set.at(boxRight, boxBottom));
    for (double rowTop : kTotalsTop)
        surface.line(set.at(boxLeft, rowTop), set.at(boxRight, rowTop));
    for (int q : {kZeikinHead, kShoukeiHead, kGoukeiHead}) {
        const double x = kLabelQ[q].at.left - 1;
        surface.line(set.at(x, boxTop), set.at(x, boxBottom));
    }
    surface.setPenWidth(kDefaultPenWidth);
}

void PrintInvoice(PrintSurface& surface, const InvoiceForm& form, const InvoicePrintOptions& options)
{
    surface.usePaperA4();
    // The fixed 2.117 and 4.234 mm are taken off the user's adjustments before every position on
    // both sets.
    const Mm dy = options.vertical - Mm(2.117);
    const Mm dx = options.horizontal - Mm(4.234);
    const int sets = options.copy ? 2 : 1;
    for (int s = 0; s < sets; ++s) {
        // A second set starts on a new page after the first set's detail pages.
        const InvoiceSet set{s, dx, dy};
        if (s > 0)
            surface.newPage();

        DrawInvoiceFrames(surface, set, options);

        // The seal, at its place beside the supplier lines.
        if (options.seal && options.seal->shown() && options.seal->hasPicture()) {
            const SealPlacement seal = PlaceSeal(invoiceSupplierLines(), options.seal->naturalSize());
            surface.image({dx + seal.topLeft.x, dy + seal.topLeft.y}, options.seal->naturalSize(),
                          options.seal->picture());
        }

        // Captions.
        for (int i = 0; i < kCaptions; ++i) {
            const QString caption = form.captions[size_t(i)];
            // Slot 4 is left empty by InvoiceForm and slots 11 to 13 do not exist, so none of them
            // print.
            if (!kLabelQ[i].exists || caption.isEmpty())
                continue;
            if (i == kPostalCaption && form.text1[0].isEmpty())
                continue;
            PrintFont font = captionFont();
            // The four summary heads sit on the band: two points larger and bold, in white unless
            // eco printing uses the line colour. The note prints two points smaller and at 100.5
            // mm instead of its window top.
            if (i <= 3) {
                font.points += 2;
                font.bold = true;
                surface.setColour(options.ecoPrint ? options.lineColour : kWhite);
            } else {
                if (i == kNoteCaption)
                    font.points -= 2;
                surface.setColour(options.lineColour);
            }
            surface.setFont(font);
            const double top = i == kNoteCaption ? kNotePrintTop : kLabelQ[i].at.top;
            put(surface, set.at(kLabelQ[i].at.left, top), caption);
        }

        // Customer block in black, supplier block in the line colour.
        printCustomerBlock(surface, form, set);
        surface.setColour(options.lineColour);
        for (int i = 5; i <= 10; ++i) {
            surface.setFont(text1Font(i));
            put(surface, set.at(kText1[i].left, kText1[i].top), form.text1[size_t(i)]);
        }

        // The four summary amounts.
        surface.setColour(kBlack);
        // Carried-over, purchase and billed amounts print at 1.4 × 9 = 12.6 points and the tax at
        // 10.8. The widths 14, 14, 13 and 23 are handed to slipAmountText.
        const std::array<int, 4> widths = {14, 14, 13, 23};
        for (int i = 0; i < 4; ++i) {
            const double factor = i == 2 ? 1.2 : 1.4;
            surface.setFont(resized(amountFont(), amountFont().points * factor));
            QString text = slipAmountText(form.text2[size_t(i)], widths[size_t(i)]);
            const double x = kText2Left[size_t(i)] + (i == 0 ? 2.0 : 0.0);
            const double y = kText2Top + 1.6 + (i == 2 ? 2.0 : 0.0);
            if (i == 2)
                putTaxAmount(surface, set, QLatin1Char('(') + text + QLatin1Char(')'), x, y);
            else
                put(surface, set.at(x, y), text);
        }

        // Totals per rate, larger when the three tax-inclusive texts are short.
        const QStringList goukei = {form.totals[0][2].toPlainText(), form.totals[1][2].toPlainText(),
                                    form.totals[2][2].toPlainText()};
        // The field widths shrink as the font grows: with k = 1.4, 14 becomes 10 and 11 becomes 8.
        // The rows are lifted 0.8 mm whenever k exceeds 1.
        const double k = totalsSizeFactor(goukei);
        surface.setFont(resized(totalsFont(), totalsFont().points * k));
        const int w14 = rounded(14 / k);
        const int w11 = rounded(11 / k);
        for (int r = 0; r < 3; ++r) {
            const double y = kTotalsTop[size_t(r)] + 1.5 - (k > 1.0 ? 0.8 : 0.0);
            // Each column prints only while its heading caption is not empty.
            if (!form.captions[kShoukeiHead].isEmpty())
                put(surface, set.at(kTotalsLeft[0], y), slipAmountText(form.totals[r][0].toPlainText(), w14));
            if (!form.captions[kZeikinHead].isEmpty())
                put(surface, set.at(kTotalsLeft[1], y), slipAmountText(form.totals[r][1].toPlainText(), w11));
            if (!form.captions[kGoukeiHead].isEmpty())
                put(surface, set.at(kTotalsLeft[2], y),
                    slipTaxIncludedText(form.totals[r][2].toPlainText(), options.amountPrefix, w14));
        }

        // The message below the detail frame, at most 18 mm high.
        if (!form.message.isEmpty()) {
            PrintFont font = messageFont();
            surface.setFont(font);
            // The whole message is measured at full size and scaled down in proportion; a 24 mm
            // text at 9 points becomes 6.75 points.
            const double height = surface.textExtent(form.message).height.value();
            if (height > kMessageMaxHeight)
                font.points *= kMessageMaxHeight / height;
            surface.setFont(font);
            surface.setColour(options.lineColour);
            double y = kMessageTop;
            // CRLF is made LF before splitting, and an empty line advances by the height of a
            // space.
            const QStringList lines = QString(form.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                put(surface, set.at(kMessage.left, y), line);
                y += surface.textExtent(line.isEmpty() ? QStringLiteral(" ") : line).height.value();
            }
        }

        PrintInvoiceDetail(surface, form, set, options);
    }
}

void PrintInvoiceDetail(PrintSurface& surface, const InvoiceForm& form, const InvoiceSet& set,
                        const InvoicePrintOptions& options)
{
    // rowCount is −1 for an empty rows list, so no row prints; only the header and 以上 appear.
    const double x0 = detailLeft();
    const double right = frameRight();
    const qsizetype rowCount = form.rows.size() - 1;  // row 0 is the heading
    // Rows print at the month's size in the amounts' face.
    const PrintFont rowFont = withFace(monthFont(), amountFont().face);
    int page = 0;
    int j = 0;

    // Page numbers restart at 1 for each set, because page is local to this call. The page number
    // stands at 180, 7 mm on the paper, without the set's offsets.
    auto pageHeader = [&] {
        ++page;
        if (page > 1) {
            surface.newPage();
            // The summary part already drew these on the set's first page.
            printMonthAndPostalMarks(surface, form, set, options);
            printCustomerBlock(surface, form, set);
        }
        surface.setColour(options.lineColour);
        surface.setFont(withFace(titleFont(), captionFont().face));
        put(surface, set.at(kTitle.left, kTitle.top), set.set == 1 ? form.title + QStringLiteral("（控）") : form.title);

        surface.setColour(kBlack);
        surface.setFont(text1Font(4));
        put(surface, {Mm(180), Mm(7)}, QString::number(page) + QStringLiteral(" 頁"));
        surface.setFont(resized(text1Font(4), monthFont().points));
        put(surface, set.at(kMonth.left, kLabelQ[kMonthCaption].at.top), form.month);
        surface.setFont(periodFont());
        put(surface, set.at(kPeriod.left, kPeriod.top), form.periodText());

        surface.setColour(options.lineColour);
        surface.setPenWidth(kThickPen);
        surface.rectangle(set.at(x0 - 1, kDetailTop), set.at(right, kDetailBottom));
        surface.setPenWidth(kMediumPen);
        for (double r : kDetailRules)
            surface.line(set.at(x0 + r, kDetailTop), set.at(x0 + r, kDetailBottom));
        surface.setPenWidth(kDefaultPenWidth);
        // One dotted line is drawn under each of the kInvoiceRowsPerPage row slots, 4 mm apart.
        for (int k = 1; k <= kInvoiceRowsPerPage; ++k)
            surface.dottedLine(set.at(x0 - 1, kDetailTop + 0.5 + 4 * k), set.at(right, kDetailTop + 0.5 + 4 * k));

        surface.setFont(resized(captionFont(), monthFont().points));
        const DetailRow heading = form.rows.value(0);
        for (int c = 0; c < 8; ++c)
            put(surface, set.at(x0 + kDetailColumns[size_t(c)], kDetailHeadTop), heading[size_t(c)]);
        surface.setColour(kBlack);
        surface.setFont(rowFont);
    };

    pageHeader();
    for (qsizetype r = 1; r <= rowCount; ++r) {
        // The page break is tested before a row, not after one, so a last page that is exactly
        // full gets no empty page; 以上 then goes at its foot.
        if (j == kInvoiceRowsPerPage) {
            surface.setFont(rowFont);
            put(surface, set.at(x0 + 40, kDetailBottom - 4), QStringLiteral("　次　　頁　へ"));
            pageHeader();
            j = 0;
        }
        const DetailRow& row = form.rows.at(r);
        const double y = invoiceRowTop(j);
        put(surface, set.at(x0, y), row[0]);
        put(surface, set.at(x0 + 20, y), row[1]);

        // A 品名 wider than the column is printed smaller, centred in the row's height.
        surface.setFont(measureFont());
        const MmSize full = surface.textExtent(row[2]);
        // For example, a 品名 measuring 47.5 mm gets scale 0.8, so a 9-point row font prints at 7.2
        // points, lowered by 10% of the full height.
        if (full.width.value() > kHinmeiMaxWidth) {
            const double scale = kHinmeiMaxWidth / full.width.value();
            surface.setFont(resized(rowFont, rowFont.points * scale));
            const double saved = full.height.value() * (1 - scale);
            put(surface, set.at(x0 + 40, y + saved / 2), row[2]);
            surface.setFont(rowFont);
        } else {
            surface.setFont(rowFont);
            put(surface, set.at(x0 + 40, y), row[2]);
        }
        put(surface, set.at(x0 + 80, y), row[3]);
        // 数, 単価 and 金額 are formatted at widths 8, 11 and 11. The last column is printed only when
        // it is not empty.
        put(surface, set.at(x0 + 85, y), slipLineNumberText(row[4], 8));
        put(surface, set.at(x0 + 100, y), slipLineNumberText(row[5], 11));
        put(surface, set.at(x0 + 120, y), slipLineNumberText(row[6], 11));
        if (!row[7].isEmpty())
            put(surface, set.at(x0 + 140, y), slipAmountText(row[7], 12));
        ++j;
    }
    surface.setColour(kBlack);
    surface.setFont(rowFont);
    const double endTop = j == kInvoiceRowsPerPage ? kDetailBottom - 4 : invoiceRowTop(j);
    put(surface, set.at(x0 + 40, endTop), QStringLiteral("　以　　上"));
}

} // namespace ksrapo
