// One keystroke on a full slip: a quantity digit typed into a line of a 28-line slip, through
// the cleaning, the line amount and the recalculation of the totals. Must stay far below a
// millisecond.
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace ksrapo;

static void BM_QuantityKeystroke(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    doc.setTaxMode(SlipDocument::OuterTax);
    doc.setLayout(SlipDocument::FullSheet28);
    doc.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    doc.setMenzeiKeika(true);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        doc.setText(SlipField::TextHinmei, i, QStringLiteral("商品%1").arg(i));
        doc.setReducedRate(i, i % 3 == 0);
        doc.setText(SlipField::TextSuu, i, QString::number(i + 1));
        doc.setText(SlipField::TextTanka, i, QStringLiteral("1234.5"));
    }
    // Alternate between two quantities so that every iteration is a real change.
    const QString quantities[2] = {QStringLiteral("1,2"), QStringLiteral("123")};
    int k = 0;
    for (auto _ : state) {
        doc.setText(SlipField::TextSuu, 13, quantities[k]);
        k ^= 1;
        benchmark::DoNotOptimize(doc.text(SlipField::LabelGoukei, 2));
    }
    if (!prompter.prompts().isEmpty())
        state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_QuantityKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
