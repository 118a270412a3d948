// What the lock of a shared data root costs a save on a local folder: taking and giving back
// the lock alone (the whole cost it adds, to stay well below 2 ms), beside a whole save of a
// slip (question-free, as before a print) that includes it.
//
// And a save in a data root of 0, 20,000 and 100,000 slip files (main/SlipFolders.h): in this
// process (the window's save) and as `ksrapo-cli save` (a whole process). A save never lists
// the folder: at 100,000 slips it may cost at most 1.1 times a save into an empty folder, with
// the same number of file-system calls (counted by the preloaded bench/fscount.c).
#include "common/DataRootLock.h"
#include "main/SlipFolders.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

QString slipFolder()
{
    static QTemporaryDir root;
    static const QString folder = QDir(root.path()).filePath(QStringLiteral("ラポタ_Data/ファイル_Data"));
    QDir().mkpath(folder);
    return folder;
}

} // namespace

static void BM_DataRootLockTakeAndGiveBack(benchmark::State& state)
{
    const QString folder = slipFolder();
    for (auto _ : state) {
        DataRootLock lock(folder, 0);
        if (!lock.held())
            state.SkipWithError("the lock was not taken");
    }
}
BENCHMARK(BM_DataRootLockTakeAndGiveBack)->Unit(benchmark::kMicrosecond);

static void BM_SaveSlipWithTheLock(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, slipFolder());
    files.pointAtFolder(slipFolder());
    doc.setText(SlipField::TextDay, QStringLiteral("2030/01/01"));
    doc.setText(SlipField::TextUserNo, QStringLiteral("00000001"));
    doc.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    doc.setText(SlipField::TextHinmei, 0, QStringLiteral("りんご"));
    // A new slip of a new name on every run; from the first save on the file is its own.
    QFile::remove(QDir(slipFolder()).filePath(QStringLiteral("300101_00000001_山田商店")));
    for (auto _ : state) {
        const SaveSlipResult r = files.SaveSlip(false);
        if (!r.saved()) {
            const QString why = QString::number(int(r.status)) + u' ' + r.name + u' ' +
                                (prompter.prompts().isEmpty() ? QString() : prompter.prompts().constLast().text);
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_SaveSlipWithTheLock)->Unit(benchmark::kMicrosecond);

// The window's save (without the question) of a new slip into a folder of state.range(0)
// slips that the list has read at the start; the file is removed again untimed.
static void BM_SaveIntoSlips(benchmark::State& state)
{
    bench::ProgramFolders folders(int(state.range(0)));
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipFiles files(doc, &prompter, folders.slipFolder());
    files.pointAtFolder(folders.slipFolder());
    doc.setText(SlipField::TextDay, QStringLiteral("2031/01/01"));
    doc.setText(SlipField::Text1, 3, QStringLiteral("顧客00001商店"));
    doc.setText(SlipField::TextHinmei, 0, QStringLiteral("りんご"));
    const int reads = files.list().folderReads();
    int number = 0;
    for (auto _ : state) {
        doc.setText(SlipField::TextUserNo, QString::number(++number));
        const SaveSlipResult r = files.SaveSlip(false);
        state.PauseTiming();
        if (!r.saved())
            state.SkipWithError("the slip was not saved");
        QFile::remove(QDir(folders.slipFolder()).filePath(r.name));
        state.ResumeTiming();
    }
    state.counters["slip_list_reads"] = files.list().folderReads() - reads;
}
BENCHMARK(BM_SaveIntoSlips)->Arg(0)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

#if defined(KSRAPO_CLI_BINARY) && defined(KSRAPO_FSCOUNT)
// ksrapo-cli save of a new slip into the slip folder of a data root of state.range(0) slips,
// the whole process; the file is removed again untimed. Counters: the file-system calls of the
// last save (slip_* below the slip folder, all_* in all).
static void BM_CliSaveIntoSlips(benchmark::State& state)
{
    bench::ProgramFolders folders(int(state.range(0)));
    const QString log = folders.dir.filePath(QStringLiteral("fscount.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KSRAPO_FSCOUNT));
    env.insert(QStringLiteral("KSRAPO_FSCOUNT_LOG"), log);
    env.insert(QStringLiteral("KSRAPO_FSCOUNT_UNDER"), folders.slipFolder());
    QHash<QString, double> calls;
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(log);
        const QByteArray input = QStringLiteral(R"({"TextDay": "2031/01/01", "TextUserNo": "%1",
            "Text1": ["〒530-0001", "大阪府大阪市北区梅田1-1", "", "顧客00001商店"],
            "lines": [{"TextHinmei": "りんご", "TextSuu": "3", "TextTanka": "120"}]})")
                                     .arg(++number)
                                     .toUtf8();
        state.ResumeTiming();
        QProcess cli;
        cli.setProgram(QStringLiteral(KSRAPO_CLI_BINARY));
        cli.setArguments({QStringLiteral("save"), folders.slipFolder()});
        cli.setProcessEnvironment(env);
        cli.start();
        cli.write(input);
        cli.closeWriteChannel();
        cli.waitForFinished(60000);
        state.PauseTiming();
        if (cli.exitCode() != 0)
            state.SkipWithError(cli.readAllStandardOutput().constData());
        const QString saved = QStringLiteral("310101_%1_顧客00001商店").arg(number, 8, 10, QLatin1Char('0'));
        if (!QFile::remove(QDir(folders.slipFolder()).filePath(saved)))
            state.SkipWithError("the slip file is not where it was saved");
        calls = bench::fileSystemCalls(log);
        state.ResumeTiming();
    }
    double slipCalls = 0;
    for (const char* k : {"listings", "entries", "open", "stat", "rename", "fsync", "unlink", "mkdir"}) {
        state.counters[std::string("slip_") + k] = calls.value(QStringLiteral("under.") + QLatin1String(k));
        slipCalls += calls.value(QStringLiteral("under.") + QLatin1String(k));
    }
    state.counters["slip_calls"] = slipCalls;
    for (const char* k : {"listings", "entries", "open", "stat", "rename", "fsync", "syncfs"})
        state.counters[std::string("all_") + k] = calls.value(QStringLiteral("all.") + QLatin1String(k));
}
BENCHMARK(BM_CliSaveIntoSlips)->Arg(0)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
