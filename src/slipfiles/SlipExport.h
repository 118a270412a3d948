#pragma once
// The slip as a text file and as a CSV file, and the slip's lines filled from rows of data
// (the clipboard's tab-separated rows, a dropped file's comma-separated rows). Everything here
// works on the slip as shown; nothing touches the disk but loadLinesFile.
#include "slipfiles/SlipFile.h"

#include <QString>
#include <functional>
#include <QStringList>

namespace ksrapo {

enum class SlipExportKind { Text, Csv };

// "240115 00000012 山田商店.txt": the date as yymmdd (empty for an empty date), the slip number
// with eight digits, the safe customer name and the extension, joined by blanks. Every "，"
// of the customer's name is read as ",".
QString slipExportFileName(const SlipDocument& doc, SlipExportKind kind);

// The lines of the export, each with the name of the field it shows (for a character code
// page 932 cannot hold). The message keeps its line breaks inside its one line; every "，"
// of the customer's name is written as ",".
SlipFileText slipExportText(const SlipDocument& doc, SlipExportKind kind);

// The question before the export: "デスクトップにファイル名を " + name + " として出力します",
// with "すでに " + name + " は出力されています。上書きしますか？" on a new line when the file
// exists; titled "テキスト出力" or "CSV出力".
QString slipExportQuestion(const QString& name, bool exists);
QString slipExportTitle(SlipExportKind kind);

// A CSV field as a spreadsheet keeps it in its column: a value holding "," or '"' is put in
// double quotes with every '"' doubled; any other value stays as it is.
QString csvField(const QString& value);
// The fields as one CSV line, each by csvField.
QString csvRow(const QStringList& fields);

// ---- Filling lines ---------------------------------------------------------------------------
// NewSlip, then line i from row i (at most 28 rows), the fields split at separator:
// 品名 (a final "※" marks the reduced rate), 数量, 単価, 金額 (only when not empty), 備考.
// From the eighth row on the slip shows 28 lines. The totals follow.
void fillLinesFromRows(SlipDocument& doc, const QStringList& rows, QChar separator);

// The rows of clipboard text: the text split at CR LF (a line feed alone also ends a row); the
// last row counts with or without a final line break.
QStringList clipboardRows(const QString& text);
// Whether any row holds more than tabs and blanks (rows of nothing fill no line).
bool rowsHoldText(const QStringList& rows);

struct LinesFileResult {
    bool ok = false;
    QString error;  // a message for the user when !ok; the slip is then unchanged
    bool declined = false;  // mayStart said no: nothing changed, nothing to say
};
// Fills a new slip from the comma-separated rows of a text file (code page 932). A file that
// cannot be read, is too large, or is not text (a NUL byte, bytes that are no code page 932)
// changes nothing and gives a message. mayStart, when given, is asked once the file has been
// read and before the new slip starts; false leaves the slip as it is (declined).
LinesFileResult loadLinesFile(SlipDocument& doc, const QString& path, const std::function<bool()>& mayStart = {});

} // namespace ksrapo
