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
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ksrapo::cli {

namespace {

const QString kCommand = QStringLiteral("archive");
const QString kFromOption = QStringLiteral("--from");
const QString kToOption = QStringLiteral("--to");
// Slips whose PDFs are kept in memory and written together.
constexpr qsizetype kChunk = 100;

// One slip of the archive as a worker left it.
struct RenderedSlip {
    bool opened = false;
    RenderedPdf pdf;
    QList<Prompt> prompts;
};

// Runs make(0 … count − 1) on a pool of one thread per core and hands each result to take on
// the calling thread, in the order of the indices, as soon as it and those before it are done.
// At most `window` results wait unhanded, so memory stays bounded whatever the count.
template <typename Result, typename Make, typename Take>
void inOrderOnEveryCore(qsizetype count, qsizetype window, const Make& make, const Take& take)
{
    const qsizetype workers = std::clamp<qsizetype>(QThread::idealThreadCount(), 1, std::max<qsizetype>(count, 1));
    std::vector<std::optional<Result>> results(size_t(std::max<qsizetype>(count, 0)));
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype next = 0;    // the next index a worker takes
    qsizetype handed = 0;  // results before this index are handed over
    std::vector<std::thread> pool;
    for (qsizetype w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (;;) {
                qsizetype n;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return next >= count || next < handed + window; });
                    if (next >= count)
                        return;
                    n = next++;
                }
                Result r = make(n);
                {
                    std::lock_guard lock(mutex);
                    results[size_t(n)].emplace(std::move(r));
                }
                changed.notify_all();
            }
        });
    for (qsizetype n = 0; n < count; ++n) {
        Result r;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return results[size_t(n)].has_value(); });
            r = std::move(*results[size_t(n)]);
            results[size_t(n)].reset();
        }
        take(n, r);
        {
            std::lock_guard lock(mutex);
            handed = n + 1;
        }
        changed.notify_all();
    }
    for (std::thread& t : pool)
        t.join();
}

// The progress line: one line on a terminal, rewritten for each slip.
class Progress {
public:
    Progress(CliIo& io, qsizetype total) : m_io(io), m_total(total) {}
    void show(qsizetype done, const QString& name)
    {
        QString line = QStringLiteral("%1/%2 %3").arg(done).arg(m_total).arg(name);
        const qsizetype shown = line.size();
        if (line.size() < m_lastLength)
            line += QString(m_lastLength - line.size(), QLatin1Char(' '));
        m_lastLength = shown;
        write(QLatin1Char('\r') + line);
    }
    void finish()
    {
        if (m_lastLength > 0)
            write(QStringLiteral("\n"));
    }

private:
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
    if (!parsed.options.value(kSettingsOption).isEmpty() && !QFileInfo(parsed.options.value(kSettingsOption)).isFile())
        return commandUsageError(kCommand, io, QStringLiteral("settings file not found: ") + parsed.options.value(kSettingsOption));
    if (!QFileInfo(outFolder).isDir() && !QDir().mkpath(outFolder))
        return commandUsageError(kCommand, io, QStringLiteral("cannot make the folder ") + outFolder);

    // One listing of the folder; the period by the date in each name.
    QStringList names;
    int outside = 0;
    for (const QString& name : SlipList::readFolder(slipFolder)) {
        const std::optional<QDate> date = dateOfSlipName(name);
        const bool inPeriod = (!from.isValid() || (date && *date >= from)) && (!to.isValid() || (date && *date <= to));
        if (inPeriod)
            names << name;
        else
            ++outside;
    }

    QJsonArray files, unreadable, failed, messages;
    bool errorShown = false;
    Progress progress(io, names.size());
    // The PDFs of a chunk are made in memory on every core and written together, with one sync
    // to disk. The report and the progress line keep the order of the names.
    QList<RenderedPdf> chunk;
    QStringList chunkNames;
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
    // Each slip as `print` would take it: a new slip, the settings, the saved file. Runs on a
    // worker thread; everything it touches is its own.
    const auto renderOne = [&](qsizetype n) {
        RenderedSlip done;
        CliSlip run;
        QString settingsError;
        run.readSettings(parsed, settingsError);
        SealState seal;
        done.opened = openSlipWithSeal(QDir(slipFolder).filePath(names.at(n)), run.doc, seal, run.prompter);
        if (done.opened) {
            const SlipPrintOptions options = cliSlipPrintOptions(seal);
            SlipDocument& slip = run.doc;
            const SlipSettings& slipSettings = run.panel.slip();
            done.pdf = renderArchivePdf(slipArchiveFacts(slip),
                                        [&](PrintSurface& surface) { PrintSlip(surface, slip, slipSettings, options); });
        }
        done.prompts = run.prompter.prompts();
        return done;
    };
    const auto takeOne = [&](qsizetype n, RenderedSlip& done) {
        const QString& name = names.at(n);
        progress.show(n + 1, name);
        if (done.opened) {
            chunk.append(std::move(done.pdf));
            chunkNames.append(name);
            if (chunk.size() >= kChunk)
                writeChunk();
        } else {
            unreadable.append(
                QJsonObject{{QStringLiteral("file"), name}, {QStringLiteral("messages"), messagesJson(done.prompts)}});
        }
        errorShown = errorShown || !done.opened || hasErrorMessage(done.prompts);
        for (const QJsonValue& m : messagesJson(done.prompts))
            messages.append(m);
    };
    inOrderOnEveryCore<RenderedSlip>(names.size(), kChunk, renderOne, takeOne);
    writeChunk();
    progress.finish();

    // The slips that could not be read or archived, after the run.
    for (const QJsonValue& u : unreadable)
        io.err += (QStringLiteral("読めなかった伝票: ") + u[QStringLiteral("file")].toString() + QLatin1Char('\n')).toUtf8();
    for (const QJsonValue& f : failed)
        io.err += (QStringLiteral("PDFにできなかった伝票: ") + f[QStringLiteral("file")].toString() + QStringLiteral(": ") +
                   f[QStringLiteral("error")].toString() + QLatin1Char('\n'))
                      .toUtf8();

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
    const qsizetype at = args.indexOf(kArchiveOption);
    if (at < 0)
        return true;
    if (at + 1 >= args.size()) {
        commandUsageError(command, io, kArchiveOption + QStringLiteral(" needs a folder"));
        return false;
    }
    folder = args.at(at + 1);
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
    const ArchiveResult archived = archivePdf(folder, facts, render);
    if (archived.ok())
        out.insert(QStringLiteral("archive"), archived.path);
    else
        prompter.warn(archiveFailedText(archived.error), archiveFailedTitle());
}

CliCommand archiveCommand()
{
    return CliCommand{kCommand,
                      QStringLiteral("archive SLIPDIR OUTDIR     print every saved slip of SLIPDIR into PDFs in OUTDIR\n"
                                     "    [--from D] [--to D]    only the slips of the period (yyyy/MM/dd, by the date in the name)"),
                      runArchive};
}

} // namespace ksrapo::cli
