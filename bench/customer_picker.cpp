// The known customers under the customer name box Text1(3): one keystroke in the box on a
// business with 20,000 saved slips, through the box's edit, the look through the customers in
// memory, and the list under the box filled and placed. Must stay below a millisecond, also
// when nothing matches and every customer is looked at, and also when each of the 20,000 slips
// has a customer of its own. Gathering the customers again (after every reread of the folder)
// is measured too.
#include "platform/Prompter.h"
#include "shell/CustomerPickerList.h"
#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "slipfiles/CustomerSuggestions.h"
#include "slipfiles/SlipList.h"
#include "main/SlipNames.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

using bench::kSlips;
using bench::slipNames;

void send(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// Arguments: the number of different customers; 1 when the typed text matches (the list
// shows 20), 0 when it matches nothing (every customer is looked at).
void BM_CustomerBoxKeystroke(benchmark::State& state)
{
    const int customers = int(state.range(0));
    const bool matches = state.range(1) != 0;
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    SlipPage page(doc);
    SlipList list;
    list.setNames(slipNames(customers));
    CustomerSuggestions suggestions(list);
    CustomerPickerList picker(suggestions, page, &prompter);
    page.resize(page.pageSizePixels());
    page.show();
    QCoreApplication::processEvents();
    auto* box = qobject_cast<QLineEdit*>(page.fieldWidget(SlipField::Text1, 3));
    box->setText(matches ? QStringLiteral("顧客") : QStringLiteral("該当な"));
    box->end(false);
    // Every iteration is one keystroke that changes the text: a character, then Backspace.
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            send(box, Qt::Key_Backspace, {});
        else
            send(box, Qt::Key_A, matches ? QStringLiteral("0") : QStringLiteral("し"));
        typed = !typed;
    }
    if (matches && picker.count() != CustomerSuggestions::kMaxOffered)
        state.SkipWithError("the list does not show 20 customers");
    if (!matches && picker.isVisible())
        state.SkipWithError("the list shows customers for a text none holds");
    if (suggestions.customerCount() != customers)
        state.SkipWithError("not every customer was gathered");
}
BENCHMARK(BM_CustomerBoxKeystroke)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({kSlips, 1})
    ->Args({kSlips, 0})
    ->Unit(benchmark::kMicrosecond);

// The customers gathered from the list again, as after every save.
void BM_GatherCustomers(benchmark::State& state)
{
    SlipList list;
    list.setNames(slipNames(int(state.range(0))));
    CustomerSuggestions suggestions(list);
    for (auto _ : state) {
        suggestions.rebuild();
        benchmark::DoNotOptimize(suggestions.customerCount());
    }
}
BENCHMARK(BM_GatherCustomers)->Arg(2000)->Arg(kSlips)->Unit(benchmark::kMillisecond);

} // namespace
