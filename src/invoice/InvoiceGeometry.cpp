/*
 * Supplies the print fonts of the invoice's fields. Each fixed font is a face, a point size and no
 * bold. The customer and supplier lines reuse the receipt's Text1 fonts by index, and the seal
 * placement is built from the invoice's own Text1 positions.
 */
#include "invoice/InvoiceGeometry.h"

#include "receipt/ReceiptGeometry.h"

namespace ksrapo::invoice {

PrintFont captionFont() { return {kFacePGothic, 9, false}; }
PrintFont titleFont() { return {kFaceGothic, 14.25, false}; }
PrintFont monthFont() { return {kFacePGothic, 9, false}; }
PrintFont periodFont() { return {kFacePGothic, 8, false}; }

// The blocks are typed in the same fonts as on the receipt.
PrintFont text1Font(int i) { return receipt::text1Font(i); }

PrintFont amountFont() { return {kFaceMincho, 9, false}; }
PrintFont totalsFont() { return {kFaceMincho, 9, false}; }
PrintFont messageFont() { return {kFacePMincho, 9, false}; }
PrintFont measureFont() { return {kFaceMincho, 9, false}; }

SupplierLines invoiceSupplierLines()
{
    return supplierLinesOf(kText1);
}

} // namespace ksrapo::invoice
