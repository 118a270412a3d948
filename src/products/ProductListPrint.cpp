/*
 * Lays out product rows on A4 pages. PrintProductList prints either the one page that starts at
 * the scope's first row or every page in blocks of kProductsPerPage. PrintProductPage places the
 * four columns of each row at fixed millimetre positions and narrows the name and remark through
 * fittedText.
 */
#include "products/ProductListPrint.h"


namespace ksrapo {

namespace {

constexpr double kPoints = 12.0;
constexpr Mm kFirstRow = Mm(10.0);
constexpr Mm kRowPitch = Mm(13.0);
constexpr Mm kNumberLeft = Mm(10.0);
constexpr Mm kNameLeft = Mm(17.0);
constexpr Mm kNameWidth = Mm(45.0);
constexpr Mm kPriceLeft = Mm(75.0);
constexpr Mm kRemarkLeft = Mm(105.0);
constexpr Mm kRemarkWidth = Mm(85.0);
constexpr int kPriceColumn = 9;

// A text at 12 pt, or narrowed to the column: the size 12 × column / width, lowered by half of
// the height that the narrowing takes away from the row.
void fittedText(PrintSurface& surface, const QString& face, MmPoint at, Mm column, const QString& text)
{
    surface.setFont(PrintFont{face, kPoints, false});
    const MmSize extent = surface.textExtent(text);
    if (extent.width > column) {
        const double ratio = column / extent.width;
        surface.setFont(PrintFont{face, kPoints * ratio, false});
        // Example: text 60 mm wide in the 45 mm column gives a ratio of 0.75, so it prints at 9
        // pt; with a measured height of 4.2 mm it moves down by 4.2 × 0.75 / 2 = 1.575 mm.
        at.y += extent.height * ratio / 2.0;
    }
    surface.text(at, text);
}

} // namespace

ProductListRow productListRow(const Product& product)
{
    // The name column drops the first three characters of the file name; an empty file name gives
    // an empty name.
    return ProductListRow{productNumberText(product.number),
                          product.fileName.isEmpty() ? QString() : product.fileName.mid(3), product.price(),
                          product.remark};
}

QString productListQuestion()
{
    return QStringLiteral("すべての一覧を印刷しますか？\n[いいえ]をクリックすると表示されているリストのみを印刷します");
}

void PrintProductPage(PrintSurface& surface, const QList<ProductListRow>& rows, int first, const QString& face)
{
    for (int i = 0; i < kProductsPerPage && first + i < rows.size(); ++i) {
        const ProductListRow& row = rows[first + i];
        const Mm y = kFirstRow + kRowPitch * double(i);
        // The font is reset before the number and the price because fittedText may have left a
        // narrowed size behind.
        surface.setFont(PrintFont{face, kPoints, false});
        surface.text({kNumberLeft, y}, row.number);
        fittedText(surface, face, {kNameLeft, y}, kNameWidth, row.name);
        surface.setFont(PrintFont{face, kPoints, false});
        // Spaces are padded on the left up to 9 characters; a longer price is printed whole, not
        // cut.
        surface.text({kPriceLeft, y}, row.price.rightJustified(kPriceColumn, QLatin1Char(' ')));
        fittedText(surface, face, {kRemarkLeft, y}, kRemarkWidth, row.remark);
    }
}

void PrintProductList(PrintSurface& surface, const QList<ProductListRow>& rows, const ProductListScope& scope,
                      const QString& face)
{
    surface.usePaperA4();
    surface.setFont(PrintFont{face, kPoints, false});
    if (!scope.all) {
        PrintProductPage(surface, rows, scope.first, face);
        return;
    }
    // Example: with 45 rows, pages start at rows 0, 20 and 40, and newPage runs before the second
    // and third pages.
    for (int first = 0; first < rows.size(); first += kProductsPerPage) {
        if (first > 0)
            surface.newPage();
        PrintProductPage(surface, rows, first, face);
    }
}

} // namespace ksrapo
