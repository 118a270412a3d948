// The CUPS print system through libcups: the queues, the job with what CUPS answers, the
// margins of the paper and the options of a queue's driver.
#include "printing/PrintSpooler.h"

#include "common/Folders.h"
#include "common/TextFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <cstdio>
#include <memory>

// The PPD interface is what CUPS offers for a driver's own options; it is marked as
// deprecated in favour of the IPP attributes, which do not carry them.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace ksrapo {

namespace {

// The PWG media name for A4. The program's own job options ask for it, and margins falls back to
// it when the paper asked for is not known to the queue.
constexpr const char* kA4 = "iso_a4_210x297mm";

// Names and values go to libcups as UTF-8 bytes; the result is a temporary, so the constData() of
// a call is only used within that call's expression.
QByteArray local(const QString& s) { return s.toUtf8(); }
// A null string from libcups becomes an empty QString, so callers can test isEmpty() instead of
// checking for null.
QString fromCups(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// The choices the user saved with プロパティ live in the program's own file in the data
// folder, one "queue<TAB>option<TAB>value" a line, written through the atomic writer. The
// print system's own files (lpoptions) are only read: written as root they would change
// every user's defaults.
const QString kSavedChoicesFile = QStringLiteral("ksprtopt.txt");

// The side file lives in the data folder; saveOptions creates that folder before writing.
QString savedChoicesPath() { return joinPath(dataFolderPath(), kSavedChoicesFile); }

// Reads every queue's saved choices into a map keyed by queue and then option. A file that cannot
// be read gives an empty map. Each line is trimmed, and lines without exactly three cells or with
// an empty queue or option are skipped. For a repeated queue and option, the later line wins.
std::map<QString, PrintJobOptions> readSavedChoices()
{
    std::map<QString, PrintJobOptions> all;
    QByteArray bytes;
    QString error;
    if (!readTextFileBytes(savedChoicesPath(), bytes, error))
        return all;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.trimmed().split(QLatin1Char('\t'));
        if (cells.size() == 3 && !cells.at(0).isEmpty() && !cells.at(1).isEmpty())
            all[cells.at(0)][cells.at(1)] = cells.at(2);
    }
    return all;
}

PrintJobOptions savedChoices(const QString& queue)
{
    // The whole file is read again on each call, so a choice saved a moment ago is seen at once.
    const std::map<QString, PrintJobOptions> all = readSavedChoices();
    const auto it = all.find(queue);
    return it == all.end() ? PrintJobOptions{} : it->second;
}

// The user's defaults for the queue: the print system's (lpoptions) with the program's saved
// choices over them.
PrintJobOptions userDefaults(const QString& queue)
{
    // Options from cupsGetNamedDest (the lpoptions defaults) go in first, and the saved choices
    // are written over them. So a saved Duplex replaces an lpoptions Duplex, while options that
    // only lpoptions has are kept.
    PrintJobOptions defaults;
    if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, local(queue).constData(), nullptr)) {
        for (int i = 0; i < dest->num_options; ++i)
            defaults[fromCups(dest->options[i].name)] = fromCups(dest->options[i].value);
        cupsFreeDests(1, dest);
    }
    for (const auto& [option, value] : savedChoices(queue))
        defaults[option] = value;
    return defaults;
}

// Every call asks the server of the environment afresh, so that a changed CUPS_SERVER (a
// test's own server) is followed.
void useEnvironmentServer()
{
    // A null server makes libcups take the server from the environment or its client configuration
    // again, instead of keeping one chosen earlier.
    cupsSetServer(nullptr);
}

// Lets a response from cupsDoRequest be freed with ippDelete on every return path.
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

struct DestsDeleter {
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

QString printerUri(const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     local(queue).constData());
    return QString::fromUtf8(uri);
}

// What CUPS says of a queue right now.
struct QueueState {
    bool found = false;
    bool reachable = true;
    bool accepting = true;
    bool stopped = false;
    QString message;  // printer-state-message, or the reasons when there is none
};

// Asks for four printer attributes with Get-Printer-Attributes. found stays false when the request
// fails. reachable is then false only for service-unavailable or internal errors, so any other
// failure (such as not-found) is read by submit as a missing queue.
QueueState queueState(const QString& queue)
{
    QueueState state;
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, local(printerUri(queue)).constData());
    static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message",
                                         "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    // cupsDoRequest takes the request and frees it, so only the response is owned here.
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    const ipp_status_t status = cupsLastError();
    // Statuses up to IPP_STATUS_OK_CONFLICTING are successful answers; anything above is an error.
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        state.reachable = status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && status != IPP_STATUS_ERROR_INTERNAL;
        return state;
    }
    state.found = true;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM))
        state.stopped = ippGetInteger(a, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        state.accepting = ippGetBoolean(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT))
        state.message = fromCups(ippGetString(a, 0, nullptr)).trimmed();
    // Without a state message, the reasons are joined with spaces and "none" is dropped, e.g.
    // "none" alone gives an empty message, and "media-empty toner-low" is kept as it is.
    if (state.message.isEmpty()) {
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), "printer-state-reasons", IPP_TAG_KEYWORD)) {
            QStringList reasons;
            for (int i = 0; i < ippGetCount(a); ++i) {
                const QString r = fromCups(ippGetString(a, i, nullptr));
                if (r != QLatin1String("none"))
                    reasons << r;
            }
            state.message = reasons.join(QLatin1Char(' '));
        }
    }
    return state;
}

// known is true only when the answer carried job-state; message is the first non-empty of the two
// job messages.
struct JobState {
    bool known = false;
    int state = 0;  // ipp_jstate_t
    QString message;
};

// Asks for one job's state by its job URI, as the current CUPS user. A failed request leaves known
// false, and the caller's loop then just keeps polling.
JobState jobState(int job)
{
    JobState js;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char* const wanted[] = {"job-state", "job-state-message", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    const IppPtr response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return js;
    if (ipp_attribute_t* a = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM)) {
        js.known = true;
        js.state = ippGetInteger(a, 0);
    }
    // The printer's message for the job is preferred because it is usually the more concrete one;
    // job-state-message is used only when that one is absent or blank.
    for (const char* name : {"job-printer-state-message", "job-state-message"}) {
        if (ipp_attribute_t* a = ippFindAttribute(response.get(), name, IPP_TAG_TEXT)) {
            js.message = fromCups(ippGetString(a, 0, nullptr)).trimmed();
            if (!js.message.isEmpty())
                break;
        }
    }
    return js;
}

// Wraps a queue name in Japanese corner brackets for the messages below.
QString quoted(const QString& queue) { return QStringLiteral("「") + queue + QStringLiteral("」"); }

// Appends the text from CUPS in full-width parentheses, and only when CUPS said something;
// otherwise the program's sentence stands alone.
QString withCupsText(const QString& text, const QString& cupsText)
{
    return cupsText.isEmpty() ? text : text + QStringLiteral("（CUPS: ") + cupsText + QStringLiteral("）");
}

// Builds a non-printed result. job is 0 when no job was created, and the job's number once one
// exists.
SpoolResult fail(SpoolResult::Status status, const QString& reason, int job = 0)
{
    SpoolResult r;
    r.status = status;
    r.reason = reason;
    r.job = job;
    return r;
}

// The reason lists the two usual causes: the queue was deleted or its name is wrong.
SpoolResult missing(const QString& queue)
{
    return fail(SpoolResult::Status::Missing,
                QStringLiteral("プリンタ") + quoted(queue) + QStringLiteral("が見つかりません（削除されたか、名前が違います）"));
}

SpoolResult refused(const QString& queue, const QString& cupsText)
{
    return fail(SpoolResult::Status::Refused,
                withCupsText(QStringLiteral("プリンタ") + quoted(queue) + QStringLiteral("は印刷を受け付けていません"), cupsText));
}

// The reason carries cupsLastErrorString(), so this must be called right after the failing libcups
// call.
SpoolResult unreachable()
{
    return fail(SpoolResult::Status::Failed,
                withCupsText(QStringLiteral("印刷システム（CUPS）に接続できませんでした"), fromCups(cupsLastErrorString())));
}

SpoolResult held(const QString& queue, int job, const QString& cupsText)
{
    return fail(SpoolResult::Status::Held,
                withCupsText(QStringLiteral("プリンタ") + quoted(queue) + QStringLiteral("は停止しています。印刷ジョブ ") +
                                 QString::number(job) +
                                 QStringLiteral(" はキューで待機中で、プリンタが再開されると印刷されます"),
                             cupsText),
                job);
}

// Maps what CUPS answered to a failed request about a queue.
SpoolResult fromStatus(const QString& queue, ipp_status_t status, int job = 0)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return missing(queue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return refused(queue, queueState(queue).message);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return unreachable();
    default:
        break;
    }
    return fail(SpoolResult::Status::Failed,
                withCupsText(QStringLiteral("印刷システム（CUPS）が印刷ジョブを受け付けませんでした"),
                             fromCups(cupsLastErrorString())),
                job);
}

// Owns a cups_option_t array built from a PrintJobOptions map and frees it on destruction. Copying
// is deleted because two copies would free the same array. cupsAddOption replaces an option
// already present, but the map has unique keys anyway.
struct CupsOptions {
    int count = 0;
    cups_option_t* options = nullptr;
    explicit CupsOptions(const PrintJobOptions& from)
    {
        for (const auto& [name, value] : from)
            count = cupsAddOption(local(name).constData(), local(value).constData(), count, &options);
    }
    ~CupsOptions() { cupsFreeOptions(count, options); }
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;
};

// Japanese headings of the options every driver knows.
QString optionHeading(const QString& keyword, const QString& driverText)
{
    static const std::map<QString, QString> headings = {
        {QStringLiteral("PageSize"), QStringLiteral("用紙サイズ")},
        {QStringLiteral("MediaType"), QStringLiteral("用紙の種類")},
        {QStringLiteral("InputSlot"), QStringLiteral("給紙方法")},
        {QStringLiteral("Duplex"), QStringLiteral("両面印刷")},
        {QStringLiteral("Resolution"), QStringLiteral("解像度")},
        {QStringLiteral("cupsPrintQuality"), QStringLiteral("印刷品質")},
        {QStringLiteral("print-quality"), QStringLiteral("印刷品質")},
        {QStringLiteral("ColorModel"), QStringLiteral("カラー")},
        {QStringLiteral("OutputMode"), QStringLiteral("印刷モード")},
    };
    const auto it = headings.find(keyword);
    if (it == headings.end())
        return driverText.isEmpty() ? keyword : driverText;
    return driverText.isEmpty() || driverText == keyword ? it->second : it->second + QStringLiteral("（") + driverText + QStringLiteral("）");
}

} // namespace

// ---- Queues -----------------------------------------------------------------------------------

QStringList CupsSpooler::printers()
{
    // Lists each queue once: destinations with an instance name (the lpoptions "queue/instance"
    // entries) are left out.
    useEnvironmentServer();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (!dests[i].instance)
            names << fromCups(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
}

// An empty string when the server names no default destination.
QString CupsSpooler::defaultPrinter()
{
    useEnvironmentServer();
    return fromCups(cupsGetDefault2(CUPS_HTTP_DEFAULT));
}

// ---- The job ----------------------------------------------------------------------------------

SpoolResult CupsSpooler::submit(const QString& queue, const QString& jobName, const QByteArray& pdf,
                                const PrintJobOptions& options)
{
    // Every method that talks to CUPS starts here, so a CUPS_SERVER changed between calls takes
    // effect.
    useEnvironmentServer();
    if (queue.isEmpty())
        return missing(queue);

    // What the queue is now: a missing queue or one that refuses jobs gets no job at all.
    const QueueState before = queueState(queue);
    // A missing queue is told apart from a server that cannot be reached by the reachable flag set
    // in queueState.
    if (!before.found)
        return before.reachable ? missing(queue) : unreachable();
    if (!before.accepting)
        return refused(queue, before.message);

    const QByteArray name = local(queue);
    // The user's defaults for the queue come with the job, as lp adds them; a paper among them
    // replaces the A4 of the program's own options.
    PrintJobOptions all = options;
    const PrintJobOptions defaults = userDefaults(queue);
    // The user's defaults carry their own paper when they set PageSize or media. If the job asks
    // for exactly the program's A4, that A4 is dropped so the user's paper is used. Any other
    // media the caller asked for stays. Example: options {media A4, print-scaling none} with
    // defaults {PageSize Letter} send PageSize Letter and print-scaling none.
    const bool ownPaper = defaults.count(QStringLiteral("PageSize")) || defaults.count(QStringLiteral("media"));
    if (ownPaper && all.count(QStringLiteral("media")) && all.at(QStringLiteral("media")) == QLatin1String(kA4))
        all.erase(QStringLiteral("media"));
    // emplace does not overwrite, so the caller's options win over the defaults wherever both name
    // the same option.
    for (const auto& [option, value] : defaults)
        all.emplace(option, value);
    const CupsOptions cupsOptions(all);
    // A job number of 0 or less means CUPS created no job; the error is mapped through fromStatus.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), local(jobName).constData(), cupsOptions.count,
                                  cupsOptions.options);
    if (job <= 0)
        return fromStatus(queue, cupsLastError());
    // The PDF is sent as the job's only and last document (last_document 1), so CUPS starts the
    // job once cupsFinishDocument returns.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, local(jobName).constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return fromStatus(queue, cupsLastError(), job);
    qsizetype sent = 0;
    while (sent < pdf.size()) {
        // Sends at most 64 KiB at a time. For example, 150 KiB go as 64, 64 and 22 KiB. On a
        // failed write the loop stops, leaving sent short of the size.
        const qsizetype chunk = std::min<qsizetype>(pdf.size() - sent, 64 * 1024);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + sent, size_t(chunk)) != HTTP_STATUS_CONTINUE)
            break;
        sent += chunk;
    }
    // Finishing is called even after a failed write, so that the request is closed before the job
    // is cancelled.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (finished > IPP_STATUS_OK_CONFLICTING || sent < pdf.size()) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        // A short send with a successful finish is mapped as an internal error, which falls to
        // Failed. Any Failed result gets the "data could not be sent" reason. Statuses such as
        // not-found keep their own result.
        SpoolResult r = fromStatus(queue, finished > IPP_STATUS_OK_CONFLICTING ? finished : IPP_STATUS_ERROR_INTERNAL, job);
        if (r.status == SpoolResult::Status::Failed)
            r.reason = withCupsText(QStringLiteral("印刷データを印刷システム（CUPS）に送れませんでした"),
                                    fromCups(cupsLastErrorString()));
        return r;
    }

    // Followed until CUPS has printed it, gave it up, holds it, or is still printing it.
    QElapsedTimer clock;
    clock.start();
    SpoolResult printed;
    printed.status = SpoolResult::Status::Printed;
    printed.job = job;
    // Polls every 100 ms until the job reaches an end or a waiting state, or until m_followMs has
    // passed. A job still pending or processing then counts as printed, since CUPS has it. A
    // failed poll also just waits for the next one.
    for (;;) {
        const JobState js = jobState(job);
        if (js.known) {
            switch (js.state) {
            case IPP_JSTATE_COMPLETED:
                return printed;
            case IPP_JSTATE_CANCELED:
                return fail(SpoolResult::Status::Aborted,
                            withCupsText(QStringLiteral("印刷ジョブ ") + QString::number(job) + QStringLiteral(" は取り消されました"),
                                         js.message),
                            job);
            case IPP_JSTATE_ABORTED:
                return fail(SpoolResult::Status::Aborted,
                            withCupsText(QStringLiteral("印刷ジョブ ") + QString::number(job) +
                                             QStringLiteral(" は印刷システム（CUPS）によって中止されました"),
                                         js.message),
                            job);
            case IPP_JSTATE_HELD:
                return fail(SpoolResult::Status::Held,
                            withCupsText(QStringLiteral("印刷ジョブ ") + QString::number(job) +
                                             QStringLiteral(" はプリンタ") + quoted(queue) + QStringLiteral("で保留されています"),
                                         js.message),
                            job);
            case IPP_JSTATE_STOPPED:
                // A stopped job means the printer has stopped, so the queue's message is fetched
                // for the held result.
                return held(queue, job, queueState(queue).message);
            case IPP_JSTATE_PENDING: {
                // A pending job on a stopped queue will not move until the printer resumes, so it
                // is reported as held now instead of only after the timeout.
                const QueueState now = queueState(queue);
                if (now.stopped)
                    return held(queue, job, now.message);
                break;
            }
            default:
                break;
            }
        }
        if (clock.elapsed() >= m_followMs)
            return printed;  // CUPS has it and is at it
        QThread::msleep(100);
    }
}

// ---- Paper and options ------------------------------------------------------------------------

PrinterMargins CupsSpooler::margins(const QString& queue, const PrintJobOptions& options)
{
    // known stays false when the queue or its details cannot be had, or when neither the chosen
    // paper nor A4 is known to the queue.
    useEnvironmentServer();
    PrinterMargins m;
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, local(queue).constData(), nullptr);
    if (!dest)
        return m;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        const auto media = options.find(QStringLiteral("media"));
        const QByteArray name = media != options.end() ? local(media->second) : QByteArray(kA4);
        cups_size_t size{};
        // The paper named in the options, or A4 when none is named; if the queue does not know
        // that name, A4 is tried as well.
        if (cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, name.constData(), CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
            cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, dest, info, kA4, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            // Hundredths of a millimetre.
            m.left = size.left / 100.0;
            m.right = size.right / 100.0;
            m.top = size.top / 100.0;
            m.bottom = size.bottom / 100.0;
            m.known = true;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return m;
}

QList<PrinterOption> CupsSpooler::options(const QString& queue)
{
    useEnvironmentServer();
    QList<PrinterOption> list;
    // cupsGetPPD2 returns the path of a copy of the driver's PPD, and it is removed at the end
    // whether or not it could be opened. A queue without a PPD yields no options.
    const char* file = cupsGetPPD2(CUPS_HTTP_DEFAULT, local(queue).constData());
    if (!file)
        return list;
    const QByteArray path(file);
    ppd_file_t* ppd = ppdOpenFile(path.constData());
    if (ppd) {
        // The PPD's defaults are marked first and the user's defaults over them, so a choice's
        // marked flag reflects what a job would get.
        ppdMarkDefaults(ppd);
        // The user's defaults for the queue.
        const CupsOptions defaults(userDefaults(queue));
        cupsMarkOptions(ppd, defaults.count, defaults.options);

        for (int g = 0; g < ppd->num_groups; ++g) {
            const ppd_group_t& group = ppd->groups[g];
            for (int o = 0; o < group.num_options; ++o) {
                const ppd_option_t& option = group.options[o];
                const QString keyword = fromCups(option.keyword);
                // Only pick-one options are offered. PageRegion is left out, PageSize being the
                // option shown for the paper.
                if (option.ui != PPD_UI_PICKONE || keyword == QLatin1String("PageRegion"))
                    continue;
                PrinterOption po;
                po.name = keyword;
                po.text = optionHeading(keyword, fromCups(option.text));
                for (int c = 0; c < option.num_choices; ++c) {
                    const ppd_choice_t& choice = option.choices[c];
                    const QString value = fromCups(choice.choice);
                    // The Custom choice needs sizes or values that a pick list cannot give, so it
                    // is not listed.
                    if (value == QLatin1String("Custom"))
                        continue;
                    po.choices.append({value, fromCups(choice.text).isEmpty() ? value : fromCups(choice.text)});
                    if (choice.marked)
                        po.current = value;
                }
                // When no choice is marked, the PPD's default choice stands as the current one; an
                // option with no listable choices is dropped.
                if (po.current.isEmpty())
                    po.current = fromCups(option.defchoice);
                if (!po.choices.isEmpty())
                    list.append(po);
            }
        }
        ppdClose(ppd);
    }
    std::remove(path.constData());
    return list;
}

bool CupsSpooler::saveOptions(const QString& queue, const PrintJobOptions& options)
{
    // The side file's cells are separated by tabs and its lines by newlines, so names that contain
    // them are refused before anything is written.
    if (queue.isEmpty() || queue.contains(QLatin1Char('\t')) || queue.contains(QLatin1Char('\n')))
        return false;
    // The queue's options are merged into what is saved: options not named now keep their saved
    // values, while named ones are overwritten.
    std::map<QString, PrintJobOptions> all = readSavedChoices();
    for (const auto& [option, value] : options) {
        if (option.contains(QLatin1Char('\t')) || option.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\n')))
            return false;
        all[queue][option] = value;
    }
    QByteArray bytes;
    for (const auto& [q, choices] : all)
        for (const auto& [option, value] : choices)
            bytes += (q + QLatin1Char('\t') + option + QLatin1Char('\t') + value + QLatin1Char('\n')).toUtf8();
    QDir().mkpath(dataFolderPath());
    // writeFileAtomically returns an error text, and an empty text means the file was written.
    return writeFileAtomically(savedChoicesPath(), bytes).isEmpty();
}

// ---- The program's spooler ----------------------------------------------------------------------

namespace {
// Set through setSystemSpooler; it is not owned here, and null selects the CUPS spooler.
PrintSpooler* g_spooler = nullptr;
}

PrintSpooler& systemSpooler()
{
    // The CUPS spooler is built on the first call and serves whenever no spooler has been set.
    static CupsSpooler cups;
    return g_spooler ? *g_spooler : cups;
}

void setSystemSpooler(PrintSpooler* spooler)
{
    g_spooler = spooler;
}

PrintJobOptions defaultJobOptions()
{
    // The program's options for every job: A4 paper and no scaling, so the PDF prints at its own
    // size.
    return {{QStringLiteral("media"), QString::fromLatin1(kA4)},
            {QStringLiteral("print-scaling"), QStringLiteral("none")}};
}

QString spoolFailedText(const QString& queue, const SpoolResult& result)
{
    // Lines of the message: the heading, the queue, and the reason when there is one.
    QString text = QStringLiteral("印刷できませんでした") + QLatin1Char('\n') + queue;
    if (!result.reason.isEmpty())
        text += QLatin1Char('\n') + result.reason;
    return text;
}

} // namespace ksrapo
