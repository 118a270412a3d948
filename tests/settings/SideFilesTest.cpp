// The side files: the label file's captions, the font marker's model and the slip-title list
// rebuilt from the settings panel.
#include "settings/SideFiles.h"
#include "startup/Startup.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::testData;
using ksrapo::test::writeAll;

namespace {

// ApplyLabelFile is tried on three inputs in turn: the shipped fixture, a generated file whose
// line n reads "Ln" so that every caption shows which line filled it, and a path that does not
// exist.
TEST(SideFiles, LabelFileReplacesTheCaptionsOfItsNonEmptyLines)
{
    SlipDocument slip;
    ProgramSettings panel;
    // ApplyLabelFile writes into both the slip and the settings panel, so each starts fresh here
    // and every expectation below reads one of the two.
    ApplyLabelFile(testData(QStringLiteral("settings/rapolbl.txt")), slip, panel);

    EXPECT_EQ(slip.text(SlipField::LabelQ, 0), QStringLiteral("品名"));      // line 1
    EXPECT_EQ(slip.text(SlipField::LabelQ, 1), QStringLiteral("数　量"));    // line 2 empty: default
    EXPECT_EQ(slip.text(SlipField::LabelQ, 5), QString());                   // line 6 is not used
    EXPECT_EQ(slip.text(SlipField::LabelQ, 7), QStringLiteral("消費税額"));
    EXPECT_EQ(panel.slip().optionZCaption(0), QStringLiteral("外税"));              // line 14
    EXPECT_EQ(panel.slip().optionZCaption(1), QStringLiteral("内　　税"));
    EXPECT_EQ(panel.slip().amountPrefix(), QStringLiteral("￥"));                   // line 16
    EXPECT_EQ(slip.text(SlipField::ComboKeisyou), QStringLiteral("御中"));  // line 17
    EXPECT_EQ(panel.slip().defaultHonorific(), QStringLiteral("御中"));
    EXPECT_EQ(panel.invoice().columnHead(0), QStringLiteral("前回繰越"));       // line 20
    EXPECT_EQ(panel.invoice().columnHead(3), QStringLiteral("今回ご請求額"));   // the file ends before 23

    // Every caption line in its place.
    QTemporaryDir dir;
    // The generated file sits in a temporary folder, so it goes away with dir when the test ends.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("rapolbl.txt"));
    QStringList lines;
    for (int n = 1; n <= 23; ++n)
        lines << QStringLiteral("L%1").arg(n);
    // The captions are plain ASCII, so toLatin1 loses nothing, and every line, the last included,
    // ends in CRLF.
    ASSERT_TRUE(writeAll(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1()));
    SlipDocument s2;
    ProgramSettings p2;
    ApplyLabelFile(path, s2, p2);
    const int labelQOfLine[] = {0, 1, 2, 3, 4, -1, 6, 7, 8, 9, 10, 11};
    for (int n = 1; n <= 12; ++n) {
        if (labelQOfLine[n - 1] >= 0) {
            EXPECT_EQ(s2.text(SlipField::LabelQ, labelQOfLine[n - 1]), QStringLiteral("L%1").arg(n)) << n;
        }
    }
    // The note keeps the file's wording through the date rules that rewrite the rate captions.
    s2.setText(SlipField::TextDay, QStringLiteral("2025/01/01"));
    EXPECT_EQ(s2.text(SlipField::LabelQ, 6), QStringLiteral("L7"));
    EXPECT_EQ(p2.slip().optionZCaption(0), QStringLiteral("L14"));
    EXPECT_EQ(p2.slip().optionZCaption(1), QStringLiteral("L15"));
    EXPECT_EQ(p2.slip().amountPrefix(), QStringLiteral("L16"));
    EXPECT_EQ(s2.text(SlipField::ComboKeisyou), QStringLiteral("L17"));
    // Head i expects "L(20+i)"; for example, head 3 expects L23, the file's last line.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p2.invoice().columnHead(i), QStringLiteral("L%1").arg(20 + i));

    // A file that cannot be read changes nothing.
    SlipDocument s3;
    ProgramSettings p3;
    // none.txt is never written, so the read fails; the spaced default caption and the backslash
    // prefix show that nothing was touched.
    ApplyLabelFile(QDir(dir.path()).filePath(QStringLiteral("none.txt")), s3, p3);
    EXPECT_EQ(s3.text(SlipField::LabelQ, 0), QStringLiteral("品　　　　名"));
    EXPECT_EQ(p3.slip().amountPrefix(), QStringLiteral("\\"));
}

// Before ApplyFontMarker every field in the table gets the design font passed in, whatever its
// group. Afterwards the two switched groups take the supplier-block and slip-title fonts, and Own
// fields still take the design font.
TEST(SideFiles, FontMarkerSwitchesTwoGroupsToOtherFieldsFonts)
{
    // Each case pins the group of one field and index; Text1 at indexes 0 and 4 is
    // CustomerAndMessage, but at index 5 it is Own.
    struct Case {
        SlipField field;
        int index;
        ScreenFonts::Group group;
    } cases[] = {
        {SlipField::Text1, 0, ScreenFonts::Group::CustomerAndMessage},
        {SlipField::Text1, 4, ScreenFonts::Group::CustomerAndMessage},
        {SlipField::Text1, 5, ScreenFonts::Group::Own},
        {SlipField::TextMss, 0, ScreenFonts::Group::CustomerAndMessage},
        {SlipField::TextHinmei, 27, ScreenFonts::Group::LinesAndTotals},
        {SlipField::TextBikou, 0, ScreenFonts::Group::LinesAndTotals},
        {SlipField::LabelGoukei, 2, ScreenFonts::Group::LinesAndTotals},
        {SlipField::CheckZei, 0, ScreenFonts::Group::Own},
        {SlipField::TextDay, 0, ScreenFonts::Group::Own},
        {SlipField::ComboDenpyou, 0, ScreenFonts::Group::Own},
    };
    ScreenFonts fonts;
    fonts.supplierBlockFont = QStringLiteral("Supplier");
    fonts.slipTitleFont = QStringLiteral("Title");
    const QString design = QStringLiteral("Design");
    for (const Case& c : cases) {
        // The control name in the failure message shows which case failed.
        EXPECT_EQ(ScreenFonts::groupOf(c.field, c.index), c.group) << SlipDocument::controlName(c.field, c.index).toStdString();
        // While unswitched, the font names set on the struct have no effect, and every group
        // answers with the design font.
        EXPECT_EQ(fonts.slipFieldFont(c.field, c.index, design), design);
    }
    // ApplyFontMarker changes fonts in place; the switched state it sets is checked on the next
    // line.
    ApplyFontMarker(fonts);
    EXPECT_TRUE(fonts.switched());
    EXPECT_EQ(fonts.slipFieldFont(SlipField::Text1, 3, design), QStringLiteral("Supplier"));
    EXPECT_EQ(fonts.slipFieldFont(SlipField::TextSuu, 5, design), QStringLiteral("Title"));
    // TextDay is in the Own group, so it keeps the design font even after the switch.
    EXPECT_EQ(fonts.slipFieldFont(SlipField::TextDay, 0, design), design);
}

TEST(SideFiles, TitleListIsRebuiltFromTheExtraTitlesAndKeepsNoEmptyLines)
{
    StartupContext ctx;
    // The starting list is the fixed titles plus one extra; the rebuild must drop that extra and
    // append the panel's titles instead.
    ctx.slipTitles = fixedSlipTitles() << QStringLiteral("特注書");  // from 伝票名.txt at start
    QStringList shown;
    int refills = 0;
    // The callback records the list and counts its calls, so the test sees both what was shown and
    // that it was refilled exactly once.
    ctx.slipTitlesChanged = [&](const QStringList& titles) {
        shown = titles;
        ++refills;
    };
    ProgramSettings panel;
    // CRLF breaks, with two empty lines between the titles and a break at the end.
    panel.slip().setTextDenName(QStringLiteral("見積書\r\n\r\n\r\n納品書(控)\r\n"));

    settingsPanelClosedTitles(ctx, panel.slip());
    // The panel's own text is rewritten: CRLF becomes LF and the empty lines are dropped, but the
    // final break stays.
    EXPECT_EQ(panel.slip().textDenName(), QStringLiteral("見積書\n納品書(控)\n"));
    // 特注書 is gone because the list is rebuilt from fixedSlipTitles plus the panel text, not
    // extended.
    EXPECT_EQ(ctx.slipTitles, fixedSlipTitles() << QStringLiteral("見積書") << QStringLiteral("納品書(控)"));
    EXPECT_EQ(shown, ctx.slipTitles);
    EXPECT_EQ(refills, 1);

    struct Case {
        QString in, collapsed;
    } cases[] = {
        {"", ""},
        {"A", "A"},
        {"A\n\nB", "A\nB"},
        {"A\r\n\r\n\r\nB", "A\nB"},
        {"\n\nA\r\rB\n\n", "\nA\nB\n"},
    };
    // Worked case: "\n\nA\r\rB\n\n" becomes "\nA\nB\n". A lone CR counts as a break, and each run
    // of breaks, including a leading or trailing run, shrinks to one LF rather than vanishing.
    for (const Case& c : cases)
        EXPECT_EQ(collapseDoubledLineBreaks(c.in), c.collapsed) << c.in.toStdString();
    // LF, CRLF and a lone CR all split titles, and the leading and trailing breaks add no empty
    // title.
    EXPECT_EQ(slipTitlesWith(QStringLiteral("\nA\r\nB\rC\n")),
              fixedSlipTitles() << QStringLiteral("A") << QStringLiteral("B") << QStringLiteral("C"));
}

} // namespace
