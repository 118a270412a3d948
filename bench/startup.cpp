// The program's start with and without a product register. The first start creates the
// register (1000 empty product files, synced to disk once); it must cost less than twice a
// later start, which only finds the folders. Measured three ways: the real program (start to
// end), the window's start-up in this process, and the register step alone. Each first start
// runs in folders of its own; making and removing them is not timed.
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "shell/Form1.h"
#include "startup/Startup.h"
#include "slip/SlipDocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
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

// The step alone: folders and the 1000 empty products.
void BM_CreateRegister(benchmark::State& state)
{
    timeFirstStarts(state, [](Folders& folders) { benchmark::DoNotOptimize(prepareProductRegister(folders.dataRoot(), false).created); });
}
BENCHMARK(BM_CreateRegister)->Unit(benchmark::kMillisecond);

} // namespace
