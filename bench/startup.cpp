// The program's start with and without a product register. The first start creates the
// register (1000 empty product files, synced to disk as one batch); it must cost less than
// twice a later start, which only finds the folders. Each start runs in folders of its own,
// and making and removing them is not timed.
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "shell/Startup.h"
#include "slip/SlipDocument.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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
    for (auto _ : state) {
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        state.ResumeTiming();
        startWindow();
        state.PauseTiming();
        folders.reset();
        state.ResumeTiming();
    }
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

// The step alone: folders and the 1000 empty products.
void BM_CreateRegister(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(createSlipFolders(folders->dataRoot()));
        state.PauseTiming();
        folders.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateRegister)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KSRAPO_NO_LAUNCH", "1");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
