#pragma once
// The consolidated-invoice print: PrintInvoice reproduces the invoice window on A4 paper,
// once, and again on new pages with the title followed by （控） when the first copy (控１)
// is on. Each set is the summary part (frames, seal, captions, blocks, amounts, totals,
// message) and the detail part, 39 rows a page, each page with its own header and frame.
// Every element of the summary part stands at its window position plus the invoice origin
// (dx, dy). PrintInvoice neither starts nor ends the print job: the caller owns the surface.
#include "printing/PrintSurface.h"

namespace ksrapo {

class InvoiceForm;
class SealState;

// What the print takes from the main window.
struct InvoicePrintOptions {
    Mm vertical;                                  // print position adjustment
    Mm horizontal;
    bool copy = false;                            // 控１: a second set marked （控）
    QString amountPrefix = QStringLiteral("\\");  // before the tax-inclusive totals
    ColorValue bandColour = kDefaultRuledLineColour;
    ColorValue lineColour = kDefaultRuledLineColour;
    bool ecoPrint = false;                        // ruled-line colour white
    const SealState* seal = nullptr;              // the invoice window's seal picture
};
InvoicePrintOptions invoicePrintOptions(const SlipSettings& settings, const SealState* seal);

// One set: the origin and whether it is the copy.
struct InvoiceSet {
    int set = 0;
    Mm dx;
    Mm dy;
    MmPoint at(double left, double top) const { return {dx + Mm(left), dy + Mm(top)}; }
};

// Rows of the detail part on one page, and where row j of a page stands below the origin.
constexpr int kInvoiceRowsPerPage = 39;
constexpr double invoiceRowTop(int j) { return 105.0 + 4.0 * j; }

// Where the text of (うち消費税) may stand, before the origin: below the band, above the rule
// under the summary amounts, left of the rule before 今回ご請求額, each with a clearance.
struct InvoiceTextBox {
    double top;
    double right;
    double bottom;
};
InvoiceTextBox invoiceTaxAmountBox();

void PrintInvoice(PrintSurface& surface, const InvoiceForm& form, const InvoicePrintOptions& options);
void DrawInvoiceFrames(PrintSurface& surface, const InvoiceSet& set, const InvoicePrintOptions& options);
// The detail part of one set, from the page the summary part is on; it begins a new page
// after every 39 rows.
void PrintInvoiceDetail(PrintSurface& surface, const InvoiceForm& form, const InvoiceSet& set,
                        const InvoicePrintOptions& options);

// The document name the print proposes for a PDF file: the title, the customer's name and
// the month with 締分, with the year of the closing date while the month is the hand-over's
// ("ご請求書_山田商店_2024年11月締分").
QString invoiceDocumentName(const InvoiceForm& form);

} // namespace ksrapo
