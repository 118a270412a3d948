#pragma once
// The PDF archive from the command line: `print … --archive DIR` keeps the print as a PDF in
// DIR too, and `archive SLIPDIR OUTDIR [--from yyyy/MM/dd] [--to yyyy/MM/dd] [--settings F]`
// prints every saved slip of a folder (of the period, by the date in its name) into PDFs in
// OUTDIR, in one process. Names as printing/PdfArchive makes them; nothing is overwritten.
#include "Cli.h"
#include "printing/PdfArchive.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace ksrapo {
class ScriptedPrompter;
}

namespace ksrapo::cli {

inline const QString kArchiveOption = QStringLiteral("--archive");

// Takes "--archive DIR" out of args (the command's own parser never sees it). False, after a
// usage error, when DIR is missing or is no existing folder.
bool takeArchiveOption(const QString& command, QStringList& args, QString& folder, CliIo& io);

// Writes the print into the archive folder: "archive": path in out, or the failure as a
// message (exclamation) through the prompter.
void archivePrint(const QString& folder, const ArchiveFacts& facts, const std::function<void(PrintSurface&)>& render,
                  ScriptedPrompter& prompter, QJsonObject& out);

// The archive command. Standard output: {"printed": N, "outside": N (not in the period),
// "files": [paths], "unreadable": [{"file": name, "messages": […]}], "failed": [{"file": name,
// "error": text}], "messages": […]}; a progress line "n/total name" on standard error while it
// works, and the unreadable slips listed there at the end.
CliCommand archiveCommand();

} // namespace ksrapo::cli
