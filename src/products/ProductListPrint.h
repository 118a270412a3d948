#pragma once
// The product list print: A4, 12 pt in the face of the slip title, 20 products per page at a
// pitch of 13 mm from 10 mm: number at 10 mm, name (with its "※", at most 45 mm) at 17 mm,
// price right-aligned in 9 characters at 75 mm, remark (at most 85 mm) at 105 mm. A name or
// remark wider than its column is printed smaller so that it fits.
#include "printing/PrintSurface.h"
#include "products/core/ProductRegister.h"

#include <QList>
#include <QString>

namespace ksrapo {

inline constexpr int kProductsPerPage = 20;

struct ProductListRow {
    QString number;
    QString name;    // with the reduced-rate mark
    QString price;   // plain decimal text
    QString remark;
};
ProductListRow productListRow(const Product& product);

// Which part of the list a print covers: all pages, or the one page from `first`.
struct ProductListScope {
    bool all = true;
    int first = 0;
};

// "すべての一覧を印刷しますか？" + line break + the hint on [いいえ].
QString productListQuestion();

// One page of up to 20 rows from rows[first].
void PrintProductPage(PrintSurface& surface, const QList<ProductListRow>& rows, int first, const QString& face);
// The whole print: A4, then every page of the scope, a new page between two pages.
void PrintProductList(PrintSurface& surface, const QList<ProductListRow>& rows, const ProductListScope& scope,
                      const QString& face);

} // namespace ksrapo
