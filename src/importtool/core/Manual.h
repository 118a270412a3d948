#pragma once
// The text of the manual window (説明書): how to lay out the CSV file and import it.
#include <QString>

namespace ksrapo {

QString importManualText();

} // namespace ksrapo
