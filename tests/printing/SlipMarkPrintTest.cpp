// What the slip print takes from the slip's reduced-rate state: the ※ of a marked line only
// while the mark is in effect, and the note under the lines in the wording the slip holds.
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

QStringList printedTexts(SlipDocument& slip)
{
    RecordingPrintSurface surface;
    SlipSettings settings;
    for (int i = 0; i < 3; ++i)
        settings.setCopyRaw(i, false);
    PrintSlip(surface, slip, settings, SlipPrintOptions{});
    QStringList texts;
    for (const RecordedCall& c : surface.calls())
        if (c.op == RecordedCall::Op::Text)
            texts << c.text;
    return texts;
}

TEST(SlipMarkPrint, MarksAndTheirNoteFollowTheDate)
{
    SlipDocument slip;
    slip.setReducedRateNote(QStringLiteral("※印は軽減税率対象"));
    slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    slip.setReducedRate(0, true);
    slip.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
    slip.setText(SlipField::TextTanka, 0, QStringLiteral("1000"));
    QStringList texts = printedTexts(slip);
    EXPECT_TRUE(texts.contains(QStringLiteral("※")));
    EXPECT_TRUE(texts.contains(QStringLiteral("※印は軽減税率対象")));

    // Before the two-rate era the mark is kept for the slip but neither it nor the note prints.
    slip.setText(SlipField::TextDay, QStringLiteral("2019/09/30"));
    ASSERT_TRUE(slip.reducedRate(0));
    texts = printedTexts(slip);
    EXPECT_FALSE(texts.contains(QStringLiteral("※")));
    EXPECT_FALSE(texts.contains(QStringLiteral("※印は軽減税率対象")));
}

} // namespace
