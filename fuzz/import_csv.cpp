// The CSV of the import tool (ksrapotool), read as the import reads it (code page 932 or UTF-8).
#include "FuzzTarget.h"

#include "importtool/core/CsvImport.h"

#include <QBuffer>

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(import_csv)
{
    QByteArray data = bytes;
    QBuffer device(&data);
    device.open(QIODevice::ReadOnly);
    const CsvLines csv = readCsvLines(device, QStringLiteral("fuzz.csv"));
    KSRAPO_FUZZ_CHECK(csv.opened && csv.lines.size() == csv.malformed.size(), csv.error);
    KSRAPO_FUZZ_CHECK(csv.lines.size() <= kImportLineLimit, QString::number(csv.lines.size()));
    for (const QString& line : csv.lines) {
        const ImportRow row = splitImportRow(line);
        const int number = importRowNumber(row.number);
        KSRAPO_FUZZ_CHECK(number >= -1 && number < kProductCount, line);
        if (number >= 0)
            productFileNameProblem(productFileName(number, row.name, row.name.endsWith(kReducedRateMark)));
    }
}
