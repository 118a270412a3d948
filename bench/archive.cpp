// The batch archive against one print process per slip: 1,000 saved slips printed to PDFs by
// one `ksrapo-cli archive` process, and a sample of the same slips printed each by its own
// `ksrapo-cli print FILE --pdf OUT` process. The batch must cost at most a fifth per slip, and
// the 1,000 slips must be done within 7 s on two cores. Both run the real program, so the start
// of a process is counted where it happens.
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace ksrapo;

namespace {

// The 1,000 slips are written once and archived by one process. The constant also divides the wall
// and processor time into per-slip figures and sets how many PDFs the output folder must hold.
constexpr int kBatchSlips = 1000;
// This many slips are printed, each by its own process. The sample takes every kBatchSlips /
// kProcessSample = 40th name: indexes 0, 40, 80, … 960.
constexpr int kProcessSample = 25;

// Holds a temporary root with the slip folder and the home, appdata and desktop folders that each
// child process is pointed at. names keeps the slip file names in the order they were written.
struct Folders {
    QTemporaryDir root;
    // Initialised from root, so it must stay declared after root.
    QString slips = root.filePath(QStringLiteral("slips"));
    QStringList names;

    Folders()
    {
        QDir().mkpath(slips);
        for (const char* sub : {"home", "appdata", "desktop"})
            QDir().mkpath(root.filePath(QString::fromLatin1(sub)));
        // Each slip gets a date that cycles through 366 days from 2024/01/01. Its user number is n
        // + 1 padded to eight digits, so n = 0 gives "00000001". There are 50 distinct customer
        // names.
        for (int n = 0; n < kBatchSlips; ++n) {
            SlipDocument slip;
            slip.setText(SlipField::TextDay, QDate(2024, 1, 1).addDays(n % 366).toString(QStringLiteral("yyyy/MM/dd")));
            slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
            slip.setText(SlipField::TextUserNo, QStringLiteral("%1").arg(n + 1, 8, 10, QLatin1Char('0')));
            slip.setText(SlipField::Text1, 3, QStringLiteral("取引先%1商店").arg(n % 50));
            slip.setText(SlipField::Text1, 8, QStringLiteral("株式会社コバル商事"));
            slip.setText(SlipField::Text1, 10, QStringLiteral("登録番号 T7000012050002"));
            for (int i = 0; i < 7; ++i) {
                slip.setText(SlipField::TextHinmei, i, QStringLiteral("商品%1").arg(i));
                slip.setText(SlipField::TextSuu, i, QString::number(i + 1));
                slip.setText(SlipField::TextTanka, i, QStringLiteral("1200"));
                slip.setReducedRate(i, i % 2 == 0);
            }
            // The file name comes from the slip itself. It is collected in names so the print
            // benchmark can pick the same files.
            const QString name = slipFileNameLeavingSlip(slip);
            writeCp932Lines(QDir(slips).filePath(name), slipFileText(slip).lines);
            names << name;
        }
    }

    QProcessEnvironment environment() const
    {
        // Starts from this process's environment. It then forces offscreen drawing and points the
        // program's home, appdata and desktop at folders inside root.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KSRAPO_DRIVE_ROOT"), root.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("KSRAPO_APPDATA"), root.filePath(QStringLiteral("appdata")));
        env.insert(QStringLiteral("KSRAPO_DESKTOP"), root.filePath(QStringLiteral("desktop")));
        env.insert(QStringLiteral("KSRAPO_NO_LAUNCH"), QStringLiteral("1"));
        return env;
    }

    // Runs ksrapo-cli to its end; false when it failed.
    bool run(const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral(KSRAPO_CLI_BINARY), args);
        // Waits at most 600,000 ms. The run counts as a success only if the process ends in time,
        // exits normally and returns code 0. A timeout or crash gives false.
        return p.waitForFinished(600'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

Folders& folders()
{
    // Built on the first call, before either benchmark starts its timer. Both benchmarks therefore
    // share the same 1,000 files, and writing them is never timed.
    static Folders f;
    return f;
}

// The processor time of the finished child processes, in seconds.
double childCpuSeconds()
{
    rusage usage{};
    // RUSAGE_CHILDREN sums only children that have ended and been waited for. A reading taken
    // after run() returns therefore includes that run's process, and the difference of two
    // readings is its cost.
    getrusage(RUSAGE_CHILDREN, &usage);
    // Seconds and microseconds of user and system time are added. For example, 1 s + 200,000 µs
    // user and 0 s + 50,000 µs system gives 1.25.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each benchmark stores its wall time per slip here, and report() compares the two.
double gBatchPerSlip = 0;
double gProcessPerSlip = 0;

void report(benchmark::State& state)
{
    // The ratio is set only once both values exist, so it appears on whichever benchmark runs
    // second. For example, 4 ms against 40 ms gives 0.1, within the one-fifth bound.
    if (gBatchPerSlip > 0 && gProcessPerSlip > 0)
        state.counters["batch_share_of_process"] = gBatchPerSlip / gProcessPerSlip;
}

} // namespace

static void BM_ArchiveBatchPerSlip(benchmark::State& state)
{
    Folders& f = folders();
    int round = 0;
    for (auto _ : state) {
        // Each iteration writes to a fresh folder (batch0, batch1, …). With Iterations(1), only
        // batch0 is made.
        const QString out = f.root.filePath(QStringLiteral("batch%1").arg(round++));
        QElapsedTimer timer;
        timer.start();
        // The children's processor time before the run; the difference after it is this archive's
        // cost.
        const double cpu = childCpuSeconds();
        if (!f.run({QStringLiteral("archive"), f.slips, out})) {
            state.SkipWithError("the archive command failed");
            break;
        }
        // Wall time divided over the slips, so that 5.2 s in all gives 5.2 ms per slip.
        const double perSlip = double(timer.nsecsElapsed()) / 1e9 / kBatchSlips;
        state.SetIterationTime(perSlip);
        gBatchPerSlip = perSlip;
        state.counters["cpu_ms_per_slip"] = (childCpuSeconds() - cpu) * 1000 / kBatchSlips;
        // The whole run in seconds, to compare with the 7 s bound.
        state.counters["seconds"] = perSlip * kBatchSlips;
        // Counts the regular files in the output folder; a number other than 1,000 fails the run.
        if (QDir(out).entryList(QDir::Files).size() != kBatchSlips)
            state.SkipWithError("not every slip became a PDF");
    }
    state.counters["slips"] = kBatchSlips;
    report(state);
}
BENCHMARK(BM_ArchiveBatchPerSlip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_PrintProcessPerSlip(benchmark::State& state)
{
    Folders& f = folders();
    const QString out = f.root.filePath(QStringLiteral("single"));
    // The print command is given a full file path for each PDF, so the folder is made here first.
    QDir().mkpath(out);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = childCpuSeconds();
        for (int n = 0; n < kProcessSample; ++n) {
            // Picks the sample by stride, so the same 25 files are printed on every run.
            const QString name = f.names.at(n * (kBatchSlips / kProcessSample));
            if (!f.run({QStringLiteral("print"), QDir(f.slips).filePath(name), QStringLiteral("--pdf"),
                        QDir(out).filePath(name + QStringLiteral(".pdf"))})) {
                state.SkipWithError("a print process failed");
                // Returns rather than breaks, so no per-slip figures are stored from a partial
                // run.
                return;
            }
        }
        // Divided over the 25 processes. Each slip's figure includes the start of its own process.
        const double perSlip = double(timer.nsecsElapsed()) / 1e9 / kProcessSample;
        state.SetIterationTime(perSlip);
        gProcessPerSlip = perSlip;
        state.counters["cpu_ms_per_slip"] = (childCpuSeconds() - cpu) * 1000 / kProcessSample;
    }
    state.counters["slips"] = kProcessSample;
    report(state);
}
BENCHMARK(BM_PrintProcessPerSlip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
