/*
 * Gives the fonts of the receipt fields and the supplier lines used to place the seal, both read
 * from the receipt's fixed layout tables.
 */
#include "receipt/ReceiptGeometry.h"

namespace ksrapo::receipt {

PrintFont captionFont(int i)
{
    // An index outside the caption table falls back to 9 points.
    const double points = i >= 0 && i < kCaptions ? kLabelQ[i].points : 9.0;
    return {kFaceGothic, points, false};
}

PrintFont text1Font(int i)
{
    if (i == 3)
        return {kFacePMincho, 11.25, false};
    if (i >= 0 && i <= 4)
        return {kFacePMincho, 9, false};
    if (i == 8)
        return {kFacePGothic, 11.25, false};
    return {kFacePGothic, 9, false};
}

PrintFont amountFont() { return {kFaceGothic, 24, false}; }
PrintFont noteFont() { return {kFacePMincho, 9, false}; }
PrintFont dateFont() { return {kFacePGothic, 9, false}; }
PrintFont totalsFont() { return {kFaceMincho, 9, false}; }

SupplierLines receiptSupplierLines()
{
    return supplierLinesOf(kText1);
}

} // namespace ksrapo::receipt
