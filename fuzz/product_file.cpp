// One product file of the register: its name (up to the first NUL byte of the input, as the
// file system gives it) and its content. Every product has a plain decimal price.
#include "FuzzTarget.h"

#include "products/core/ProductRegister.h"

#include <QFile>
#include <QRegularExpression>

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(product_file)
{
    const auto [nameBytes, content] = fuzz::splitAtNul(bytes);
    const QString fileName = QFile::decodeName(nameBytes);
    const int number = productNumberOf(fileName);
    KSRAPO_FUZZ_CHECK(number >= -1 && number < kProductCount, fileName);
    productFileNameProblem(fileName);

    const Product product = productFromFile(qMax(number, 0), fileName, cp932LinesOf(content));
    static const QRegularExpression plainDecimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    KSRAPO_FUZZ_CHECK(plainDecimal.match(product.price()).hasMatch(), product.priceText + QStringLiteral(" → ") + product.price());
}
