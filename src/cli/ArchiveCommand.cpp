/*
 * Implements the archive command and two helpers that let other commands archive what they print.
 * runArchive checks its arguments and lists the slip folder once. It keeps the slips whose name
 * date falls in the period and opens each one as print would. Each slip's PDF is rendered in
 * memory, and the PDFs are written kChunk at a time. Afterwards it writes a JSON summary to out
 * and the failures to err. Progress rewrites a single terminal line for each slip.
 */
#include "ArchiveCommand.h"

#include "PrintCommand.h"
#include "SettingsOption.h"
#include "SlipJson.h"
#include "common/Formats.h"
#include "invoice/ClosingPeriod.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "printing/SlipPrint.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipList.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace ksrapo::cli {

namespace {

const QString kCommand = QStringLiteral("archive");
const QString kFromOption = QStringLiteral("--from");
const QString kToOption = QStringLiteral("--to");
// Slips whose PDFs are kept in memory and written together.
constexpr qsizetype kChunk = 100;

// The progress line: one line on a terminal, rewritten for each slip.
class Progress {
public:
    Progress(CliIo& io, qsizetype total) : m_io(io), m_total(total) {}
    void show(qsizetype done, const QString& name)
    {
        // The line is padded to the length of the previous one, so that the carriage return
        // overwrites any leftover characters. For example, after "10/12 longname.txt" (18
        // characters), "11/12 a.txt" (11) gets 7 spaces, but m_lastLength keeps the unpadded 11.
        QString line = QStringLiteral("%1/%2 %3").arg(done).arg(m_total).arg(name);
        const qsizetype shown = line.size();
        if (line.size() < m_lastLength)
            line += QString(m_lastLength - line.size(), QLatin1Char(' '));
        m_lastLength = shown;
        write(QLatin1Char('\r') + line);
    }
    void finish()
    {
        // With no slip shown (an empty period, say), nothing was written, so no newline is added.
        if (m_lastLength > 0)
            write(QStringLiteral("\n"));
    }

private:
    // A progress callback, when one is set, gets the text directly; otherwise the text is mixed
    // into err.
    void write(const QString& text)
    {
        if (m_io.progress)
            m_io.progress(text.toUtf8());
        else
            m_io.err += text.toUtf8();
    }
    CliIo& m_io;
    qsizetype m_total;
    qsizetype m_lastLength = 0;
};

// An absent option leaves the date invalid, which runArchive treats as an open end of the period.
// Only a present but unparsable value fails.
bool readPeriodEnd(const ParsedArgs& parsed, const QString& option, QDate& date, QString& error)
{
    if (!parsed.options.contains(option))
        return true;
    date = parseDateText(parsed.options.value(option));
    if (date.isValid())
        return true;
    error = option + QStringLiteral(" needs a date yyyy/MM/dd");
    return false;
}

int runArchive(const QStringList& args, CliIo& io)
{
    ParsedArgs parsed;
    QString error;
    if (!parseArgs(args, {kSettingsOption, kFromOption, kToOption}, {}, parsed, error))
        return commandUsageError(kCommand, io, error);
    // Exactly two positional arguments are taken; with more, the error names the first extra one.
    if (parsed.positional.size() != 2)
        return commandUsageError(kCommand, io, parsed.positional.size() < 2 ? QStringLiteral("missing argument")
                                                                            : QStringLiteral("unexpected argument ") +
                                                                                  parsed.positional.at(2));
    const QString slipFolder = parsed.positional.at(0);
    const QString outFolder = parsed.positional.at(1);
    QDate from, to;
    if (!readPeriodEnd(parsed, kFromOption, from, error) || !readPeriodEnd(parsed, kToOption, to, error))
        return commandUsageError(kCommand, io, error);
    if (!QFileInfo(slipFolder).isDir())
        return commandUsageError(kCommand, io, QStringLiteral("no slip folder ") + slipFolder);
    // An empty settings value skips this check.
    if (!parsed.options.value(kSettingsOption).isEmpty() && !QFileInfo(parsed.options.value(kSettingsOption)).isFile())
        return commandUsageError(kCommand, io, QStringLiteral("settings file not found: ") + parsed.options.value(kSettingsOption));
    // The output folder is created if it is missing.
    if (!QFileInfo(outFolder).isDir() && !QDir().mkpath(outFolder))
        return commandUsageError(kCommand, io, QStringLiteral("cannot make the folder ") + outFolder);

    // One listing of the folder; the period by the date in each name.
    QStringList names;
    int outside = 0;
    for (const QString& name : SlipList::readFolder(slipFolder)) {
        const std::optional<QDate> date = dateOfSlipName(name);
        // A name without a date passes only when neither end is set. With only --to given, a dated
        // name on or before it is in, and an undated name counts as outside.
        const bool inPeriod = (!from.isValid() || (date && *date >= from)) && (!to.isValid() || (date && *date <= to));
        if (inPeriod)
            names << name;
        else
            ++outside;
    }

    QJsonArray files, unreadable, failed, messages;
    bool errorShown = false;
    Progress progress(io, names.size());
    // The PDFs of a chunk are made in memory and written together, with one sync to disk.
    QList<RenderedPdf> chunk;
    QStringList chunkNames;
    // Pairs each result with the name at the same index in chunkNames. Both lists are then
    // cleared, so the next chunk starts empty.
    const auto writeChunk = [&] {
        const QList<ArchiveResult> results = writeArchivePdfs(outFolder, chunk);
        for (qsizetype k = 0; k < results.size(); ++k) {
            if (results.at(k).ok())
                files.append(results.at(k).path);
            else
                failed.append(QJsonObject{{QStringLiteral("file"), chunkNames.at(k)}, {QStringLiteral("error"), results.at(k).error}});
        }
        chunk.clear();
        chunkNames.clear();
    };
    for (qsizetype n = 0; n < names.size(); ++n) {
        const QString& name = names.at(n);
        progress.show(n + 1, name);
        // Each slip as `print` would take it: a new slip, the settings, the saved file.
        CliSlip run;
        // Plain references: the print lambda below captures them, and clang 14 lets no lambda
        // capture a structured binding.
        ScriptedPrompter& prompter = run.prompter;
        SlipDocument& slip = run.doc;
        ProgramSettings& settings = run.panel;
        // Every slip starts from a fresh CliSlip, so the settings are read again and no prompt of
        // one slip leaks into the next.
        run.readSettings(parsed, error);
        SealState seal;
        const bool opened = openSlipWithSeal(QDir(slipFolder).filePath(name), slip, seal, prompter);
        if (opened) {
            const SlipPrintOptions options = cliSlipPrintOptions(seal);
            // The render callback draws the slip exactly as print does, with the seal options that
            // came from opening it.
            chunk.append(renderArchivePdf(slipArchiveFacts(slip),
                                          [&](PrintSurface& surface) { PrintSlip(surface, slip, settings.slip(), options); }));
            chunkNames.append(name);
            if (chunk.size() >= kChunk)
                writeChunk();
        } else {
            unreadable.append(
                QJsonObject{{QStringLiteral("file"), name}, {QStringLiteral("messages"), messagesJson(prompter.prompts())}});
        }
        // Sticks at true once any slip is unreadable or any slip shows an error message. Together
        // with failed, it selects ExitMessage.
        errorShown = errorShown || !opened || hasErrorMessage(prompter.prompts());
        // The messages of every slip are collected, including unreadable ones, whose messages also
        // appear in their unreadable entry.
        for (const QJsonValue& m : messagesJson(prompter.prompts()))
            messages.append(m);
    }
    // Writes the last partial chunk; with nothing left, this only calls writeArchivePdfs on an
    // empty list.
    writeChunk();
    progress.finish();

    // The slips that could not be read or archived, after the run.
    for (const QJsonValue& u : unreadable)
        io.err += (QStringLiteral("読めなかった伝票: ") + u[QStringLiteral("file")].toString() + QLatin1Char('\n')).toUtf8();
    for (const QJsonValue& f : failed)
        io.err += (QStringLiteral("PDFにできなかった伝票: ") + f[QStringLiteral("file")].toString() + QStringLiteral(": ") +
                   f[QStringLiteral("error")].toString() + QLatin1Char('\n'))
                      .toUtf8();

    // printed counts only PDFs written successfully, not slips attempted.
    QJsonObject out{{QStringLiteral("printed"), int(files.size())},
                    {QStringLiteral("outside"), outside},
                    {QStringLiteral("files"), files},
                    {QStringLiteral("unreadable"), unreadable},
                    {QStringLiteral("failed"), failed},
                    {QStringLiteral("messages"), messages}};
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    return errorShown || !failed.isEmpty() ? ExitMessage : ExitOk;
}

} // namespace

bool takeArchiveOption(const QString& command, QStringList& args, QString& folder, CliIo& io)
{
    // Takes the option and its folder out of args so the command parses only the rest. Returns
    // true and leaves folder untouched when the option is absent.
    const qsizetype at = args.indexOf(kArchiveOption);
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        commandUsageError(command, io, kArchiveOption + QStringLiteral(" needs a folder"));
        return false;
    }
    folder = args.at(at + 1);
    // Both entries are removed before the folder is checked, so args has already changed when this
    // returns false.
    args.remove(at, 2);
    if (!QFileInfo(folder).isDir()) {
        commandUsageError(command, io, kArchiveOption + QStringLiteral(" DIR is no folder: ") + folder);
        return false;
    }
    return true;
}

void archivePrint(const QString& folder, const ArchiveFacts& facts, const std::function<void(PrintSurface&)>& render,
                  ScriptedPrompter& prompter, QJsonObject& out)
{
    // A failed PDF does not fail the command: it becomes a warning on the prompter, and out gets
    // no archive key.
    const ArchiveResult archived = archivePdf(folder, facts, render);
    if (archived.ok())
        out.insert(QStringLiteral("archive"), archived.path);
    else
        prompter.warn(archiveFailedText(archived.error), archiveFailedTitle());
}

CliCommand archiveCommand()
{
    // The help text shows the positional form first, then the period options on an indented second
    // line.
    return CliCommand{kCommand,
                      QStringLiteral("archive SLIPDIR OUTDIR     print every saved slip of SLIPDIR into PDFs in OUTDIR\n"
                                     "    [--from D] [--to D]    only the slips of the period (yyyy/MM/dd, by the date in the name)"),
                      runArchive};
}

} // namespace ksrapo::cli
