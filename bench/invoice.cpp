// The consolidated invoice of a customer with 1,000 saved slips among 20,000 and 100,000:
// gathering the candidates (each file read once), the totals and the detail rows must cost at
// most 1.5 times the mere reading of those 1,000 files. The gathering is measured from the
// folder's names in memory, and once more with the one listing of the folder that 計算 and
// `ksrapo-cli invoice` make before it. share_of_reading compares processor times, which other
// programs on the machine and the waits for the disk do not blur.
#include "common/TextFile.h"
#include "invoice/ClosingPeriod.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

using namespace ksrapo;

namespace {

constexpr int kOfTheCustomer = 1000;

struct Folder {
    QTemporaryDir dir;
    QString path;          // the slip folder
    QStringList names;     // the whole folder, sorted
    QStringList customer;  // the customer's slips
};

// A full slip of seven lines, as the program saves it.
QByteArray savedSlip()
{
    QTemporaryDir tmp;
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    doc.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    doc.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    for (int i = 0; i < 7; ++i) {
        doc.setText(SlipField::TextHinmei, i, QStringLiteral("商品%1").arg(i));
        doc.setReducedRate(i, i % 2 == 1);
        doc.setText(SlipField::TextSuu, i, QString::number(i + 1));
        doc.setText(SlipField::TextTanka, i, QStringLiteral("1200"));
    }
    SlipFiles files(doc, &prompter, tmp.path());
    const SaveSlipResult r = files.SaveSlip(false);
    QFile f(QDir(tmp.path()).filePath(r.name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The folder of `slips` files, made once per size.
const Folder& folder(int slips)
{
    static std::map<int, std::unique_ptr<Folder>> made;
    std::unique_ptr<Folder>& f = made[slips];
    if (!f) {
        f = std::make_unique<Folder>();
        const QByteArray slip = savedSlip();
        const QDate first(2000, 1, 1);
        QList<FileToWrite> files;
        for (int i = 0; i < slips; ++i) {
            const bool ours = i % (slips / kOfTheCustomer) == 0;
            const QString name = first.addDays(i / 30).toString(QStringLiteral("yyMMdd")) +
                                 QStringLiteral("_%1_").arg(i + 1, 8, 10, QLatin1Char('0')) +
                                 (ours ? QStringLiteral("山田商店") : QStringLiteral("顧客%1").arg(i % 1999));
            files.append({name, ours ? slip : QByteArray("[Ver.20260301]\r\n")});
            if (ours)
                f->customer << name;
        }
        f->path = f->dir.filePath(QStringLiteral("slips"));
        createFolderWithFiles(f->path, files);
        f->names = SlipList::readFolder(f->path);
    }
    return *f;
}

// The processor time of this (single-threaded) benchmark so far, in seconds.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The reading of the customer's files, per folder size, for the share the gathering costs.
std::map<int, double> gReadingSeconds;

void BM_ReadTheCustomersFiles(benchmark::State& state)
{
    const Folder& f = folder(int(state.range(0)));
    const double start = cpuSeconds();
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const QString& n : f.customer)
            lines += readCp932Lines(QDir(f.path).filePath(n)).lines.size();
        benchmark::DoNotOptimize(lines);
    }
    gReadingSeconds[int(state.range(0))] = (cpuSeconds() - start) / double(state.iterations());
}
BENCHMARK(BM_ReadTheCustomersFiles)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The gathering, its totals and its rows; listFirst: after the one listing of the folder.
void gatherAndReport(benchmark::State& state, bool listFirst)
{
    const Folder& f = folder(int(state.range(0)));
    const double start = cpuSeconds();
    for (auto _ : state) {
        ClosingPeriod period;
        period.gather(f.path, listFirst ? SlipList::readFolder(f.path) : f.names, f.customer.last());
        const InvoiceTotals t = period.totals();
        const QList<DetailRow> rows = period.detailRows(false);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(rows.size());
        if (period.candidates().size() != kOfTheCustomer || rows.size() != 7 * kOfTheCustomer)
            state.SkipWithError("wrong candidates");
    }
    const double seconds = (cpuSeconds() - start) / double(state.iterations());
    if (const double reading = gReadingSeconds[int(state.range(0))]; reading > 0)
        state.counters["share_of_reading"] = seconds / reading;
}

void BM_GatherTotalAndRows(benchmark::State& state)
{
    gatherAndReport(state, false);
}
BENCHMARK(BM_GatherTotalAndRows)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListGatherTotalAndRows(benchmark::State& state)
{
    gatherAndReport(state, true);
}
BENCHMARK(BM_ListGatherTotalAndRows)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
