// The saved-slip list of a real business: 20,000 slip files of 2,000 customers. Reading the
// folder, building the search list, searching, proposing a number, filling the open panel and
// saving a slip (which puts its name into the list without reading the folder) must each stay
// well below a visible pause (~100 ms). The first opening of the open panel is also measured on
// 20,000 slips of 20,000 different customers, where the customer list is as long as the slip
// list (below 50 ms), and through the window's own 開く in data roots of 20,000 and 100,000
// real slip files (main/SlipFolders.h; below 100 ms at 100,000).
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/ui/OpenPanel.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"
#include "slipfiles/SlipNumbering.h"
#include "main/SlipNames.h"
#include "main/SlipFolders.h"
#include "shell/Form1.h"
#include "startup/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

using bench::customerName;
using bench::kSlips;
constexpr int kCustomers = 2000;

QStringList slipNames(int customers = kCustomers)
{
    return bench::slipNames(customers);
}

// The folder of 20,000 small files, made once for all benchmarks.
const QString& slipFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (const QString& n : slipNames()) {
            QFile f(dir.filePath(n));
            if (f.open(QIODevice::WriteOnly))
                f.write("[Ver.20260301]\r\n");
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

} // namespace

static void BM_ReadFolder(benchmark::State& state)
{
    SlipList list;
    list.setFolder(slipFolder());
    for (auto _ : state) {
        list.reload();
        benchmark::DoNotOptimize(list.count());
    }
    if (list.count() != kSlips)
        state.SkipWithError("the folder does not hold every slip");
}
BENCHMARK(BM_ReadFolder)->Unit(benchmark::kMillisecond);

static void BM_FirstCustomerNameBuild(benchmark::State& state)
{
    const QStringList names = slipNames();
    for (auto _ : state) {
        SlipList list;
        list.setNames(names);
        benchmark::DoNotOptimize(list.addCustomerNames());
    }
}
BENCHMARK(BM_FirstCustomerNameBuild)->Unit(benchmark::kMillisecond);

static void BM_SearchWithoutMatch(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, QString());
    files.list().setNames(slipNames());
    for (auto _ : state) {
        // Every entry is tried once; the message comes from the scripted prompter.
        files.SearchSlipList(0, QStringLiteral("見つからない名前"));
    }
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMillisecond);

static void BM_NextSlipNo(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    const QStringList names = slipNames();
    // shift 0 with a customer that has no slip scans the whole list; shift 1 takes the highest.
    doc.setText(SlipField::Text1, 3, QStringLiteral("新しいお客様"));
    const int shift = int(state.range(0));
    for (auto _ : state) {
        NextSlipNo(doc, names, shift);
        benchmark::DoNotOptimize(doc.text(SlipField::TextUserNo));
    }
}
BENCHMARK(BM_NextSlipNo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_FillOpenPanel(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, QString());
    OpenPanel panel(files);
    panel.show();  // a hidden panel leaves its list to its next opening
    const QStringList names = slipNames();
    for (auto _ : state) {
        files.list().setNames(names);  // the panel refills its list from the names
        files.list().selectLast();
    }
}
BENCHMARK(BM_FillOpenPanel)->Unit(benchmark::kMillisecond);

// The toolbar's 開く on a panel that has never been opened: the panel is shown, the customers
// of every slip go into its search list, and it lays itself out and paints. Argument: the
// number of different customers.
static void BM_FirstOpeningOfThePanel(benchmark::State& state)
{
    const int customers = int(state.range(0));
    const QStringList names = slipNames(customers);
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    for (auto _ : state) {
        state.PauseTiming();
        {
            SlipFiles files(doc, &prompter, QString());
            files.list().setNames(names);
            OpenPanel panel(files);
            panel.setGeometry(0, 0, 380, 800);
            QCoreApplication::processEvents();
            state.ResumeTiming();
            panel.show();
            files.addSearchNames();
            QCoreApplication::processEvents();
            state.PauseTiming();
            if (panel.comboKensaku()->count() != customers)
                state.SkipWithError("the search list does not hold every customer");
        }
        QCoreApplication::processEvents();  // the deleted panel's events
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstOpeningOfThePanel)->Arg(kCustomers)->Arg(kSlips)->Unit(benchmark::kMillisecond);

static void BM_SaveSlipIntoFullFolder(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, slipFolder());
    files.pointAtFolder(slipFolder());
    doc.setText(SlipField::TextDay, QStringLiteral("2030/01/01"));
    doc.setText(SlipField::TextUserNo, QStringLiteral("99999999"));
    doc.setText(SlipField::Text1, 3, customerName(1));
    for (auto _ : state) {
        // Write, put the name into the list, select the saved file.
        if (!files.SaveSlip(false).saved())
            state.SkipWithError("the slip was not saved");
    }
    QFile::remove(QDir(slipFolder()).filePath(QStringLiteral("300101_99999999_") + customerName(1)));
}
BENCHMARK(BM_SaveSlipIntoFullFolder)->Unit(benchmark::kMillisecond);

// The window's 開く the first time after its start, in a data root of state.range(0) real slip
// files: the panel's list filled and shown, the customers of every slip put into its search
// list, laid out and painted, while the folder is listed once on a thread of its own (its names
// taken in when done: names_in_ms, from the press; untimed when later than the shown panel).
// The start before it is not timed. Counters also: the slip folder's listings by the opening.
static void BM_WindowFirstOpeningOfThePanel(benchmark::State& state)
{
    const int slips = int(state.range(0));
    bench::ProgramFolders folders(slips);
    int listings = 0;
    double namesIn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScriptedPrompter prompter;
            SlipDocument doc(&prompter);
            StartupContext context({}, &doc);
            Form1 form(context);
            form.runStartup();
            form.showAsSaved();
            QCoreApplication::processEvents();
            form.slipFiles().list().settle();
            const int before = form.slipFiles().list().folderReads();
            QElapsedTimer t;
            state.ResumeTiming();
            t.start();
            form.dispatch(8, 1, 0);
            QCoreApplication::processEvents();
            state.PauseTiming();
            form.slipFiles().list().settle();
            namesIn += double(t.nsecsElapsed()) / 1e6;
            listings = form.slipFiles().list().folderReads() - before;
            if (form.openPanel()->fileRireki()->count() != slips)
                state.SkipWithError("the panel does not list every slip");
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["slip_list_reads"] = listings;
    state.counters["names_in_ms"] = namesIn / double(state.iterations());
    state.counters["peak_MiB"] = bench::peakMemoryMiB(QCoreApplication::applicationPid());
}
BENCHMARK(BM_WindowFirstOpeningOfThePanel)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
