// Printing a full slip: a 28-line slip with three copies (four A4 pages) rendered into a PDF
// file, and the same print on the recording surface. The PDF must take well under a second.
#include "platform/Prompter.h"
#include "printing/QtPrintSurface.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ksrapo;

namespace {

// Fills every part a print draws: outer tax, the 28-line layout, a header, eleven address blocks,
// a two-line message and all lines with name, rate, quantity, price and remark.
void fillSlip(SlipDocument& doc)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    doc.setLayout(SlipDocument::FullSheet28);
    doc.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    doc.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    doc.setText(SlipField::TextUserNo, QStringLiteral("00000012"));
    const char16_t* blocks[11] = {u"100-0001", u"東京都千代田区丸の内1-2-3", u"丸の内ビル5F", u"山田商店",
                                  u"担当 山田太郎", u"〒100-0002", u"東京都中央区銀座4-5-6", u"銀座ビル",
                                  u"株式会社コバル商事", u"TEL 03-1234-5678", u"FAX 03-1234-5679"};
    for (int i = 0; i < 11; ++i)
        doc.setText(SlipField::Text1, i, QString::fromUtf16(blocks[i]));
    doc.setText(SlipField::TextMss, QStringLiteral("毎度ありがとうございます。\r\n今後ともよろしくお願い申し上げます。"));
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        // Every fourth name is long enough to be shrunk, every fifth remark too.
        doc.setText(SlipField::TextHinmei, i,
                    i % 4 == 0 ? QStringLiteral("特選ふじりんご贈答用化粧箱入り詰め合わせセット%1").arg(i)
                               : QStringLiteral("商品%1").arg(i));
        doc.setReducedRate(i, i % 3 == 0);
        doc.setText(SlipField::TextSuu, i, QString::number(i + 1));
        doc.setText(SlipField::TextTanka, i, QStringLiteral("1234.5"));
        doc.setText(SlipField::TextBikou, i, i % 5 == 0 ? QStringLiteral("冷蔵・天地無用・割れ物注意") : QStringLiteral("冷蔵"));
    }
}

// BM_SlipToPdf expects these settings, applied to the full slip, to give four pages.
void threeCopies(SlipSettings& settings)
{
    settings.clickCopy(2, true);
    settings.setCheckGNo(true);
}

} // namespace

static void BM_SlipToPdf(benchmark::State& state)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    fillSlip(doc);
    SlipSettings settings;
    threeCopies(settings);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("slip.pdf"));
    for (auto _ : state) {
        // A new writer and surface on each iteration, so each run renders and finishes a whole
        // document at the same path.
        auto writer = makePdfWriter(path);
        QtPrintSurface surface(writer.get());
        PrintSlip(surface, doc, settings);
        // Both a failed finish and a page count other than four end the run at once, so no further
        // iterations are timed after a failure.
        if (!surface.finish() || surface.pageCount() != 4) {
            state.SkipWithError("the PDF was not written with four pages");
            break;
        }
    }
    // The size of the file from the last iteration, read after the loop.
    state.counters["bytes"] = double(QFileInfo(path).size());
    // A message box during printing would skew the time, so the scripted prompter must have stayed
    // silent for all iterations.
    if (!prompter.prompts().isEmpty())
        state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_SlipToPdf)->Unit(benchmark::kMillisecond);

static void BM_SlipToRecording(benchmark::State& state)
{
    SlipDocument doc;
    fillSlip(doc);
    SlipSettings settings;
    threeCopies(settings);
    for (auto _ : state) {
        // Same print without PDF encoding; the size of the recorded calls is kept so the rendering
        // is not optimized away.
        RecordingPrintSurface surface;
        PrintSlip(surface, doc, settings);
        benchmark::DoNotOptimize(surface.calls().size());
    }
}
BENCHMARK(BM_SlipToRecording)->Unit(benchmark::kMillisecond);
