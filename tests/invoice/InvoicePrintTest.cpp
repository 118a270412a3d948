// The invoice print on the recording surface: the detail pages and their ends, the copy set,
// the size of the totals, the postal mark and the number formats of the rows.
#include "invoice/InvoiceForm.h"
#include "invoice/InvoicePrint.h"
#include "common/Numeric.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

using Op = RecordedCall::Op;
// Tolerance in millimetres for compared coordinates.
constexpr double kEps = 1e-6;
// The origin with no adjustment.
constexpr double kDx = -4.234;
// Origin offsets in mm with no adjustment; the test of frames adds options.horizontal to the x
// offset and options.vertical to the y offset.
constexpr double kDy = -2.117;
constexpr double kX0 = kDx + 27.52;  // left of the detail columns

const QString kNext = QStringLiteral("　次　　頁　へ");
const QString kEnd = QStringLiteral("　以　　上");

// Text extent independent of installed fonts: each character is 4/9 mm per point wide and 0.4 mm
// per point high. At 9 points that is 4 mm by 3.6 mm.
MmSize fixedMeasure(const PrintFont& font, const QString& line)
{
    return {Mm(line.size() * 4.0 * font.points / 9.0), Mm(0.4 * font.points)};
}

class InvoicePrintTest : public ::testing::Test {
protected:
    // Only the heading row is set; tests append detail rows.
    void SetUp() override
    {
        form.month = QStringLiteral("3月");
        form.text1[0] = QStringLiteral("123-4567");
        form.text1[3] = QStringLiteral("山田商店");
        form.rows = {DetailRow{QStringLiteral("日付"), QStringLiteral("伝票No"), QStringLiteral("品名"), QString(),
                               QStringLiteral("数量"), QStringLiteral("単価"), QStringLiteral("金額"), QString()}};
    }

    void addRows(int n)
    {
        // Slip numbers are zero-padded to 8 digits, so for fewer than 100 rows every detail number
        // starts with "000000" and no other text does.
        for (int i = 0; i < n; ++i)
            form.rows.append(DetailRow{QStringLiteral("2024/03/01"), QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')),
                                       QStringLiteral("りんご"), QString(), QStringLiteral("1"), QStringLiteral("100"),
                                       QStringLiteral("100"), QString()});
    }

    const QList<RecordedCall>& print()
    {
        // Cleared first, so the calls come from one PrintInvoice run only.
        surface.clear();
        PrintInvoice(surface, form, options);
        return surface.calls();
    }

    QList<RecordedCall> texts(const QString& text) const
    {
        QList<RecordedCall> out;
        for (const RecordedCall& c : surface.calls())
            if (c.op == Op::Text && c.text == text)
                out.append(c);
        return out;
    }

    QList<RecordedCall> textsStartingWith(const QString& start) const
    {
        QList<RecordedCall> out;
        for (const RecordedCall& c : surface.calls())
            if (c.op == Op::Text && c.text.startsWith(start))
                out.append(c);
        return out;
    }

    InvoiceForm form;
    InvoicePrintOptions options;  // no adjustment, one set
    RecordingPrintSurface surface{fixedMeasure};
};

// Rows start at kDy + 105 and lie 4 mm apart, with 39 to a page. The end mark takes the slot after
// the last row, 105 + 4 × rows: 1 row gives 109 and 39 rows give 261. Row 40 opens a page, and
// each full page before the last ends with the next-page mark at kDy + 261.
TEST_F(InvoicePrintTest, ThirtyNineRowsAPageThenTheNextPageAndTheEnd)
{
    const struct {
        int rows;
        int pages;
        int nextMarks;
        double endTop;
    } cases[] = {
        {1, 1, 0, kDy + 109},
        {39, 1, 0, kDy + 261},
        {40, 2, 1, kDy + 109},
        {78, 2, 1, kDy + 261},
        {79, 3, 2, kDy + 109},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        // The fixture is reused across cases, so the form is reset to its heading row before
        // adding this case's rows.
        SetUp();
        addRows(c.rows);
        print();
        EXPECT_EQ(surface.pageCount(), c.pages);
        const QList<RecordedCall> next = texts(kNext);
        ASSERT_EQ(next.size(), c.nextMarks);
        for (int p = 0; p < next.size(); ++p) {
            EXPECT_EQ(next[p].page, p);
            EXPECT_NEAR(next[p].x1, kX0 + 40, kEps);
            EXPECT_NEAR(next[p].y1, kDy + 261, kEps);
        }
        const QList<RecordedCall> end = texts(kEnd);
        ASSERT_EQ(end.size(), 1);
        EXPECT_EQ(end[0].page, c.pages - 1);
        EXPECT_NEAR(end[0].x1, kX0 + 40, kEps);
        EXPECT_NEAR(end[0].y1, c.endTop, kEps);

        // Every row at its place on its page; the last row just above 以上.
        const QList<RecordedCall> numbers = textsStartingWith(QStringLiteral("000000"));
        ASSERT_EQ(numbers.size(), c.rows);
        EXPECT_NEAR(numbers.first().y1, kDy + 105, kEps);
        // The last row sits one 4 mm step above the end mark, on the last page.
        EXPECT_NEAR(numbers.last().y1, c.endTop - 4, kEps);
        EXPECT_EQ(numbers.last().page, c.pages - 1);
        // Each page has its own header: page number, title, frame.
        EXPECT_EQ(textsStartingWith(QStringLiteral("ご請求書")).size(), c.pages);
        // Page numbers count up, so the last page's number appears exactly once.
        EXPECT_EQ(texts(QStringLiteral("%1 頁").arg(c.pages)).size(), 1);
    }
}

TEST_F(InvoicePrintTest, TheCopySetStartsANewPageWithItsOwnTitleAndPageNumbers)
{
    // With the copy set, 40 rows print two pages for each set, four in all.
    addRows(40);
    options.copy = true;
    print();
    EXPECT_EQ(surface.pageCount(), 4);
    const QList<RecordedCall> titles = textsStartingWith(QStringLiteral("ご請求書"));
    ASSERT_EQ(titles.size(), 4);
    const QString copyTitle = QStringLiteral("ご請求書（控）");
    const struct {
        QString title;
        int page;
    } expected[] = {{QStringLiteral("ご請求書"), 0}, {QStringLiteral("ご請求書"), 1}, {copyTitle, 2}, {copyTitle, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(titles[i].text, expected[i].title);
        EXPECT_EQ(titles[i].page, expected[i].page);
    }
    const QList<RecordedCall> first = texts(QStringLiteral("1 頁"));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].page, 0);
    // Page numbers restart in the copy set, printed at x 180 and y 7 on its first page, so "3 頁"
    // never appears.
    EXPECT_EQ(first[1].page, 2);
    EXPECT_NEAR(first[1].x1, 180, kEps);
    EXPECT_NEAR(first[1].y1, 7, kEps);
    EXPECT_EQ(texts(QStringLiteral("3 頁")).size(), 0);
    // The summary part of the copy stands on the copy's first page.
    EXPECT_EQ(texts(QStringLiteral("山田商店 様")).size(), 4);
    EXPECT_EQ(texts(kEnd).size(), 2);
}

TEST_F(InvoicePrintTest, ShortTotalsPrintLargerInNarrowerFields)
{
    const struct {
        const char* goukei;
        double points;
        QString shoukei;
        double top;
    } cases[] = {
        {"1100", 9 * 1.4, QStringLiteral("     1,000"), kDy + 93.13 + 1.5 - 0.8},
        {"12345678", 9, QStringLiteral("         1,000"), kDy + 93.13 + 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goukei);
        // totals[2][0] is the printed subtotal; the grand total in totals[2][2] decides the size
        // and width.
        form.totals[2][0] = exactValue(QStringLiteral("1000"));
        form.totals[2][2] = exactValue(QString::fromLatin1(c.goukei));
        print();
        const QList<RecordedCall> shoukei = texts(c.shoukei);
        ASSERT_EQ(shoukei.size(), 1);
        EXPECT_NEAR(shoukei[0].font.points, c.points, kEps);
        EXPECT_NEAR(shoukei[0].y1, c.top, kEps);
        EXPECT_NEAR(shoukei[0].x1, kDx + 78.32, kEps);
    }
    // The tax-inclusive total with the prefix, in 10 characters and then "-".
    form.totals[2][2] = exactValue(QStringLiteral("1100"));
    print();
    // Four spaces of padding, the backslash prefix and 1,100 make up the 10 characters.
    EXPECT_EQ(texts(QStringLiteral("    \\1,100-")).size(), 1);
}

TEST_F(InvoicePrintTest, NoPostalMarkWithoutAPostalCode)
{
    // With 40 rows the postal mark prints on both pages. After the code is cleared no mark prints,
    // yet 締分 still prints on both pages.
    addRows(40);
    print();
    EXPECT_EQ(texts(QStringLiteral("〒")).size(), 2);  // the summary page and page 2
    form.text1[0].clear();
    print();
    EXPECT_TRUE(texts(QStringLiteral("〒")).isEmpty());
    EXPECT_EQ(texts(QStringLiteral("締分")).size(), 2);
}

TEST_F(InvoicePrintTest, DetailNumbersDropTrailingZerosAndEmptyCellsPrintNothing)
{
    // A row with no date, number or amount: quantity 2.50, unit price 3 and 12345 in the eighth
    // cell.
    form.rows.append(DetailRow{QString(), QString(), QStringLiteral("みかん"), QString(), QStringLiteral("2.50"),
                               QStringLiteral("3"), QString(), QStringLiteral("12345")});
    print();
    const struct {
        QString text;
        double x;
    } cases[] = {
        {QStringLiteral("     2.5"), kX0 + 85},
        {QStringLiteral("          3"), kX0 + 100},
        {QStringLiteral("      12,345"), kX0 + 140},
    };
    for (const auto& c : cases) {
        const QList<RecordedCall> found = texts(c.text);
        ASSERT_EQ(found.size(), 1) << c.text.toStdString();
        EXPECT_NEAR(found[0].x1, c.x, kEps);
        EXPECT_NEAR(found[0].y1, kDy + 105, kEps);
    }
    for (const RecordedCall& c : surface.calls()) {
        // Nothing prints left of kX0 + 39 on that row's line, so the empty date and number cells
        // print nothing.
        if (c.op == Op::Text && qAbs(c.y1 - (kDy + 105)) < kEps) {
            EXPECT_GT(c.x1, kX0 + 39) << c.text.toStdString();  // no date, number or amount
        }
    }
}

TEST_F(InvoicePrintTest, FramesAndTheMessageStandWhereTheWindowHasThem)
{
    // The adjustment shifts everything: 1 mm down and 2 mm right of the unadjusted origin.
    options.vertical = Mm(1);
    options.horizontal = Mm(2);
    form.message = QStringLiteral("いつもありがとうございます\r\n今後ともよろしく");
    print();
    const double dx = 2 - 4.234, dy = 1 - 2.117;
    const RecordedCall* band = nullptr;
    // The first Fill is the summary band, spanning 26.52 to 188.33 across and 62.29 to 69.35 down.
    for (const RecordedCall& c : surface.calls())
        if (c.op == Op::Fill && !band)
            band = &c;
    ASSERT_TRUE(band);
    EXPECT_NEAR(band->x1, dx + 26.52, kEps);
    EXPECT_NEAR(band->y1, dy + 62.29, kEps);
    EXPECT_NEAR(band->x2, dx + 188.33, kEps);
    EXPECT_NEAR(band->y2, dy + 69.35, kEps);

    const QList<RecordedCall> first = texts(QStringLiteral("いつもありがとうございます"));
    const QList<RecordedCall> second = texts(QStringLiteral("今後ともよろしく"));
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    // The message is split at CRLF. Its first line is at dy + 267 and the second lower, still
    // above the 297 mm page height.
    EXPECT_NEAR(first[0].y1, dy + 267, kEps);
    EXPECT_GT(second[0].y1, first[0].y1);
    EXPECT_GT(first[0].x1, 0.0);
    EXPECT_LT(second[0].y1 + 4, 297.0);

    // The detail frame: a box from dy + 104 to dy + 265 and 39 dotted rules.
    int dots = 0;
    bool frame = false;
    for (const RecordedCall& c : surface.calls()) {
        // One dotted rule for each of the 39 row slots, even when a page holds fewer rows.
        dots += c.op == Op::Dots;
        frame = frame || (c.op == Op::Rect && qAbs(c.y1 - (dy + 104)) < kEps && qAbs(c.y2 - (dy + 265)) < kEps);
    }
    EXPECT_EQ(dots, 39);
    EXPECT_TRUE(frame);
}

// (うち消費税) with the installed fonts, as the PDF prints it: the whole line of the text, as
// wide and as high as the font makes it, stays inside its part of the summary box (below the
// band, above the rule under the amounts, left of the rule before 今回ご請求額), in both sets
// and at every length of the amount; a short amount keeps its place and size.
TEST(InvoiceTaxAmountPrint, StaysInsideTheSummaryBox)
{
    const double dx = -4.234, dy = -2.117;
    const double bandBottom = dy + 69.35, ruleBottom = dy + 76.20, ruleRight = dx + 128.12;
    // Amounts of 1 to 24 digits on the surface's own measuring, so installed fonts decide the
    // extents.
    for (const char* amount : {"0", "1875", "1234567", "1234567890123", "123456789012345678901234"}) {
        SCOPED_TRACE(amount);
        InvoiceForm form;
        form.text1[3] = QStringLiteral("山田商店");
        form.text2[2] = QString::fromLatin1(amount);
        InvoicePrintOptions options;
        options.copy = true;
        RecordingPrintSurface surface;
        PrintInvoice(surface, form, options);

        QList<RecordedCall> boxes, rules, taxes;
        for (const RecordedCall& c : surface.calls()) {
            // Picks the summary box by its bottom at the rule under the amounts, the vertical rule
            // by its x, and the tax amount as parenthesized text that is not its caption.
            if (c.op == Op::Rect && qAbs(c.y2 - ruleBottom) < kEps)
                boxes.append(c);
            if (c.op == Op::Line && qAbs(c.x1 - ruleRight) < kEps && qAbs(c.y2 - ruleBottom) < kEps)
                rules.append(c);
            if (c.op == Op::Text && c.text.startsWith(QLatin1Char('(')) && c.text != form.captions[2])
                taxes.append(c);  // the amount, not its caption
        }
        // With no rows each set is one page, so each of box, rule and amount appears once for each
        // set, and the copy's lies on page 1.
        ASSERT_EQ(boxes.size(), 2);
        ASSERT_EQ(rules.size(), 2);
        ASSERT_EQ(taxes.size(), 2);
        for (int set = 0; set < 2; ++set) {
            SCOPED_TRACE(set);
            // The summary box and the rule before 今回ご請求額 where the window has them.
            EXPECT_NEAR(boxes[set].x1, dx + 26.52, kEps);
            EXPECT_NEAR(boxes[set].y1, dy + 62.29, kEps);
            EXPECT_NEAR(boxes[set].x2, dx + 188.33, kEps);
            EXPECT_NEAR(rules[set].y1, dy + 62.29, kEps);

            const RecordedCall& tax = taxes[set];
            // The printed text is the amount formatted by slipAmountText at width 13, inside "("
            // and ")".
            EXPECT_EQ(tax.text.mid(1).chopped(1).trimmed(), slipAmountText(form.text2[2], 13).trimmed());
            // The font is set first, so the extent is measured in the font the amount printed
            // with.
            surface.setFont(tax.font);
            const MmSize extent = surface.textExtent(tax.text);
            EXPECT_NEAR(tax.x1, dx + 97.37, kEps);
            EXPECT_GT(tax.y1, bandBottom);
            EXPECT_LT(tax.y1 + extent.height.value(), ruleBottom);
            EXPECT_LT(tax.x1 + extent.width.value(), ruleRight);
            // Amounts of up to 9 digits keep 1.2 times 9 points; longer ones are checked only for
            // staying inside the box.
            if (QByteArray(amount).size() <= 9)
                EXPECT_DOUBLE_EQ(tax.font.points, 9 * 1.2);
        }
        EXPECT_EQ(taxes[1].page, 1);
    }
}

} // namespace
