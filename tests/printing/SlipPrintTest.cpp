// The slip print on the recording surface: page geometry of the three layouts, sets and
// pages, offsets, colours, and the texts with their fonts, alignment and shrink rules.
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLineF>
#include <QRectF>
#include <cmath>

using namespace ksrapo;

namespace {

using Op = RecordedCall::Op;
// Tolerance for coordinates that the tables give exactly; positions derived from rounded table
// values are compared with 1e-3 instead.
constexpr double kEps = 1e-6;
constexpr ColorValue kNavy = 0xC00000;  // the default ruled-line colour

// A predictable measure: every character is 4 mm wide at 9 pt, a line 3.6 mm high; both
// scale with the size.
MmSize fixedMeasure(const PrintFont& font, const QString& line)
{
    // Width is characters × 4 × pt / 9 and height is 0.4 × pt. For example, 20 characters at 9 pt
    // are 80 mm wide and 3.6 mm high, and one character at 11.25 pt is 5 mm wide.
    return {Mm(line.size() * 4.0 * font.points / 9.0), Mm(0.4 * font.points)};
}

// Each test starts from a dated slip with no copy box ticked, so a print gives a single set. The
// surface lays texts out with fixedMeasure, so the widths in the expectations follow that formula
// rather than any installed font.
class SlipPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A date on or after 2019/10/01 gives the three-rule totals box and the rate rows that
        // most expectations here assume.
        slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
        setCopies(0);
    }

    // Ticks the first n of the three copy boxes and clears the rest, so the ticked boxes always
    // form a leading run. Only such a run adds sets (see
    // ALaterCopyWithoutTheEarlierOnesPrintsNothingExtra): n = 0 gives one set and n = 3 gives
    // four.
    void setCopies(int n)
    {
        for (int i = 0; i < 3; ++i)
            settings.setCopyRaw(i, i < n);
    }

    const QList<RecordedCall>& print()
    {
        // Clearing first makes the returned calls and every later calls()/textCalls() lookup see
        // only this print; a second print in the same test would otherwise add to the first one's
        // calls.
        surface.clear();
        PrintSlip(surface, slip, settings, options);
        // This is a reference into the surface, and the next print clears it. A caller that
        // compares two prints must copy the first list, as
        // PrintPositionAdjustmentMovesEveryElementOfEverySet does.
        return surface.calls();
    }

    // Filters the last print's calls by operation; page -1 takes every page, and any other value
    // takes only that 0-based page (the numbering bandPages uses).
    QList<RecordedCall> calls(Op op, int page = -1)
    {
        QList<RecordedCall> out;
        for (const RecordedCall& c : surface.calls())
            if (c.op == op && (page < 0 || c.page == page))
                out.append(c);
        return out;
    }

    // The text calls that print exactly this text.
    QList<RecordedCall> textCalls(const QString& text)
    {
        QList<RecordedCall> out;
        for (const RecordedCall& c : calls(Op::Text))
            if (c.text == text)
                out.append(c);
        return out;
    }

    RecordedCall onlyText(const QString& text)
    {
        // Reports the text when it is printed zero times or more than once. value(0) then yields a
        // default call, so the test goes on with zeroed fields instead of reading past the list.
        const QList<RecordedCall> found = textCalls(text);
        EXPECT_EQ(found.size(), 1) << text.toStdString();
        return found.value(0);
    }

    SlipDocument slip;
    SlipSettings settings;
    SlipPrintOptions options;
    // Only this fixture surface uses fixedMeasure; the third-sheet test below prints on default
    // surfaces and measures with measureWithInstalledFonts.
    RecordingPrintSurface surface{fixedMeasure};
};

// ---- Frames ------------------------------------------------------------------------------------

struct FrameCase {
    // The layout under test and the number of horizontal row rules it draws (one per line of the
    // table).
    int layout;
    int rowLines;
    // Top and bottom of the filled heading band, and the bottom of the outer table box.
    double bandTop, bandBottom, tableBottom;
    // Top and bottom of the totals box; the stamp box shares its top and has its own bottom.
    double totalsTop, totalsBottom, stampBottom;
    double firstTotalsRule;  // the rule under rate row 0
};

TEST_F(SlipPrintTest, FramesStandWhereTheTablesPutThemInEveryLayout)
{
    // Origin (11, 14); the third-sheet layout: y0 = 14 - 9 and every Y times 2/3.
    const double t = 2.0 / 3.0;
    // The half and full sheets share the band at 14 + 36.894 = 50.894 and differ below the line
    // rows. The third sheet scales every Y by 2/3 from 14 − 9 = 5, so its band top is 2/3 × 41.894
    // ≈ 27.929.
    const FrameCase cases[] = {
        {SlipDocument::HalfSheet7, 7, 50.894, 57.95, 95.992, 99.551, 120.601, 121.101, 104.726},
        {SlipDocument::FullSheet28, 28, 50.894, 57.95, 207.117, 211.734, 232.784, 233.284, 216.909},
        {SlipDocument::ThirdSheet7, 7, t * 41.894, t * 48.95, t * 86.992, t * 90.551, t * 111.601, t * 112.101,
         t * 95.726},
    };
    for (const FrameCase& fc : cases) {
        SCOPED_TRACE(fc.layout);
        slip.setLayout(fc.layout);
        print();

        // A set has exactly one filled rectangle, the heading band, painted in the ruled-line
        // colour.
        const QList<RecordedCall> fills = calls(Op::Fill);
        ASSERT_EQ(fills.size(), 1);
        EXPECT_NEAR(fills[0].x1, 24.817, kEps);
        EXPECT_NEAR(fills[0].y1, fc.bandTop, 1e-3);
        EXPECT_NEAR(fills[0].x2, 184.517, kEps);
        EXPECT_NEAR(fills[0].y2, fc.bandBottom, 1e-3);
        EXPECT_EQ(fills[0].colour, kNavy);

        // Outer box, totals box, stamp box.
        const QList<RecordedCall> rects = calls(Op::Rect);
        // The rectangles come in drawing order: outer box, totals box, stamp box. The totals and
        // stamp boxes share a top and sit side by side, separated by the 5 mm between x 148.79 and
        // 153.79.
        ASSERT_EQ(rects.size(), 3);
        EXPECT_NEAR(rects[0].x1, 24.817, kEps);
        EXPECT_NEAR(rects[0].y1, fc.bandTop, 1e-3);
        EXPECT_NEAR(rects[0].x2, 184.517, kEps);
        EXPECT_NEAR(rects[0].y2, fc.tableBottom, 1e-3);
        EXPECT_NEAR(rects[1].x1, 55.508, kEps);
        EXPECT_NEAR(rects[1].y1, fc.totalsTop, 1e-3);
        EXPECT_NEAR(rects[1].x2, 148.79, kEps);
        EXPECT_NEAR(rects[1].y2, fc.totalsBottom, 1e-3);
        EXPECT_NEAR(rects[2].x1, 153.79, kEps);
        EXPECT_NEAR(rects[2].y1, fc.totalsTop, 1e-3);
        EXPECT_NEAR(rects[2].x2, 184.517, kEps);
        EXPECT_NEAR(rects[2].y2, fc.stampBottom, 1e-3);

        // Lines come in drawing order: row rules, then the table's column rules, then the totals
        // rules, then the totals columns. The indices used below depend on that order.
        const QList<RecordedCall> lines = calls(Op::Line);
        // Row rules, four column rules, three totals rules (2024), three totals columns.
        ASSERT_EQ(lines.size(), fc.rowLines + 4 + 3 + 3);
        // Row r's rule lies at a × (y0 + 43.95 + 5.2917 r). On the half sheet rule 0 is at 57.95,
        // the band bottom, and rule 6 at 14 + 43.95 + 31.75 = 89.70.
        const double a = fc.layout == SlipDocument::ThirdSheet7 ? t : 1.0;
        const double y0 = fc.layout == SlipDocument::ThirdSheet7 ? 5 : 14;
        for (int r = 0; r < fc.rowLines; ++r) {
            EXPECT_NEAR(lines[r].y1, a * (y0 + 43.95 + 5.2917 * r), 1e-3);
            EXPECT_NEAR(lines[r].y2, lines[r].y1, kEps);
            EXPECT_NEAR(lines[r].x1, 24.817, kEps);
            EXPECT_NEAR(lines[r].x2, 184.517, kEps);
        }
        // The left edges of the 数量, 単価, 金額 and 備考 columns. Each heading prints 1 mm to the right
        // of its rule (95.558 for 数量). The rules run from the band top to the table bottom.
        const double columns[] = {94.558, 113.608, 134.775, 160.175};
        for (int k = 0; k < 4; ++k) {
            const RecordedCall& c = lines[fc.rowLines + k];
            EXPECT_NEAR(c.x1, columns[k], kEps);
            EXPECT_NEAR(c.x2, columns[k], kEps);
            EXPECT_NEAR(c.y1, fc.bandTop, 1e-3);
            EXPECT_NEAR(c.y2, fc.tableBottom, 1e-3);
        }
        // The first totals rule follows the four column rules and spans the totals box from its
        // left to its right edge.
        const RecordedCall& rule0 = lines[fc.rowLines + 4];
        EXPECT_NEAR(rule0.y1, fc.firstTotalsRule, 1e-3);
        EXPECT_NEAR(rule0.x1, 55.508, kEps);
        EXPECT_NEAR(rule0.x2, 148.79, kEps);
        for (const RecordedCall& c : lines)
            EXPECT_EQ(c.colour, kNavy);
    }
}

struct TotalsRuleCase {
    const char* date;
    bool noTax;
    int horizontal;                // rules across the totals box
    QList<double> verticalXs;      // column rules inside it
};

TEST_F(SlipPrintTest, TotalsBoxRulesFollowTheDateAndTheTaxColumnSwitch)
{
    // A date before 2019/10/01, or no date, gives one rule across the totals box; a later date
    // gives three. The tax-column switch drops every rule and all but one column. The listed X
    // values are in drawing order, not left to right.
    const TotalsRuleCase cases[] = {
        {"2019/09/30", false, 1, {102.075, 76.675, 123.242}},
        {"2019/10/01", false, 3, {102.075, 76.675, 123.242}},
        {"", false, 1, {102.075, 76.675, 123.242}},  // no date: the single-row variant
        {"2024/01/15", true, 0, {102.075}},
    };
    for (const TotalsRuleCase& tc : cases) {
        SCOPED_TRACE(tc.date);
        slip.setText(SlipField::TextDay, QString::fromLatin1(tc.date));
        slip.setNotZei(tc.noTax);
        print();
        int horizontal = 0;
        QList<double> verticals;
        for (const RecordedCall& c : calls(Op::Line)) {
            // Rules across the totals box are found by starting at its left edge, 55.508. The
            // table's column rules start at the band top (50.894), so the test y1 > 99 keeps only
            // the columns inside the totals box, whose top is 99.551.
            if (c.y1 == c.y2 && std::abs(c.x1 - 55.508) < kEps)
                ++horizontal;
            if (c.x1 == c.x2 && c.y1 > 99)  // inside the totals box (7-line layout)
                verticals.append(c.x1);
        }
        EXPECT_EQ(horizontal, tc.horizontal);
        ASSERT_EQ(verticals.size(), tc.verticalXs.size());
        for (int k = 0; k < verticals.size(); ++k) {
            EXPECT_NEAR(verticals[k], tc.verticalXs[k], kEps);
        }
        // With no tax columns, the last line drawn is the single remaining totals column, which
        // starts at the totals box top.
        if (tc.noTax) {
            EXPECT_NEAR(calls(Op::Line).last().y1, 99.551, 1e-3);
        }
    }
}

// ---- Sets, pages and offsets -----------------------------------------------------------------

struct SetsCase {
    int layout;
    // Copy boxes ticked in order; k ticked boxes make k + 1 sets.
    int copyBoxes;  // how many of 控1.. are ticked, in order
    int pages;
    QList<double> bandTops;  // per set, in print order
    QList<int> bandPages;
};

TEST_F(SlipPrintTest, CopiesGoToTheirHalvesThirdsAndSheets)
{
    const double t = 2.0 / 3.0;
    // Half-sheet sets fill the upper and lower halves, with bands at 50.894 and 199.394, 148.5 mm
    // apart. Third-sheet sets are 99 mm apart, three to a page. Full-sheet sets take one page
    // each, so two copies give three pages.
    const SetsCase cases[] = {
        {SlipDocument::HalfSheet7, 0, 1, {50.894}, {0}},
        {SlipDocument::HalfSheet7, 1, 1, {50.894, 199.394}, {0, 0}},
        {SlipDocument::HalfSheet7, 3, 2, {50.894, 199.394, 50.894, 199.394}, {0, 0, 1, 1}},
        {SlipDocument::FullSheet28, 2, 3, {50.894, 50.894, 50.894}, {0, 1, 2}},
        {SlipDocument::ThirdSheet7, 3, 2,
         {t * 41.894, t * 41.894 + 99, t * 41.894 + 198, t * 41.894}, {0, 0, 0, 1}},
    };
    for (const SetsCase& sc : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << sc.layout << " copies " << sc.copyBoxes);
        slip.setLayout(sc.layout);
        setCopies(sc.copyBoxes);
        print();
        EXPECT_EQ(surface.pageCount(), sc.pages);
        // A page call is recorded only between pages, so n pages show n − 1 of them.
        EXPECT_EQ(calls(Op::Page).size(), sc.pages - 1);
        const QList<RecordedCall> fills = calls(Op::Fill);
        ASSERT_EQ(fills.size(), sc.bandTops.size());
        for (int k = 0; k < fills.size(); ++k) {
            EXPECT_NEAR(fills[k].y1, sc.bandTops[k], 1e-3) << "set " << k;
            EXPECT_EQ(fills[k].page, sc.bandPages[k]) << "set " << k;
        }
        // Every print asks for A4 paper at least once, whatever the layout.
        EXPECT_GE(surface.paperA4Requests(), 1);
    }
}

TEST_F(SlipPrintTest, ALaterCopyWithoutTheEarlierOnesPrintsNothingExtra)
{
    // With copy 1 unticked, ticked copies 2 and 3 count for nothing: the count stops at the first
    // unticked box, and the print has one band.
    settings.setCopyRaw(0, false);
    settings.setCopyRaw(1, true);
    settings.setCopyRaw(2, true);
    EXPECT_EQ(slipCopyCount(settings), 0);
    print();
    EXPECT_EQ(calls(Op::Fill).size(), 1);
    // Copy 1 ticked and copy 2 unticked gives 1, even though copy 3 is still ticked from above.
    settings.setCopyRaw(0, true);
    settings.setCopyRaw(1, false);
    EXPECT_EQ(slipCopyCount(settings), 1);
}

TEST_F(SlipPrintTest, PrintPositionAdjustmentMovesEveryElementOfEverySet)
{
    // These settings make the print contain every kind of call (line text, message, transitional
    // line, row numbers, seal image), so the offset is checked on each of them.
    slip.setText(SlipField::TextHinmei, 0, QStringLiteral("りんご"));
    slip.setText(SlipField::TextMss, QStringLiteral("毎度ありがとうございます"));
    slip.setMenzeiKeika(true);
    settings.setCheckGNo(true);
    SealStamp seal{QImage(10, 10, QImage::Format_RGB32), {Mm(140), Mm(20)}, {Mm(15), Mm(15)}};
    options.seal = seal;
    for (int layout : {0, 1, 2}) {
        SCOPED_TRACE(layout);
        slip.setLayout(layout);
        setCopies(3);
        // Box 0 of the position adjustment moves vertically and box 1 horizontally, as the
        // expected dy and the 3.0 X shift show.
        settings.setTextIchi(0, QStringLiteral("0"));
        settings.setTextIchi(1, QStringLiteral("0"));
        const QList<RecordedCall> plain = print();
        settings.setTextIchi(0, QStringLiteral("-5"));
        settings.setTextIchi(1, QStringLiteral("3mm"));  // the number the text starts with
        const QList<RecordedCall> moved = print();
        // Both prints must have the same calls in the same order, because they are paired by
        // index.
        ASSERT_EQ(plain.size(), moved.size());
        // The vertical offset scales with the third-sheet rows (−5 × 2/3 ≈ −3.333 mm), but the
        // horizontal 3 mm is never scaled.
        const double dy = layout == SlipDocument::ThirdSheet7 ? -5.0 * 2 / 3 : -5.0;
        for (int k = 0; k < plain.size(); ++k) {
            const RecordedCall& p = plain[k];
            const RecordedCall& m = moved[k];
            ASSERT_EQ(p.op, m.op);
            if (p.op == Op::Page)
                continue;
            EXPECT_NEAR(m.x1 - p.x1, 3.0, 1e-9) << p.opName().toStdString() << " " << p.text.toStdString();
            EXPECT_NEAR(m.y1 - p.y1, dy, 1e-9) << p.opName().toStdString() << " " << p.text.toStdString();
            // Text and image calls carry only a position in x1/y1; for an image, x2/y2 hold its
            // size (see the seal test), so only lines, rectangles and fills move their second
            // corner.
            if (p.op != Op::Text && p.op != Op::Image) {
                EXPECT_NEAR(m.x2 - p.x2, 3.0, 1e-9);
                EXPECT_NEAR(m.y2 - p.y2, dy, 1e-9);
            }
        }
    }
}

TEST_F(SlipPrintTest, SealIsStampedAtItsSlipPagePlaceOnlyWhenShown)
{
    // With no seal in the options, no image is drawn.
    print();
    EXPECT_TRUE(calls(Op::Image).isEmpty());

    // The seal's place and size are given in slip-page coordinates; the print adds the origin (11,
    // 14).
    options.seal = SealStamp{QImage(40, 40, QImage::Format_RGB32), {Mm(137.6), Mm(20.1)}, {Mm(12.9), Mm(13.2)}};
    for (int layout : {0, 2}) {
        slip.setLayout(layout);
        print();
        const QList<RecordedCall> images = calls(Op::Image);
        ASSERT_EQ(images.size(), 1);
        // In the third-sheet layout the size shrinks to two thirds and the top moves to 2/3 × (5 +
        // 20.1) ≈ 16.733. Its width becomes 8.6, and x1 becomes 161.5 − 8.6 = 152.9, so the right
        // edge stays at 11 + 137.6 + 12.9.
        const double a = layout == 2 ? 2.0 / 3.0 : 1.0;
        const double y0 = layout == 2 ? 5.0 : 14.0;
        // Natural size; in the third-sheet layout shrunk with the rows, right edge kept.
        EXPECT_NEAR(images[0].x1 + images[0].x2, 11 + 137.6 + 12.9, kEps);
        EXPECT_NEAR(images[0].y1, a * (y0 + 20.1), kEps);
        EXPECT_NEAR(images[0].x2, a * 12.9, kEps);
        EXPECT_NEAR(images[0].y2, a * 13.2, kEps);
    }
}

// A 32 mm seal on the supplier lines (lower right corner at 150.548, 33.338 on the slip page)
// stays above the heading band of the line table in every layout and every set: on paper its
// white box never covers 金額 or any other heading.
TEST_F(SlipPrintTest, ATallSealStaysAboveTheColumnHeadingsInEveryLayout)
{
    // The seal is placed so that its lower-right corner falls at (150.548, 33.338) on the slip
    // page.
    const double sealMm = 32.0;
    options.seal = SealStamp{QImage(121, 121, QImage::Format_RGB32), {Mm(150.548 - sealMm), Mm(33.338 - sealMm)},
                             {Mm(sealMm), Mm(sealMm)}};
    // Three ticked copies give four sets; the loop below must find one seal per set in every
    // layout.
    setCopies(3);
    for (int layout : {SlipDocument::HalfSheet7, SlipDocument::FullSheet28, SlipDocument::ThirdSheet7}) {
        SCOPED_TRACE(layout);
        slip.setLayout(layout);
        const QList<RecordedCall> all = print();
        // The band of each set is the first filled rectangle after its seal's set began:
        // pair each seal with the band drawn just before it (frames come first).
        double bandTop = -1;
        // Counts the seals paired with a band; bandTop is reset after each seal, so the next set's
        // band is the next one taken.
        int seals = 0;
        for (const RecordedCall& c : all) {
            if (c.op == Op::Fill && bandTop < 0)
                bandTop = c.y1;
            if (c.op == Op::Image) {
                ASSERT_GE(bandTop, 0);
                EXPECT_LT(c.y1 + c.y2, bandTop);                  // bottom above the band
                EXPECT_NEAR(c.x1 + c.x2, 11 + 150.548, kEps);   // right edge on the supplier lines'
                ++seals;
                bandTop = -1;
            }
        }
        EXPECT_EQ(seals, 4);
    }
}

// ---- Colours ----------------------------------------------------------------------------------

TEST_F(SlipPrintTest, EcoPrintHasNoVisibleBandAndUsesTheEcoLineColour)
{
    // ruled is the ruled-line colour and eco the ECO line colour. band, line and heading are what
    // the print must use for the heading band, the ruled lines and framed texts, and the heading
    // texts.
    struct Case {
        ColorValue ruled, eco;
        ColorValue band, line, heading;
    } const cases[] = {
        {0x0000FF, 0x606060, 0x0000FF, 0x0000FF, kWhite},  // red: white headings on a red band
        {kWhite, 0x0000FF, kWhite, 0x0000FF, 0x0000FF},   // ECO print in red
    };
    // Text1 slot 5 fills a line of the supplier block, which is framed text and so follows the
    // line colour.
    slip.setText(SlipField::Text1, 5, QStringLiteral("コバル商事"));
    for (const Case& c : cases) {
        // When the ruled colour is white, the band stays white, and lines, headings and framed
        // texts take the ECO colour. With any other ruled colour the ECO colour is not used, and
        // headings print white on the band.
        settings.setRuledLineColour(c.ruled);
        settings.setEcoLineColour(c.eco);
        print();
        EXPECT_EQ(calls(Op::Fill).value(0).colour, c.band);
        for (const RecordedCall& r : calls(Op::Line) + calls(Op::Rect))
            EXPECT_EQ(r.colour, c.line);
        EXPECT_EQ(onlyText(QStringLiteral("品　　　　名")).colour, c.heading);
        EXPECT_EQ(onlyText(QStringLiteral("伝票No")).colour, c.line);
        EXPECT_EQ(onlyText(QStringLiteral("コバル商事")).colour, c.line);
    }
}

// ---- Texts --------------------------------------------------------------------------------------

struct TextCase {
    const char16_t* text;
    // Top-left corner of the text in paper millimetres, including the origin (11, 14).
    double x, y;
    const char16_t* face;
    double pt;
    bool bold;
    // Data texts print in colour 0; captions and framed texts use the ruled colour.
    ColorValue colour;
};

TEST_F(SlipPrintTest, HeaderBlocksAndHeadingsStandAtTheirFieldsInTheirFonts)
{
    // The slip type chosen in ComboDenpyou becomes the 14.25 pt title of set 0.
    slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    slip.setText(SlipField::TextUserNo, QStringLiteral("00000012"));
    const char16_t* text1[11] = {u"123-4567", u"東京都千代田区", u"丸の内ビル", u"山田", u"担当 佐藤",
                                 u"〒100-0001",  u"千代田1-1",     u"千代田ビル", u"コバル商事", u"TEL 03",
                                 u"FAX 03"};
    for (int i = 0; i < 11; ++i)
        slip.setText(SlipField::Text1, i, QString::fromUtf16(text1[i]));
    print();

    // The header row lies at 14 + 2.117. The customer name gets the default honorific 様 after a
    // space and prints at 11.25 pt. Each heading stands 2 mm below the band top and 1 mm right of
    // its column rule.
    const TextCase cases[] = {
        {u"伝票No", 23.7, 16.117, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"00000012", 34.283, 16.117, u"ＭＳ 明朝", 9, false, 0},
        {u"納品書", 86.033, 16.117, u"ＭＳ ゴシック", 14.25, false, kNavy},
        {u"2024/01/15", 155.883, 16.117, u"ＭＳ 明朝", 9, false, 0},
        {u"〒", 23.7, 24.583, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"123-4567", 27.933, 24.583, u"ＭＳ Ｐ明朝", 9, false, 0},
        {u"東京都千代田区", 23.7, 28.817, u"ＭＳ Ｐ明朝", 9, false, 0},
        {u"丸の内ビル", 23.7, 33.05, u"ＭＳ Ｐ明朝", 9, false, 0},
        {u"山田 様", 23.7, 37.283, u"ＭＳ Ｐ明朝", 11.25, false, 0},
        {u"担当 佐藤", 23.7, 43.369, u"ＭＳ Ｐ明朝", 9, false, 0},
        {u"〒100-0001", 110.483, 24.583, u"ＭＳ Ｐゴシック", 9, false, kNavy},
        {u"千代田1-1", 110.483, 28.817, u"ＭＳ Ｐゴシック", 9, false, kNavy},
        {u"千代田ビル", 110.483, 33.05, u"ＭＳ Ｐゴシック", 9, false, kNavy},
        {u"コバル商事", 110.483, 37.283, u"ＭＳ Ｐゴシック", 11.25, false, kNavy},
        {u"TEL 03", 110.483, 42.575, u"ＭＳ Ｐゴシック", 9, false, kNavy},
        {u"FAX 03", 110.483, 46.808, u"ＭＳ Ｐゴシック", 9, false, kNavy},
        {u"品　　　　名", 25.817, 52.894, u"ＭＳ ゴシック", 11, true, kWhite},
        {u"数　量", 95.558, 52.894, u"ＭＳ ゴシック", 11, true, kWhite},
        {u"単　価", 114.608, 52.894, u"ＭＳ ゴシック", 11, true, kWhite},
        {u"金　　額", 135.775, 52.894, u"ＭＳ ゴシック", 11, true, kWhite},
        {u"備　　考", 161.175, 52.894, u"ＭＳ ゴシック", 11, true, kWhite},
        // Totals captions of a 7-line layout (their tops + 5).
        {u"※軽減税率適用商品", 23.7, 101.551, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"本　 体", 77.675, 101.551, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"消費税額", 103.075, 101.551, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"税　 込", 124.242, 101.551, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"10%対象", 56.508, 105.784, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"8%対象※", 56.508, 111.076, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"合　 計", 56.508, 116.367, u"ＭＳ ゴシック", 9, false, kNavy},
        {u"内税表示です", 23.7, 116.367, u"ＭＳ ゴシック", 9, false, kNavy},
    };
    for (const TextCase& tc : cases) {
        const QString text = QString::fromUtf16(tc.text);
        SCOPED_TRACE(text.toStdString());
        const RecordedCall c = onlyText(text);
        EXPECT_NEAR(c.x1, tc.x, kEps);
        EXPECT_NEAR(c.y1, tc.y, kEps);
        EXPECT_EQ(c.font.face, QString::fromUtf16(tc.face));
        EXPECT_DOUBLE_EQ(c.font.points, tc.pt);
        EXPECT_EQ(c.font.bold, tc.bold);
        EXPECT_EQ(c.colour, tc.colour);
    }
}

TEST_F(SlipPrintTest, PostalMarkAndNameLineOnlyWithTheirFields)
{
    // With no customer fields set, nothing prints in the customer block (y between 20 and 45, x
    // below 100): neither the postal mark nor a lone honorific.
    print();
    // Nothing at all in the customer block: no mark, no code, no honorific alone.
    for (const RecordedCall& c : calls(Op::Text))
        EXPECT_FALSE(c.y1 > 20 && c.y1 < 45 && c.x1 < 100) << c.text.toStdString();

    slip.setText(SlipField::Text1, 0, QStringLiteral("123-4567"));
    slip.setText(SlipField::Text1, 3, QStringLiteral("山田"));
    // The honorific chosen in ComboKeisyou replaces 様 after the name.
    slip.setText(SlipField::ComboKeisyou, QStringLiteral("御中"));
    print();
    EXPECT_EQ(textCalls(QStringLiteral("〒")).size(), 1);
    EXPECT_EQ(textCalls(QStringLiteral("山田 御中")).size(), 1);
}

TEST_F(SlipPrintTest, DetailLinesAreFormattedRightAlignedAndPlaced)
{
    slip.setLayout(SlipDocument::FullSheet28);
    slip.setText(SlipField::TextHinmei, 9, QStringLiteral("みかん"));
    slip.setText(SlipField::TextSuu, 9, QStringLiteral("12.50"));
    slip.setText(SlipField::TextTanka, 9, QStringLiteral("1000"));
    slip.setText(SlipField::TextBikou, 9, QStringLiteral("冷蔵"));
    slip.setReducedRate(9, true);
    slip.setText(SlipField::TextSuu, 10, QStringLiteral("12"));
    print();
    const double y = 14 + 44.45 + 5.2917 * 9 + 1;
    // The quantity is padded to 10 characters, the unit price to 11 and the amount to 14. The
    // amount comes from quantity × unit price (12.5 × 1000). The ※ of a marked line stands left of
    // the quantity rule, at 90.267.
    const TextCase cases[] = {
        {u"みかん", 25.7, y, u"ＭＳ 明朝", 9, false, 0},
        {u"※", 90.267, y, u"ＭＳ 明朝", 9, false, 0},
        {u"      12.5", 95.558, y, u"ＭＳ 明朝", 9, false, 0},
        {u"      1,000", 114.608, y, u"ＭＳ 明朝", 9, false, 0},
        {u"        12,500", 135.775, y, u"ＭＳ 明朝", 9, false, 0},  // 12.5 × 1000
        {u"冷蔵", 161.175, y, u"ＭＳ 明朝", 9, false, 0},
        {u"        12", 95.558, y + 5.2917, u"ＭＳ 明朝", 9, false, 0},
    };
    for (const TextCase& tc : cases) {
        const QString text = QString::fromUtf16(tc.text);
        SCOPED_TRACE(text.toStdString());
        const RecordedCall c = onlyText(text);
        EXPECT_NEAR(c.x1, tc.x, kEps);
        EXPECT_NEAR(c.y1, tc.y, 1e-6);
        EXPECT_EQ(c.font.face, QString::fromUtf16(tc.face));
    }
    // An empty line prints nothing at all; a line without a mark prints no "※".
    EXPECT_EQ(textCalls(QStringLiteral("※")).size(), 1);
    for (const RecordedCall& c : calls(Op::Text))
        EXPECT_FALSE(c.text.trimmed().isEmpty());
}

// Numbers lose trailing zeros (12.50 → 12.5), round to two decimals (0.125 → 0.13), gain thousands
// separators and are padded on the left to the width. An empty field stays empty and is not
// padded. Text that is not a number is only padded. A result longer than the width keeps its
// rightmost characters: 123,456,789,012 keeps 56,789,012.
TEST(SlipPrintTexts, NumberAndAmountTexts)
{
    struct Case {
        QString field;
        int width;
        QString expected;
    } const lineCases[] = {
        {QStringLiteral("12.50"), 10, QStringLiteral("      12.5")},
        {QStringLiteral("1000"), 10, QStringLiteral("     1,000")},
        {QStringLiteral("12"), 10, QStringLiteral("        12")},
        {QStringLiteral("0.125"), 10, QStringLiteral("      0.13")},
        {QString(), 10, QString()},
        {QStringLiteral("12kg"), 6, QStringLiteral("  12kg")},          // not a number: unchanged
        {QStringLiteral("123456789012"), 10, QStringLiteral("56,789,012")},  // the leftmost characters go
    };
    for (const Case& c : lineCases)
        EXPECT_EQ(slipLineNumberText(c.field, c.width), c.expected) << c.field.toStdString();

    EXPECT_EQ(slipAmountText(QStringLiteral("1234567"), 11), QStringLiteral("  1,234,567"));
    // The prefix plus the amount is padded to the width, then "-" is appended, so the result has
    // width + 1 characters. An empty prefix formats the same as the backslash.
    EXPECT_EQ(slipTaxIncludedText(QStringLiteral("500"), QString(), 10), QStringLiteral("      \\500-"));
    EXPECT_EQ(slipTaxIncludedText(QStringLiteral("500"), QStringLiteral("\\"), 10), QStringLiteral("      \\500-"));
    EXPECT_EQ(slipTaxIncludedText(QStringLiteral("1500"), QStringLiteral("￥"), 14),
              QStringLiteral("        ￥1,500-"));
}

TEST_F(SlipPrintTest, TotalsGrowWhenAllThreeTaxIncludedAmountsAreShort)
{
    // The per-case values are the font size, vertical shift and field widths the totals must use.
    // When all three tax-included amounts are short, they grow to 9 × 1.4 = 12.6 pt, move up 0.8
    // mm and narrow to 10 and 8 characters. With a total of 8 characters they keep 9 pt and widths
    // 14 and 11.
    struct Case {
        const char* unitPrice;
        double pt;
        double e;
        int w14, w11;
    } const cases[] = {
        {"1000", 9 * 1.4, -0.8, 10, 8},
        {"10000000", 9, 0, 14, 11},  // the total 10,000,500 has 8 characters
    };
    // An empty prefix formats like the default (see above), so the printed texts can be rebuilt
    // with slipTaxIncludedText(..., QString(), w).
    settings.setAmountPrefix(QString());
    // The totals row tops on the slip page. Each amount's top is 14 + row top + 6.5 + shift; in
    // the first case row 0 gives 105.426.
    const double rowTops[3] = {85.726, 91.017, 96.309};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitPrice);
        slip.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
        slip.setText(SlipField::TextTanka, 0, QString::fromLatin1(c.unitPrice));
        slip.setText(SlipField::TextSuu, 1, QStringLiteral("1"));
        slip.setText(SlipField::TextTanka, 1, QStringLiteral("500"));
        slip.setReducedRate(1, true);
        print();
        QList<RecordedCall> goukei, zeikin;
        // The 税込 and 消費税額 amounts are picked out by their captions' X, below the caption row
        // (captions at 101.551).
        for (const RecordedCall& t : calls(Op::Text)) {
            if (std::abs(t.x1 - 124.242) < kEps && t.y1 > 102)  // below the caption 税込
                goukei.append(t);
            if (std::abs(t.x1 - 103.075) < kEps && t.y1 > 102)
                zeikin.append(t);
        }
        ASSERT_EQ(goukei.size(), 3);
        ASSERT_EQ(zeikin.size(), 3);
        for (int j = 0; j < 3; ++j) {
            const double y = 14 + rowTops[j] + 6.5 + c.e;
            EXPECT_EQ(goukei[j].text, slipTaxIncludedText(slip.text(SlipField::LabelGoukei, j), QString(), c.w14));
            EXPECT_EQ(goukei[j].text.size(), c.w14 + 1);
            EXPECT_NEAR(goukei[j].y1, y, kEps);
            EXPECT_DOUBLE_EQ(goukei[j].font.points, c.pt);
            EXPECT_EQ(goukei[j].font.face, QStringLiteral("ＭＳ 明朝"));
            EXPECT_EQ(zeikin[j].text, slipAmountText(slip.text(SlipField::LabelZeikin, j), c.w11));
            EXPECT_EQ(zeikin[j].text.size(), c.w11);
            EXPECT_NEAR(zeikin[j].y1, y, kEps);
        }
    }
    // With the default prefix: blanks, "\", the amount, "-".
    slip.setText(SlipField::TextTanka, 0, QStringLiteral("500"));
    slip.setText(SlipField::TextTanka, 1, QString());
    print();
    EXPECT_EQ(textCalls(QStringLiteral("      \\500-")).size(), 2);  // standard row and total
}

TEST_F(SlipPrintTest, NoTaxColumnsPrintOnlyTheTotalRow)
{
    slip.setText(SlipField::TextSuu, 0, QStringLiteral("2"));
    slip.setText(SlipField::TextTanka, 0, QStringLiteral("250"));
    // 2 × 250 = 500, which is short, so the total row uses the 0.8 mm shift: 14 + 96.309 + 6.5 −
    // 0.8 = 115.909.
    slip.setNotZei(true);
    print();
    const QString total = slipTaxIncludedText(slip.text(SlipField::LabelGoukei, 2), settings.amountPrefix(), 10);
    EXPECT_EQ(total, QStringLiteral("      \\500-"));
    EXPECT_NEAR(onlyText(total).y1, 14 + 96.309 + 6.5 - 0.8, kEps);
    for (const char16_t* gone : {u"10%対象", u"8%対象※", u"内税表示です", u"外税表示です", u"本　 体", u"消費税額"})
        EXPECT_TRUE(textCalls(QString::fromUtf16(gone)).isEmpty()) << QString::fromUtf16(gone).toStdString();
    EXPECT_EQ(textCalls(QStringLiteral("合　 計")).size(), 1);
}

TEST_F(SlipPrintTest, TaxNoteFollowsTheTaxModeAndStaysOnTheHiddenLabel)
{
    // In outer-tax mode the note both prints and is written onto the hidden label LabelQ slot 13.
    slip.setTaxMode(SlipDocument::OuterTax);
    print();
    EXPECT_EQ(textCalls(QStringLiteral("外税表示です")).size(), 1);
    EXPECT_EQ(slip.text(SlipField::LabelQ, 13), QStringLiteral("外税表示です"));

    // Clearing caption 0 removes the note from the paper and from the label alike.
    settings.setOptionZCaption(0, QString());
    print();
    EXPECT_TRUE(textCalls(QStringLiteral("外税表示です")).isEmpty());
    EXPECT_EQ(slip.text(SlipField::LabelQ, 13), QString());
}

TEST_F(SlipPrintTest, CopyTitles)
{
    slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    setCopies(3);
    print();
    // Titles are the only texts at 14.25 pt, so their size picks them out in set order.
    QStringList titles;
    for (const RecordedCall& c : calls(Op::Text))
        if (c.font.points == 14.25)
            titles << c.text;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("納品書"), QStringLiteral("納品書（控）"), QStringLiteral("納品書（控2）"),
                                   QStringLiteral("納品書（控3）")}));
    // TextHikae slot k replaces the whole title of set k + 1; the other sets keep their defaults.
    settings.setTextHikae(1, QStringLiteral("受領書"));
    EXPECT_EQ(slipSetTitle(slip, settings, 2), QStringLiteral("受領書"));
    EXPECT_EQ(slipSetTitle(slip, settings, 1), QStringLiteral("納品書（控）"));
}

TEST_F(SlipPrintTest, LongTextsShrinkToTheirLimitAndStayCentredInTheLine)
{
    // 20 characters are 80 mm wide at 9 pt: 品名 shrinks to 61 mm, 備考 to 27 mm.
    const QString longText = QString(20, QChar(0x3042));
    slip.setText(SlipField::TextHinmei, 2, longText);
    slip.setText(SlipField::TextBikou, 2, longText);
    slip.setText(SlipField::TextHinmei, 3, QString(15, QChar(0x3042)));  // 60 mm: fits
    print();
    const QList<RecordedCall> shrunk = textCalls(longText);
    ASSERT_EQ(shrunk.size(), 2);
    const double top = 14 + 44.45 + 5.2917 * 2;
    const double h = 3.6;
    // The font shrinks in proportion to the overflow: 9 × 61/80 = 6.8625 pt for 品名. Its height
    // falls to 3.6 × 61/80 = 2.745 mm, and the text is centred in 3 mm below top + 1. 備考 shrinks
    // to 9 × 27/80 = 3.0375 pt and is centred below top + 2.
    EXPECT_DOUBLE_EQ(shrunk[0].font.points, 9.0 * 61 / 80);
    EXPECT_NEAR(shrunk[0].y1, top + 1 + (3 - h * 61 / 80) / 2, kEps);
    EXPECT_DOUBLE_EQ(shrunk[1].font.points, 9.0 * 27 / 80);
    EXPECT_NEAR(shrunk[1].y1, top + 2 + (3 - h * 27 / 80) / 2, kEps);
    // A 60 mm text within the 61 mm limit keeps 9 pt and its usual top + 1.
    const RecordedCall fits = onlyText(QString(15, QChar(0x3042)));
    EXPECT_DOUBLE_EQ(fits.font.points, 9.0);
    EXPECT_NEAR(fits.y1, 14 + 44.45 + 5.2917 * 3 + 1, kEps);
}

TEST_F(SlipPrintTest, MessageLinesStartAtTheOriginAndALongMessageShrinks)
{
    struct Case {
        int layout;
        int lines;
        double pt;
        // Lines are 0.4 × pt apart, which is the fixed-measure height. Five lines at 9 pt need 18
        // mm against a 2.5 × 4.763 = 11.908 mm limit, so the font becomes 9 × 11.908 / 18 ≈ 5.954
        // pt. The third sheet puts its first line at 2/3 × 115.951 + 1.5 ≈ 78.801.
        double firstY;
    } const cases[] = {
        // Two lines: 7.2 mm high, normal size; 28-line layout top 220.134.
        {SlipDocument::FullSheet28, 2, 9, 14 + 220.134 + 3},
        // Five lines: 18 mm > 2.5 × 4.763 mm.
        {SlipDocument::HalfSheet7, 5, 9 * 2.5 * 4.763 / 18, 14 + 107.951 + 3},
        // Third sheet: (2/3)(y0 + top + 3) + 1.5 with y0 = 14 - 9, the font at two thirds.
        {SlipDocument::ThirdSheet7, 1, 6, 2.0 / 3.0 * (5 + 107.951 + 3) + 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        slip.setLayout(c.layout);
        QStringList lines;
        for (int k = 0; k < c.lines; ++k)
            lines << QStringLiteral("行") + QString::number(k + 1);
        // The message is split into print lines at CRLF.
        slip.setText(SlipField::TextMss, lines.join(QStringLiteral("\r\n")));
        print();
        for (int k = 0; k < c.lines; ++k) {
            const RecordedCall m = onlyText(lines[k]);
            EXPECT_NEAR(m.x1, 11, kEps);
            EXPECT_NEAR(m.y1, c.firstY + k * 0.4 * c.pt, kEps);
            EXPECT_NEAR(m.font.points, c.pt, kEps);
            EXPECT_EQ(m.font.face, QStringLiteral("ＭＳ Ｐ明朝"));
            EXPECT_EQ(m.colour, kNavy);
        }
    }
}

TEST_F(SlipPrintTest, TransitionalMeasureLine)
{
    slip.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
    slip.setText(SlipField::TextTanka, 0, QStringLiteral("11000"));
    print();
    // Without the transitional switch, the caption is absent even with an amount on the slip.
    EXPECT_TRUE(textCalls(QStringLiteral("免税事業者 経過措置(80%)による額")).isEmpty());

    slip.setMenzeiKeika(true);
    for (int layout : {0, 2}) {
        slip.setLayout(layout);
        slip.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
        slip.setText(SlipField::TextTanka, 0, QStringLiteral("11000"));
        print();
        const RecordedCall caption = onlyText(QStringLiteral("免税事業者 経過措置(80%)による額"));
        const RecordedCall amount = onlyText(slipAmountText(slip.text(SlipField::LabelMenzeiKeika, 2), 8));
        // Half-sheet caption top = 14 + 102.818 + 4.3 = 121.118, and amount top = 14 + 102.818 +
        // 3.7 = 120.518. The third sheet scales from y0 = 5 and adds 0.5.
        const double top = 102.818;
        // The third sheet draws at two thirds of the size; the amount keeps its right end.
        const double a = layout == 0 ? 1.0 : 2.0 / 3.0;
        if (layout == 0) {
            EXPECT_NEAR(caption.y1, 14 + top + 4.3, kEps);
            EXPECT_NEAR(amount.y1, 14 + top + 4.5 - 0.8, kEps);
        } else {
            EXPECT_NEAR(caption.y1, 2.0 / 3.0 * (5 + top + 4.3) + 0.5, kEps);
            EXPECT_NEAR(amount.y1, 2.0 / 3.0 * (5 + top + 4.5 - 0.8) + 0.5, kEps);
        }
        EXPECT_NEAR(caption.x1, 11 + 16.933 - 3.5, kEps);
        EXPECT_EQ(caption.font.face, QStringLiteral("ＭＳ 明朝"));
        EXPECT_DOUBLE_EQ(caption.font.points, 9 * a);
        const PrintFont fullSize{QStringLiteral("ＭＳ 明朝"), 9 * 1.4, false};
        // The amount's right end is where a 12.6 pt text would end if it started at 11 + 92.075.
        // On the third sheet the smaller text starts further right so that its end is kept.
        EXPECT_NEAR(amount.x1 + fixedMeasure(amount.font, amount.text).width.value(),
                    11 + 92.075 + fixedMeasure(fullSize, amount.text).width.value(), kEps);
        EXPECT_DOUBLE_EQ(amount.font.points, 9 * 1.4 * a);
        EXPECT_EQ(amount.colour, 0);
    }
}

TEST_F(SlipPrintTest, RowNumbersOnlyWhenTicked)
{
    print();
    // Without the row-number tick, no number prints, including the 7 of the last line.
    EXPECT_TRUE(textCalls(QStringLiteral("7")).isEmpty());
    settings.setCheckGNo(true);
    slip.setLayout(SlipDocument::ThirdSheet7);
    print();
    for (int r = 0; r < 7; ++r) {
        const RecordedCall c = onlyText(QString::number(r + 1));
        // Numbers stand at 11 + 8.467 and, on the third sheet, at two thirds of each line's top
        // from y0 = 5.
        EXPECT_NEAR(c.x1, 11 + 8.467, kEps);
        EXPECT_NEAR(c.y1, 2.0 / 3.0 * (5 + 44.45 + 5.2917 * r), kEps);
        EXPECT_EQ(c.colour, kNavy);
    }
    // The third sheet has seven lines, so no 8 appears.
    EXPECT_TRUE(textCalls(QStringLiteral("8")).isEmpty());
}

TEST_F(SlipPrintTest, FontMarkerSwitchesTheFacesButNotTheSizes)
{
    SlipPrintFonts fonts;
    fonts.text1[5].face = QStringLiteral("ＭＳ ＵＩ ゴシック");
    // After applyFontMarker, the customer name prints in the face set on text1[5] but keeps its
    // 11.25 pt. The line text changes face too, from its default ＭＳ 明朝 to ＭＳ ゴシック, and keeps 9 pt.
    fonts.applyFontMarker();
    options.fonts = fonts;
    slip.setText(SlipField::Text1, 3, QStringLiteral("山田"));
    slip.setText(SlipField::TextHinmei, 0, QStringLiteral("りんご"));
    print();
    EXPECT_EQ(onlyText(QStringLiteral("山田 様")).font, (PrintFont{QStringLiteral("ＭＳ ＵＩ ゴシック"), 11.25, false}));
    EXPECT_EQ(onlyText(QStringLiteral("りんご")).font, (PrintFont{QStringLiteral("ＭＳ ゴシック"), 9, false}));
}

// ---- The third-sheet layout on real font metrics -------------------------------------------------

// A slip with every text the 7-line layouts print: long names, reduced-rate marks, every
// totals row, the transitional line, a supplier block with TEL, a message, row numbers.
void fillFullSevenLineSlip(SlipDocument& slip, SlipSettings& settings)
{
    slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    slip.setText(SlipField::TextUserNo, QStringLiteral("00000123"));
    const char16_t* text1[11] = {u"123-4567", u"東京都千代田区丸の内一丁目二番三号", u"丸の内センタービル１２階",
                                 u"株式会社やまだ商店", u"TEL 03-1234-5678", u"〒100-0001 東京都千代田区",
                                 u"千代田一丁目一番一号", u"千代田ビル３階", u"コバル商事株式会社",
                                 u"TEL 03-9876-5432", u"FAX 03-9876-5433"};
    for (int i = 0; i < 11; ++i)
        slip.setText(SlipField::Text1, i, QString::fromUtf16(text1[i]));
    for (int r = 0; r < 7; ++r) {
        slip.setText(SlipField::TextHinmei, r,
                     QStringLiteral("業務用特選国産有機栽培りんご詰め合わせ贈答用木箱入り%1号").arg(r + 1));
        slip.setText(SlipField::TextSuu, r, QStringLiteral("1234.5"));
        slip.setText(SlipField::TextTanka, r, QStringLiteral("98765.43"));
        slip.setText(SlipField::TextBikou, r, QStringLiteral("冷蔵便にて発送"));
        // Odd lines are marked, so both the 10 % and the 8 % rows carry amounts.
        slip.setReducedRate(r, r % 2 == 1);
    }
    slip.setMenzeiKeika(true);
    slip.setText(SlipField::TextMss, QStringLiteral("いつもありがとうございます。\r\nお支払いは月末締め翌月末払いでお願いします。"));
    settings.setCheckGNo(true);
}

// The box a text call covers on the paper: its advance in the installed fonts, and the
// height of the em square, which holds the glyphs of the Japanese faces.
QRectF textBox(const RecordedCall& c)
{
    // Width comes from the installed fonts, and the height is the size in points converted to mm:
    // 9 pt gives 3.175 mm.
    const MmSize e = measureWithInstalledFonts(c.font, c.text);
    return {c.x1, c.y1, e.width.value(), c.font.points * 25.4 / 72};
}

// Every ruled line of the calls, outlines split into their four sides.
QList<QLineF> rules(const QList<RecordedCall>& calls)
{
    QList<QLineF> out;
    for (const RecordedCall& c : calls) {
        if (c.op == Op::Line)
            out.append(QLineF(c.x1, c.y1, c.x2, c.y2));
        // Rectangles become their four sides, so text touching a box outline is checked too.
        if (c.op == Op::Rect) {
            out.append(QLineF(c.x1, c.y1, c.x2, c.y1));
            out.append(QLineF(c.x1, c.y2, c.x2, c.y2));
            out.append(QLineF(c.x1, c.y1, c.x1, c.y2));
            out.append(QLineF(c.x2, c.y1, c.x2, c.y2));
        }
    }
    return out;
}

// Whether a horizontal or vertical rule runs through the inside of a box.
bool crosses(const QLineF& rule, const QRectF& box)
{
    // A rule within 1 µm of a box edge only touches the box and does not count as crossing it.
    constexpr double kTouch = 1e-3;
    // A horizontal rule crosses when its Y lies strictly inside the box and its X range overlaps
    // the box's; a vertical rule is checked the other way round.
    if (rule.y1() == rule.y2()) {
        const double lo = std::min(rule.x1(), rule.x2()), hi = std::max(rule.x1(), rule.x2());
        return rule.y1() > box.top() + kTouch && rule.y1() < box.bottom() - kTouch && hi > box.left()
            && lo < box.right();
    }
    const double lo = std::min(rule.y1(), rule.y2()), hi = std::max(rule.y1(), rule.y2());
    return rule.x1() > box.left() + kTouch && rule.x1() < box.right() - kTouch && hi > box.top()
        && lo < box.bottom();
}

TEST(SlipPrintThirdSheet, TextsShrinkWithTheRowsAndCrossNoRuleNorEachOther)
{
    SlipDocument slip;
    SlipSettings settings;
    slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    fillFullSevenLineSlip(slip, settings);

    RecordingPrintSurface half, third;
    slip.setLayout(SlipDocument::HalfSheet7);
    // Default options and the settings' own copy boxes; both layouts print the same slip, so their
    // text calls correspond.
    PrintSlip(half, slip, settings);
    slip.setLayout(SlipDocument::ThirdSheet7);
    PrintSlip(third, slip, settings);

    QList<RecordedCall> halfTexts, thirdTexts;
    for (const RecordedCall& c : half.calls())
        if (c.op == Op::Text)
            halfTexts.append(c);
    for (const RecordedCall& c : third.calls())
        if (c.op == Op::Text)
            thirdTexts.append(c);
    // Equal counts in the same order let the half-sheet and third-sheet texts be paired by index;
    // more than 60 texts shows the slip really is full.
    ASSERT_EQ(thirdTexts.size(), halfTexts.size());
    ASSERT_GT(thirdTexts.size(), 60);

    // Every text at two thirds of its half-sheet size, except the names and remarks that
    // the half sheet had to shrink and that fit their column at the smaller size.
    const double a = 2.0 / 3.0;
    for (int i = 0; i < thirdTexts.size(); ++i) {
        const RecordedCall& h = halfTexts[i];
        const RecordedCall& t = thirdTexts[i];
        SCOPED_TRACE(t.text.toStdString());
        ASSERT_EQ(t.text, h.text);
        EXPECT_EQ(t.font.face, h.font.face);
        // Half-sheet names already shrank to their column; on the third sheet they must not exceed
        // 9 × 2/3 = 6 pt.
        if (h.text.startsWith(QStringLiteral("業務用")))
            EXPECT_LE(t.font.points, 9 * a + kEps);
        else
            EXPECT_NEAR(t.font.points, h.font.points * a, kEps);
    }

    // Amounts right-aligned in their fields end where they end on the half sheet.
    for (const QString& amount : {slipLineNumberText(QStringLiteral("98765.43"), 11),
                                  slipLineNumberText(slip.text(SlipField::TextKingaku, 0), 14)}) {
        SCOPED_TRACE(amount.toStdString());
        QRectF h, t;
        for (const RecordedCall& c : halfTexts)
            if (c.text == amount)
                h = textBox(c);
        for (const RecordedCall& c : thirdTexts)
            if (c.text == amount)
                t = textBox(c);
        ASSERT_FALSE(t.isNull());
        EXPECT_NEAR(t.right(), h.right(), 0.05);
    }

    // No text crosses a rule of the frames, and no two texts overlap.
    const QList<QLineF> ruled = rules(third.calls());
    for (int i = 0; i < thirdTexts.size(); ++i) {
        const QRectF box = textBox(thirdTexts[i]);
        SCOPED_TRACE(thirdTexts[i].text.toStdString());
        for (const QLineF& r : ruled)
            EXPECT_FALSE(crosses(r, box)) << "rule " << r.x1() << "," << r.y1() << " - " << r.x2() << "," << r.y2()
                                          << " box " << box.left() << "," << box.top() << " - " << box.right()
                                          << "," << box.bottom();
        for (int j = i + 1; j < thirdTexts.size(); ++j) {
            // Texts on different pages cannot overlap, so only those on the same page are
            // compared.
            if (thirdTexts[j].page != thirdTexts[i].page)
                continue;
            // Shrinking the other box by 1 µm lets boxes that only touch pass.
            const QRectF other = textBox(thirdTexts[j]).adjusted(1e-3, 1e-3, -1e-3, -1e-3);
            EXPECT_FALSE(box.intersects(other)) << "overlaps " << thirdTexts[j].text.toStdString();
        }
    }
}

TEST_F(SlipPrintTest, RecordingJsonHasTheShapeOfTheCommandLineTool)
{
    slip.setText(SlipField::TextUserNo, QStringLiteral("00000012"));
    print();
    // There is one JSON object per recorded call, in the same order.
    const QJsonArray json = surface.toJson();
    ASSERT_EQ(json.size(), surface.calls().size());
    QJsonObject number, fill, line;
    for (const QJsonValue& v : json) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("text")).toString() == QStringLiteral("00000012"))
            number = o;
        if (o.value(QStringLiteral("op")).toString() == QStringLiteral("fill"))
            fill = o;
        // Only the first line is kept: the first row rule at the band bottom, 57.95.
        if (line.isEmpty() && o.value(QStringLiteral("op")).toString() == QStringLiteral("line"))
            line = o;
    }
    // A text object carries its top-left corner as x/y, with the font face, size, bold flag and
    // colour.
    EXPECT_EQ(number, (QJsonObject{{"op", "text"}, {"x", 34.283}, {"y", 16.117}, {"text", "00000012"},
                                   {"font", QStringLiteral("ＭＳ 明朝")}, {"pt", 9}, {"bold", false}, {"color", 0}}));
    EXPECT_EQ(fill, (QJsonObject{{"op", "fill"}, {"x1", 24.817}, {"y1", 50.894}, {"x2", 184.517}, {"y2", 57.95},
                                 {"color", kNavy}}));
    EXPECT_EQ(line.value(QStringLiteral("y1")).toDouble(), 57.95);
    EXPECT_EQ(line.value(QStringLiteral("width")).toDouble(), 0.0423);
    // Qt's QJsonObject keeps its keys sorted, so keys() lists them alphabetically; a line also
    // records its width of 0.0423.
    EXPECT_EQ(line.keys(), (QStringList{"color", "op", "width", "x1", "x2", "y1", "y2"}));
}

} // namespace
