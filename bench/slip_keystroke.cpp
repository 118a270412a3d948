// One keystroke on a full slip: a quantity digit typed into a line of a 28-line slip, through
// the cleaning, the line amount and the recalculation of the totals. Must stay far below a
// millisecond.
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/UnsavedSlip.h"

#include <QFile>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

// A full 28-line slip with a reduced-rate line in every three and the 経過措置 row shown.
void fillFullSlip(SlipDocument& doc)
{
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
}

// One quantity typed per iteration, alternating between two so that every one is a real change.
void typeQuantities(benchmark::State& state, SlipDocument& doc)
{
    const QString quantities[2] = {QStringLiteral("1,2"), QStringLiteral("123")};
    int k = 0;
    for (auto _ : state) {
        doc.setText(SlipField::TextSuu, 13, quantities[k]);
        k ^= 1;
        benchmark::DoNotOptimize(doc.text(SlipField::LabelGoukei, 2));
    }
}

} // namespace

static void BM_QuantityKeystroke(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    fillFullSlip(doc);
    typeQuantities(state, doc);
    if (!prompter.prompts().isEmpty())
        state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_QuantityKeystroke)->Unit(benchmark::kMicrosecond);

// The same keystroke while the slip keeps a draft: the change only starts the draft timer; the
// draft is neither compared nor written inside the keystroke (the timer runs in the event loop,
// which a keystroke never enters).
static void BM_QuantityKeystrokeWithDraft(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    QTemporaryDir folder;
    UnsavedSlip unsaved(doc);
    unsaved.setDraftPath(UnsavedSlip::draftPathIn(folder.path()));
    fillFullSlip(doc);
    typeQuantities(state, doc);
    if (unsaved.draftWrites() != 0 || QFile::exists(unsaved.draftPath()))
        state.SkipWithError("the draft was written inside a keystroke");
    if (!unsaved.draftTimer().isActive() || unsaved.draftTimer().interval() > 2000)
        state.SkipWithError("the draft timer is not waiting to write the change");
}
BENCHMARK(BM_QuantityKeystrokeWithDraft)->Unit(benchmark::kMicrosecond);
