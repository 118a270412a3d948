// The product register of 1000 products: the register check, filling the picker list and a
// search that finds nothing (a full pass over every product file). Each is held against merely
// listing the folder and reading its 1000 files, and should stay under twice that time.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "products/ProductPicker.h"
#include "products/core/ProductRegister.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

// A register of 1000 named products, made once for all benchmarks.
const QString& registerFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int n = 0; n < kProductCount; ++n)
            writeCp932Lines(joinPath(dir.path(), productFileName(n, QStringLiteral("商品%1りんご").arg(n), n % 3 == 0)),
                            productFileLines(QString::number(100 + n), QStringLiteral("備考%1").arg(n)));
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_ListAndReadEveryFile(benchmark::State& state)
{
    const QString folder = registerFolder();
    for (auto _ : state) {
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        qsizetype lines = 0;
        for (const QString& name : names)
            lines += readCp932Lines(joinPath(folder, name)).lines.size();
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ListAndReadEveryFile)->Unit(benchmark::kMillisecond);

void BM_CheckRegister(benchmark::State& state)
{
    ProductRegister reg(registerFolder());
    for (auto _ : state) {
        const RegisterCheckResult r = reg.check();
        if (r.created || r.deleted)
            state.SkipWithError("the register changed");
    }
}
BENCHMARK(BM_CheckRegister)->Unit(benchmark::kMillisecond);

void BM_FillPickerList(benchmark::State& state)
{
    SlipDocument slip;
    ProductRegister reg(registerFolder());
    ProductPicker picker(slip, reg);
    for (auto _ : state) {
        reg.reload();
        picker.reload();
        benchmark::DoNotOptimize(picker.entries().size());
    }
}
BENCHMARK(BM_FillPickerList)->Unit(benchmark::kMillisecond);

void BM_SearchWithoutMatch(benchmark::State& state)
{
    SlipDocument slip;
    ScriptedPrompter prompter;
    ProductRegister reg(registerFolder());
    ProductPicker picker(slip, reg, &prompter);
    for (auto _ : state) {
        picker.select(0);
        if (picker.SearchProduct(QStringLiteral("みかん 120")) != ProductPicker::SearchOutcome::Finished)
            state.SkipWithError("the search found something");
        prompter.clear();
    }
}
BENCHMARK(BM_SearchWithoutMatch)->Unit(benchmark::kMillisecond);

} // namespace
