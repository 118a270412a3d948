#pragma once
// The receipt print: PrintReceipt reproduces the receipt window on A4 paper, once, and a
// second time 148.5 mm lower with the title 領　収　証（控） when the slip's first copy (控１)
// is on. With 縮小して印刷する every position, size and font is multiplied by the zoom
// factor 70/99 and the paper is turned to landscape; the paper is turned back to portrait
// when the print is done. DrawReceiptFrames draws the ruled lines and the totals frame of
// one set.
//
// Every element stands at (xr + left × z, yr + top × z): its position on the window scaled
// by the zoom factor z and shifted by the receipt origin (xr, yr) of its set. PrintReceipt
// neither starts nor ends the print job: the caller owns the surface.
#include "printing/PrintSurface.h"

#include <QList>

namespace ksrapo {

class ReceiptForm;

constexpr double kReceiptZoom = 70.0 / 99.0;

// What the print takes from the settings of the main window.
struct ReceiptPrintOptions {
    Mm vertical;                           // print position adjustment
    Mm horizontal;
    bool copy = true;                      // 控１: a second receipt marked （控）
    QString amountPrefix = QStringLiteral("\\");  // before the tax-inclusive totals
};
ReceiptPrintOptions receiptPrintOptions(const SlipSettings& settings);

// The origin and zoom of one set (0 the receipt, 1 the copy).
struct ReceiptSet {
    int set = 0;
    Mm xr;
    Mm yr;
    double z = 1.0;
    MmPoint at(double left, double top) const { return {xr + Mm(left * z), yr + Mm(top * z)}; }
};
QList<ReceiptSet> receiptSets(const ReceiptPrintOptions& options, bool zoom);

// The title of a set: 領　収　証, with （控） for the copy.
QString receiptSetTitle(int set);

void PrintReceipt(PrintSurface& surface, const ReceiptForm& form, const ReceiptPrintOptions& options);

void DrawReceiptFrames(PrintSurface& surface, const ReceiptSet& set, ColorValue colour);

// The document name the print proposes for a PDF file: 領収証 and the customer's name.
QString receiptDocumentName(const ReceiptForm& form);

} // namespace ksrapo
