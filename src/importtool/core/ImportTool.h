#pragma once
// The import window's behaviour without widgets: the register folder it shows, the CSV path
// that a drop or the keyboard puts into the path field, and the import command with its
// questions and messages, all asked through a Prompter. The headless command runs the same
// import without the question and reports it as JSON.
#include "importtool/core/CsvImport.h"
#include "platform/Prompter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace ksrapo {

// The caption of the import window and the title of its messages.
QString importToolCaption();

// True for a file name that ends with ".csv" exactly (lower case).
bool isImportableCsvName(const QString& path);

// What the window shows while the register folder does not exist yet (the main program has
// never run), and the message of an import into it (with the folder's path); the latter is
// empty when the folder exists.
QString registerFolderMissingText();
QString registerFolderProblem(const QString& folder);

struct ImportOutcome {
    bool ran = false;  // the import itself ran (the checks passed and, when asked, OK was chosen)
    CsvImportResult csv;
    FillResult fill;
};

// The rows an import did not take that are worth telling the user about (every one but the
// empty rows, which a spreadsheet leaves at the end, and the header of the main program's CSV).
QList<ProductCsvSkip> reportableSkips(const QList<ProductCsvSkip>& skipped);

// インポート: checks the path and the register folder, asks when `ask` is set, imports the CSV,
// fills the missing products and tells how it went.
ImportOutcome runImport(Prompter& prompter, const QString& csvPath, const QString& registerFolder, bool ask);

class ImportToolForm {
public:
    ImportToolForm(Prompter& prompter, const QString& registerFolder);

    QString registerFolder() const { return m_folder; }  // Text2
    QString csvPath() const { return m_csvPath; }         // Text1
    void setCsvPath(const QString& path) { m_csvPath = path; }

    // Files dropped on the path field: the first one is taken when it is a .csv file, else the
    // refusal is shown and the field keeps its text. Returns whether it was taken.
    bool dropFiles(const QStringList& paths);

    // Command1 インポート.
    ImportOutcome importCsv();

private:
    Prompter& m_prompter;
    QString m_folder;
    QString m_csvPath;
};

// The JSON of the headless import: {"imported": N, "skipped": [...], "messages": [...]}.
QJsonObject importJson(const ImportOutcome& outcome, const QList<Prompt>& messages);
// True when one of the messages reports a failure (a warning or an error).
bool reportsFailure(const QList<Prompt>& messages);

struct HeadlessRun {
    int exitCode = 0;  // 0 done, 1 a message reported a failure, 2 usage error
    QByteArray out;
    QByteArray err;
};
// ksrapotool --import FILE, against the register under the data root.
HeadlessRun runHeadless(const QStringList& args);
// True when the arguments ask for the headless command (no window at all).
bool wantsHeadless(const QStringList& args);

} // namespace ksrapo
