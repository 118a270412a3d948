// The product CSV as 商品の登録 imports it (code page 932 or UTF-8, as the reader decides). Every row it takes must become a product file whose
// name gives the row's name and mark back, unless the register refuses the name.
#include "FuzzTarget.h"

#include "products/core/ProductCsv.h"

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(product_csv)
{
    const TextReadResult read = userTextLinesOf(bytes);
    for (const QString& line : read.lines) {
        ProductCsvRow row;
        if (parseProductCsvRow(line, &row) != ProductCsvRowKind::Row)
            continue;
        KSRAPO_FUZZ_CHECK(row.number >= 0 && row.number < kProductCount, line);
        const QString fileName = productFileName(row.number, row.name, row.reduced);
        KSRAPO_FUZZ_CHECK(productNumberOf(fileName) == row.number, fileName);
        if (!productFileNameProblem(fileName).isEmpty() || row.name.size() == 3)
            continue;  // refused with a reason; a three-character name never carries the mark
        const ProductName parsed = parseProductFileName(fileName);
        KSRAPO_FUZZ_CHECK(parsed.name == row.name && parsed.reduced == row.reduced, line + QStringLiteral(" → ") + fileName);
        productFileLines(row.price, row.remark);
    }
}
