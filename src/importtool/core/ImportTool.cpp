/*
 * Drives one CSV import from the first check to the report, both for the window and for a command
 * line without one. runImport checks the path and the register folder, may ask first, and takes
 * the data-root lock. It then runs ImportCsvIntoRegister and FillMissingProducts on one shared
 * RegisterListing, releases the lock and reports through the Prompter. ImportToolForm keeps the
 * path accepted from a drop and calls runImport with the question. runHeadless calls it without
 * the question and turns the outcome, plus the prompts a ScriptedPrompter recorded, into JSON and
 * an exit code.
 */
#include "importtool/core/ImportTool.h"

#include "common/DataRootLock.h"
#include "common/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo {

namespace {

const QString kImportOption = QStringLiteral("--import");
constexpr int kReportedFailures = 10;

// With 13 failures the text lists the first 10 and ends with ほか 3 件; with 10 or fewer no count
// line follows.
QString failureReport(const QStringList& failures)
{
    QString text = QStringLiteral("次の処理ができませんでした");
    for (int k = 0; k < failures.size() && k < kReportedFailures; ++k)
        text += QLatin1Char('\n') + failures[k];
    if (failures.size() > kReportedFailures)
        text += QStringLiteral("\nほか %1 件").arg(failures.size() - kReportedFailures);
    return text;
}

QJsonObject promptJson(const Prompt& p)
{
    QString text = p.text;
    // Message text is reduced to bare line feeds, so the JSON shows one kind of line end whatever
    // the message used.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QJsonObject{{QStringLiteral("title"), p.title},
                       {QStringLiteral("text"), text},
                       {QStringLiteral("icon"), promptIconName(p.icon)}};
}

} // namespace

QString importToolCaption()
{
    return QStringLiteral("rapoTool");
}

bool isImportableCsvName(const QString& path)
{
    // Only the name is checked, and case matters: a.csv passes, a.CSV and a.txt do not; the file
    // itself is not looked at here.
    return path.endsWith(QStringLiteral(".csv"), Qt::CaseSensitive);
}

QString registerFolderMissingText()
{
    return QStringLiteral("登録商品データフォルダがありません。ラポタを一度起動するとフォルダが作成されます。");
}

QString registerFolderProblem(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    return registerFolderMissingText() + QLatin1Char('\n') + QDir::toNativeSeparators(folder);
}

QList<ProductCsvSkip> reportableSkips(const QList<ProductCsvSkip>& skipped)
{
    QList<ProductCsvSkip> shown;
    // Keeps only skips a user should see: a row that has text and was not skipped as empty or as
    // the header; importJson still lists every skip.
    for (const ProductCsvSkip& s : skipped)
        if (!s.text.isEmpty() && s.why != emptyRowReason() && s.why != headerRowReason())
            shown.append(s);
    return shown;
}

ImportOutcome runImport(Prompter& prompter, const QString& csvPath, const QString& registerFolder, bool ask)
{
    ImportOutcome outcome;
    const QString title = importToolCaption();
    const QFileInfo csvInfo(csvPath);
    // An empty path gets the same warning as a path that does not exist.
    if (csvPath.isEmpty() || !csvInfo.exists()) {
        prompter.warn(QStringLiteral("指定のファイルは存在しません。パスが正しいか確認して下さい"), title);
        return outcome;
    }
    // Only a regular file is read: a FIFO would wait for a writer and a device never end.
    if (csvInfo.isDir()) {
        prompter.warn(QStringLiteral("指定のパスはフォルダです。CSVファイルを指定して下さい") + QLatin1Char('\n') +
                          QDir::toNativeSeparators(csvPath),
                      title);
        return outcome;
    }
    if (!csvInfo.isFile()) {
        prompter.warn(QStringLiteral("指定のパスは通常のファイルではありません（FIFOや装置など）。読み込まずに終了しました") +
                          QLatin1Char('\n') + QDir::toNativeSeparators(csvPath),
                      title);
        return outcome;
    }
    const QString folderProblem = registerFolderProblem(registerFolder);
    if (!folderProblem.isEmpty()) {
        prompter.warn(folderProblem, title);
        return outcome;
    }
    if (ask) {
        // The question defaults to Ok; any other answer, Cancel included, returns before the lock
        // is taken, with ran still false.
        const Prompt question{QStringLiteral("インポートを開始します。\n※すでにある登録データは上書きされます"), title,
                              PromptButtons::OkCancel, PromptIcon::None, PromptAnswer::Ok};
        if (prompter.ask(question) != PromptAnswer::Ok)
            return outcome;
    }
    // One listing of the folder serves the whole import: the rows and the filling keep it up
    // to date as they write and remove files.
    // A register on a data root shared by several PCs is written by one of them at a time;
    // the lock is taken after the question and given back before the report.
    DataRootLock lock(registerFolder);
    if (!lock.held()) {
        prompter.warn(lock.message(), title);
        return outcome;
    }
    RegisterListing listing = RegisterListing::read(registerFolder);
    outcome.csv = ImportCsvIntoRegister(csvPath, registerFolder, listing);
    // When the CSV could not be opened nothing was written: the lock goes back before the warning
    // waits on the user, and the fill does not run.
    if (!outcome.csv.opened) {
        lock.release();
        prompter.warn(outcome.csv.readError, title);
        return outcome;
    }
    outcome.ran = true;
    // The fill runs even when no row was written, so once the CSV opened every number without a
    // file gets an empty product.
    outcome.fill = FillMissingProducts(registerFolder, listing);
    lock.release();
    // The report follows the release of the lock, in a fixed order: done or nothing written, then
    // the read error, the reportable skips, and the failures of import and fill together.
    if (outcome.csv.imported > 0)
        prompter.inform(QStringLiteral("インポートが完了しました"), PromptIcon::Information, title);
    else
        prompter.warn(QStringLiteral("登録できる行がなかったため、商品は登録されませんでした"), title);
    if (!outcome.csv.readError.isEmpty())
        prompter.warn(outcome.csv.readError, title);
    const QString skips = productCsvSkipReport(reportableSkips(outcome.csv.skipped));
    if (!skips.isEmpty())
        prompter.warn(skips, title);
    const QStringList failures = outcome.csv.failures + outcome.fill.failures;
    if (!failures.isEmpty())
        prompter.warn(failureReport(failures), title);
    return outcome;
}

ImportToolForm::ImportToolForm(Prompter& prompter, const QString& registerFolder)
    : m_prompter(prompter), m_folder(registerFolder)
{
}

bool ImportToolForm::dropFiles(const QStringList& paths)
{
    // Only the first dropped path counts; an empty list gives an empty string, which fails the
    // name check and brings the warning.
    const QString first = paths.value(0);
    if (!isImportableCsvName(first)) {
        m_prompter.warn(QStringLiteral("インポートできるのはCSVファイルからのみです"), importToolCaption());
        return false;
    }
    m_csvPath = first;
    return true;
}

ImportOutcome ImportToolForm::importCsv()
{
    return runImport(m_prompter, m_csvPath, m_folder, true);
}

QJsonObject importJson(const ImportOutcome& outcome, const QList<Prompt>& messages)
{
    QJsonArray skipped;
    for (const ProductCsvSkip& s : outcome.csv.skipped)
        skipped.append(QJsonObject{{QStringLiteral("line"), s.line},
                                   {QStringLiteral("text"), s.text},
                                   {QStringLiteral("why"), s.why}});
    QJsonArray shown;
    for (const Prompt& p : messages)
        shown.append(promptJson(p));
    return QJsonObject{{QStringLiteral("imported"), outcome.csv.imported},
                       {QStringLiteral("skipped"), skipped},
                       {QStringLiteral("messages"), shown}};
}

bool reportsFailure(const QList<Prompt>& messages)
{
    for (const Prompt& p : messages)
        if (p.icon == PromptIcon::Exclamation || p.icon == PromptIcon::Critical)
            return true;
    return false;
}

bool wantsHeadless(const QStringList& args)
{
    return args.contains(kImportOption);
}

HeadlessRun runHeadless(const QStringList& args)
{
    HeadlessRun run;
    // Exactly two arguments, the option first and a non-empty path second; anything else prints
    // the usage and exits with 2.
    if (args.size() != 2 || args.first() != kImportOption || args.last().isEmpty()) {
        run.exitCode = 2;
        run.err = "usage: ksrapotool --import FILE\n"
                  "  imports the product CSV FILE into the product register under the data root\n"
                  "  without a window, and prints {\"imported\": N, \"skipped\": [...], \"messages\": [...]}\n";
        return run;
    }
    ScriptedPrompter prompter;
    // With ask false no confirmation is asked for; the register folder comes from the located data
    // root.
    const ImportOutcome outcome =
        runImport(prompter, args.last(), productRegisterFolder(locateDataRoot()), false);
    run.out = QJsonDocument(importJson(outcome, prompter.prompts())).toJson(QJsonDocument::Indented);
    // Exit 1 when any recorded message carries an Exclamation or Critical icon, otherwise 0; the
    // JSON is printed in both cases.
    run.exitCode = reportsFailure(prompter.prompts()) ? 1 : 0;
    return run;
}

} // namespace ksrapo
