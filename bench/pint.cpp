// Digital invoices (JP PINT) in-process: a slip of 28 lines made into the invoice, its XML,
// the rule check and the atomic write (well under 5 ms), and the consolidated invoice of a
// customer's 1,000 slips of seven lines each, after the hand-over, the same way (under 1 s).
#include "common/TextFile.h"
#include "invoice/ClosingPeriod.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoiceSettings.h"
#include "pint/PintDocument.h"
#include "pint/PintXml.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

const pint::Addresses kAddresses{{QStringLiteral("0221"), QStringLiteral("T7000012050002")},
                                 {QStringLiteral("0188"), QStringLiteral("1234567890123")}};

void header(SlipDocument& doc, const QDate& day, int number)
{
    doc.setText(SlipField::TextDay, day.toString(QStringLiteral("yyyy/MM/dd")));
    doc.setText(SlipField::TextUserNo, QStringLiteral("%1").arg(number, 8, 10, QLatin1Char('0')));
    doc.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    doc.setText(SlipField::Text1, 5, QStringLiteral("〒100-0001 東京都千代田区千代田1-1"));
    doc.setText(SlipField::Text1, 8, QStringLiteral("株式会社コバル商事"));
    doc.setText(SlipField::Text1, 10, QStringLiteral("登録番号 T7000012050002"));
}

void BM_PintSlipOf28Lines(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    doc.setLayout(SlipDocument::FullSheet28);
    header(doc, QDate(2024, 1, 15), 12);
    doc.setTaxMode(SlipDocument::InnerTax);
    doc.setRoundingMode(tax::Rounding::HalfUp);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        doc.setReducedRate(i, i % 3 == 0);
        doc.setText(SlipField::TextHinmei, i, QStringLiteral("部品%1 <型番&%1>").arg(i));
        doc.setText(SlipField::TextSuu, i, QString::number(1.25 + i * 0.5));
        doc.setText(SlipField::TextTanka, i, QString::number(33.3 + i * 7.15));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.xml"));
    const bool write = state.range(0) != 0;
    for (auto _ : state) {
        const pint::Built built = pint::fromSlip(doc, kAddresses);
        if (write) {
            if (!built.ok || pint::writeInvoiceFile(path, built.doc))
                state.SkipWithError("the slip was refused");
        } else {
            const QByteArray xml = pint::invoiceXml(built.doc);
            if (!built.ok || !pint::checkInvoiceXml(xml).isEmpty())
                state.SkipWithError("the slip was refused");
            benchmark::DoNotOptimize(xml.data());
        }
    }
}
// 0: made, written as XML and checked in memory; 1: the same written through the atomic
// writer (whose sync to disk is most of the time on a slow or shared disk).
BENCHMARK(BM_PintSlipOf28Lines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PintInvoiceOf1000Slips(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("slips"));
    QDir().mkpath(folder);
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    {
        SlipFiles files(doc, &prompter, folder);
        for (int n = 0; n < 1000; ++n) {
            doc.NewSlip();
            header(doc, QDate(2024, 1, 1).addDays(n % 28), n + 1);
            // Outer tax with whole tax per slip, so that the sum of the slips' taxes holds the
            // rule of the rows (inner-tax slips rounded one by one need not).
            doc.setTaxMode(SlipDocument::OuterTax);
            for (int i = 0; i < 7; ++i) {
                doc.setText(SlipField::TextHinmei, i, QStringLiteral("商品%1").arg(i));
                doc.setReducedRate(i, i % 2 == 1);
                doc.setText(SlipField::TextSuu, i, QString::number(i + 1));
                doc.setText(SlipField::TextTanka, i, QStringLiteral("1000"));
            }
            files.SaveSlip(false);
        }
    }
    const QStringList names = SlipList::readFolder(folder);
    ClosingPeriod period(&prompter);
    period.gather(folder, names, names.first());
    InvoiceSettings settings;
    InvoiceForm form;
    form.handOver(period, false, QStringLiteral("0"), doc, settings, QDate(2024, 1, 31));
    const QString path = dir.filePath(QStringLiteral("invoice.xml"));
    for (auto _ : state) {
        const pint::Built built = pint::fromInvoice(form, period, doc, kAddresses, QDate(2024, 1, 31));
        const auto failure = pint::writeInvoiceFile(path, built.doc);
        if (!built.ok || failure)
            state.SkipWithError(failure ? failure->message.toUtf8().constData() : built.message.toUtf8().constData());
    }
    state.counters["lines"] = double(pint::fromInvoice(form, period, doc, kAddresses, QDate(2024, 1, 31)).doc.lines.size());
}
BENCHMARK(BM_PintInvoiceOf1000Slips)->Unit(benchmark::kMillisecond);

} // namespace
