// The consolidated invoice of a customer with 1,000 saved slips among 20,000: gathering the
// candidates (each file read once), the totals and the detail rows must cost at most twice
// the mere reading of those 1,000 files.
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

using namespace ksrapo;

namespace {

constexpr int kSlips = 20000;
constexpr int kOfTheCustomer = 1000;

struct Folder {
    QTemporaryDir dir;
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

const Folder& folder()
{
    static Folder f;
    static bool made = false;
    if (!made) {
        const QByteArray slip = savedSlip();
        const QDate first(2018, 1, 1);
        QList<FileToWrite> files;
        for (int i = 0; i < kSlips; ++i) {
            const bool ours = i % (kSlips / kOfTheCustomer) == 0;
            const QString name = first.addDays(i / 7).toString(QStringLiteral("yyMMdd")) +
                                 QStringLiteral("_%1_").arg(i + 1, 8, 10, QLatin1Char('0')) +
                                 (ours ? QStringLiteral("山田商店") : QStringLiteral("顧客%1").arg(i % 1999));
            files.append({name, ours ? slip : QByteArray("[Ver.20260301]\r\n")});
            if (ours)
                f.customer << name;
        }
        const QString path = f.dir.filePath(QStringLiteral("slips"));
        createFolderWithFiles(path, files);
        f.names = SlipList::readFolder(path);
        made = true;
    }
    return f;
}

QString path()
{
    return QDir(folder().dir.path()).filePath(QStringLiteral("slips"));
}

void BM_ReadTheCustomersFiles(benchmark::State& state)
{
    const Folder& f = folder();
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const QString& n : f.customer)
            lines += readCp932Lines(QDir(path()).filePath(n)).lines.size();
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadTheCustomersFiles)->Unit(benchmark::kMillisecond);

void BM_GatherTotalAndRows(benchmark::State& state)
{
    const Folder& f = folder();
    for (auto _ : state) {
        ClosingPeriod period;
        period.gather(path(), f.names, f.customer.last());
        const InvoiceTotals t = period.totals();
        const QList<DetailRow> rows = period.detailRows(false);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(rows.size());
        if (period.candidates().size() != kOfTheCustomer || rows.size() != 7 * kOfTheCustomer)
            state.SkipWithError("wrong candidates");
    }
}
BENCHMARK(BM_GatherTotalAndRows)->Unit(benchmark::kMillisecond);

} // namespace
