// What the lock of a shared data root costs a save on a local folder: taking and giving back
// the lock alone (the whole cost it adds, to stay well below 2 ms), beside a whole save of a
// slip (question-free, as before a print) that includes it.
#include "common/DataRootLock.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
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
