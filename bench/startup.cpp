// The program's start with and without a product register. The first start creates the
// register (1000 empty product files, each synced to disk); it must cost less than twice a
// later start, which only finds the folders. Measured three ways: the real program (start to
// end), the window's start-up in this process, and the register step alone. Each first start
// runs in folders of its own; making and removing them is not timed.
//
// And the start in a data root of 0, 20,000 and 100,000 slip files (main/SlipFolders.h): the
// start with 100,000 slips may cost at most 1.2 times the start with none, with one listing of
// the slip folder for the slip list; the real program's file-system calls are counted by the
// preloaded bench/fscount.c (the slip folder's apart) and its peak memory is read (below 80 MB
// at 100,000 slips).
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "main/SlipFolders.h"
#include "slipfiles/SlipFiles.h"
#include "shell/Form1.h"
#include "startup/Startup.h"
#include "slip/SlipDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>
#include <memory>
#include <unistd.h>

using namespace ksrapo;

namespace {

// Every folder of the program inside one temporary folder.
struct Folders {
    QTemporaryDir dir;
    Folders()
    {
        const QString base = dir.path();
        const char* const vars[] = {"KSRAPO_PROGRAM_FOLDER", "KSRAPO_APPDATA", "KSRAPO_DRIVE_ROOT", "KSRAPO_DESKTOP"};
        const QString paths[] = {base + QStringLiteral("/prog/ksrapo28"), base + QStringLiteral("/appdata"),
                                 base + QStringLiteral("/drive/"), base + QStringLiteral("/desktop")};
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(paths[i]);
            qputenv(vars[i], paths[i].toUtf8());
        }
    }
    QString dataRoot() const { return dir.path() + QStringLiteral("/drive/"); }
};

// Removing the folders of a start is not part of the next one: the file system finishes
// the removal (and forgets the files) before the next start is timed.
void removeFolders(std::unique_ptr<Folders>& folders)
{
    folders.reset();
    ::sync();
}

// Times start once per iteration, each time in fresh folders.
template <typename Start> void timeFirstStarts(benchmark::State& state, Start start)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        state.ResumeTiming();
        start(*folders);
        state.PauseTiming();
        removeFolders(folders);
        state.ResumeTiming();
    }
}

// The window's whole start-up, as main() runs it, up to the shown window.
void startWindow()
{
    ScriptedPrompter prompter;
    SlipDocument slip(&prompter);
    StartupContext context({}, &slip);
    Form1 form(context);
    form.runStartup();
    form.showAsSaved();
    QApplication::processEvents();
    benchmark::DoNotOptimize(context.registerCreated);
}

void BM_FirstStart(benchmark::State& state)
{
    timeFirstStarts(state, [](Folders&) { startWindow(); });
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond);

void BM_SecondStart(benchmark::State& state)
{
    Folders folders;
    startWindow();
    for (auto _ : state)
        startWindow();
}
BENCHMARK(BM_SecondStart)->Unit(benchmark::kMillisecond);

#ifdef KSRAPO_PROGRAM_BINARY
// The real program, started and asked to end as soon as it listens; it ends once its start is
// complete (a termination request waits for the window), so the time is the whole start plus
// the shutdown, as a user sees it.
void runProgramOnce()
{
    QProcess program;
    program.setProgram(QStringLiteral(KSRAPO_PROGRAM_BINARY));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start();
    if (!program.waitForStarted(10000))
        return;
    QElapsedTimer t;
    t.start();
    while (!SingleInstance::isRunning(mainCaption(), 100) && t.elapsed() < 20000
           && program.state() == QProcess::Running)
        QThread::usleep(200);
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(20000);
}

void BM_ProgramFirstStart(benchmark::State& state)
{
    timeFirstStarts(state, [](Folders&) { runProgramOnce(); });
}
BENCHMARK(BM_ProgramFirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ProgramSecondStart(benchmark::State& state)
{
    Folders folders;
    runProgramOnce();
    for (auto _ : state)
        runProgramOnce();
}
BENCHMARK(BM_ProgramSecondStart)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The window's start in a data root of state.range(0) slips, the same folders each time (the
// first start, which makes the register, is not timed): made, started, shown, its first events
// handled. The slip list is read on a thread of its own meanwhile; list_ready_ms is when its
// names were in (taken in at the latest untimed, after the shown window). Counters also: the
// slip folder's listings by the slip list during one start, and this process's peak memory.
void BM_StartWithSlips(benchmark::State& state)
{
    bench::ProgramFolders folders(int(state.range(0)));
    startWindow();
    int listings = 0;
    double listReady = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ScriptedPrompter prompter;
        SlipDocument slip(&prompter);
        StartupContext context({}, &slip);
        auto form = std::make_unique<Form1>(context);
        form->runStartup();
        form->showAsSaved();
        QApplication::processEvents();
        state.PauseTiming();
        form->slipFiles().list().settle();
        listReady += double(t.nsecsElapsed()) / 1e6;
        listings = form->slipFiles().list().folderReads();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["list_ready_ms"] = listReady / double(state.iterations());
    state.counters["slip_list_reads"] = listings;
    state.counters["peak_MiB"] = bench::peakMemoryMiB(QCoreApplication::applicationPid());
}
BENCHMARK(BM_StartWithSlips)->Arg(0)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

#if defined(KSRAPO_PROGRAM_BINARY) && defined(KSRAPO_FSCOUNT)
// The real program in a data root of state.range(0) slips: start, window shown, asked to end,
// ended. Its file-system calls are counted (slip_* below the slip folder, all_* in all) and its
// peak memory is read while it runs.
void BM_ProgramStartWithSlips(benchmark::State& state)
{
    bench::ProgramFolders folders(int(state.range(0)));
    runProgramOnce();
    const QString log = folders.dir.filePath(QStringLiteral("fscount.log"));
    QHash<QString, double> calls;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KSRAPO_FSCOUNT));
        env.insert(QStringLiteral("KSRAPO_FSCOUNT_LOG"), log);
        env.insert(QStringLiteral("KSRAPO_FSCOUNT_UNDER"), folders.slipFolder());
        state.ResumeTiming();
        QProcess program;
        program.setProgram(QStringLiteral(KSRAPO_PROGRAM_BINARY));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start();
        if (!program.waitForStarted(10000)) {
            state.SkipWithError("the program did not start");
            break;
        }
        QElapsedTimer t;
        t.start();
        while (!SingleInstance::isRunning(mainCaption(), 100) && t.elapsed() < 60000
               && program.state() == QProcess::Running)
            QThread::usleep(200);
        const qint64 pid = program.processId();
        ::kill(pid_t(pid), SIGTERM);
        // The peak memory, read until the process is gone (it only grows).
        while (program.state() == QProcess::Running && !program.waitForFinished(1))
            peak = std::max(peak, bench::peakMemoryMiB(pid));
        state.PauseTiming();
        calls = bench::fileSystemCalls(log);
        state.ResumeTiming();
    }
    for (const char* k : {"listings", "entries", "open", "stat", "rename", "fsync"})
        state.counters[std::string("slip_") + k] = calls.value(QStringLiteral("under.") + QLatin1String(k));
    for (const char* k : {"listings", "entries", "open", "stat", "fsync", "syncfs"})
        state.counters[std::string("all_") + k] = calls.value(QStringLiteral("all.") + QLatin1String(k));
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ProgramStartWithSlips)->Arg(0)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The step alone: folders and the 1000 empty products.
void BM_CreateRegister(benchmark::State& state)
{
    timeFirstStarts(state, [](Folders& folders) { benchmark::DoNotOptimize(prepareProductRegister(folders.dataRoot(), false).created); });
}
BENCHMARK(BM_CreateRegister)->Unit(benchmark::kMillisecond);

} // namespace
