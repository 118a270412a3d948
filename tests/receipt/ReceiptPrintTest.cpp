// The receipt print on the recording surface: the sets and the copy, the reduced landscape
// print, the amount line, the totals and the frames.
#include "printing/RecordingPrintSurface.h"
#include "receipt/ReceiptForm.h"
#include "receipt/ReceiptPrint.h"
#include "slip/SlipSettings.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

using Op = RecordedCall::Op;
constexpr double kEps = 1e-6;

// Every character 4 mm wide at 9 pt, scaled with the size.
MmSize fixedMeasure(const PrintFont& font, const QString& line)
{
    // Width is characters × 4 × points / 9 and height 0.4 × points. For example, "\\12,000-" at 24
    // pt is 8 × 4 × 24 / 9 = 85.333 mm wide.
    return {Mm(line.size() * 4.0 * font.points / 9.0), Mm(0.4 * font.points)};
}

class ReceiptPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.setText1(3, QStringLiteral("山田商店"));
        form.setText2(0, QStringLiteral("12,000"));
        form.setText2(1, QStringLiteral("品代として"));
        form.setText2(5, QStringLiteral("2026/12/01"));
    }

    // The surface is cleared first so calls() holds only this print. The returned reference is to
    // the surface's own list, which the next print() clears.
    const QList<RecordedCall>& print()
    {
        surface.clear();
        PrintReceipt(surface, form, options);
        return surface.calls();
    }

    QList<RecordedCall> texts(const QString& text)
    {
        QList<RecordedCall> out;
        for (const RecordedCall& c : surface.calls())
            if (c.op == Op::Text && c.text == text)
                out.append(c);
        return out;
    }

    ReceiptForm form;
    ReceiptPrintOptions options;  // no adjustment, 控１ on
    // The fixed measure makes every text width a plain count of characters, so centring can be
    // checked with exact numbers.
    RecordingPrintSurface surface{fixedMeasure};
};

// The origin of the first set with no adjustment: xr = 10 z − 4.234, yr = −2.117.
double xr(double z) { return 10 * z - 4.234; }
// So xr(1) = 5.766 and xr(70/99) = 7.0707 − 4.234 = 2.8367. Positions below are xr(z) or kYr plus
// a window coordinate times z.
constexpr double kYr = -2.117;

// The whole print records the single orientation request {false}, and the reduced one records
// {true, false}. Both receipts share one page. The copy sits 148.5 × z lower, and every position
// and font size is scaled by the same z.
TEST_F(ReceiptPrintTest, CopyPrintsHalfASheetLowerAndTurnsThePaperForTheReducedPrint)
{
    const struct {
        bool zoom;
        double z;
        QList<bool> orientations;
    } cases[] = {
        {false, 1.0, {false}},
        {true, 70.0 / 99.0, {true, false}},
    };
    for (const auto& c : cases) {
        form.setZoom(c.zoom);
        print();
        EXPECT_EQ(surface.orientationRequests(), c.orientations) << c.zoom;
        EXPECT_EQ(surface.pageCount(), 1);

        const QList<RecordedCall> title = texts(QStringLiteral("領　収　証"));
        const QList<RecordedCall> copy = texts(QStringLiteral("領　収　証（控）"));
        ASSERT_EQ(title.size(), 1);
        ASSERT_EQ(copy.size(), 1);
        EXPECT_NEAR(title[0].x1, xr(c.z) + 84.667 * c.z, kEps);
        EXPECT_NEAR(title[0].y1, kYr + 27.517 * c.z, kEps);
        EXPECT_NEAR(title[0].font.points, 14.25 * c.z, kEps);
        EXPECT_NEAR(copy[0].y1 - title[0].y1, 148.5 * c.z, kEps);  // 105 mm when reduced
        EXPECT_NEAR(copy[0].x1, title[0].x1, kEps);

        // Every element scales the same way: the customer name with its honorific.
        const QList<RecordedCall> name = texts(QStringLiteral("山田商店 様"));
        // The name appears twice, once on each receipt, because the copy is on. Its 様 is not set
        // in SetUp, so it comes from the form itself.
        ASSERT_EQ(name.size(), 2);
        EXPECT_NEAR(name[0].x1, xr(c.z) + 27.517 * c.z, kEps);
        EXPECT_NEAR(name[0].y1, kYr + 48.683 * c.z, kEps);
        EXPECT_NEAR(name[0].font.points, 11.25 * c.z, kEps);
        EXPECT_EQ(name[0].colour, ColorValue(0));
    }
    EXPECT_NEAR(148.5 * 70.0 / 99.0, 105.0, kEps);
}

TEST_F(ReceiptPrintTest, WithoutTheFirstCopyOnlyOneReceiptPrints)
{
    options.copy = false;
    print();
    EXPECT_EQ(texts(QStringLiteral("領　収　証")).size(), 1);
    EXPECT_TRUE(texts(QStringLiteral("領　収　証（控）")).isEmpty());
}

TEST_F(ReceiptPrintTest, AmountLineIsCentredBetweenTheMarkBoxes)
{
    options.copy = false;
    const struct {
        const char16_t* amountMark;
        const char16_t* amount;
        const char16_t* endMark;
        const char16_t* line;
        bool zoom;
    } cases[] = {
        {u"\\", u"12,000", u"-", u"\\12,000-", false},
        {u"金", u"12,000", u"也", u"金12,000也", true},
        {u"\\", u"", u"-", u"\\-", false},  // a total of 0: only the two marks
    };
    for (const auto& c : cases) {
        form.setMark(0, QString::fromUtf16(c.amountMark));
        form.setMark(1, QString::fromUtf16(c.endMark));
        form.setText2(0, QString::fromUtf16(c.amount));
        form.setZoom(c.zoom);
        print();
        const QString line = QString::fromUtf16(c.line);
        const QList<RecordedCall> found = texts(line);
        ASSERT_EQ(found.size(), 1) << line.toStdString();
        const double z = c.zoom ? 70.0 / 99.0 : 1.0;
        const double width = line.size() * 4.0 * 24.0 / 9.0;  // at 24 pt
        // The line is centred on (52.917 + 133.35 + 15.081 − width) / 2. For "\\12,000-" at z = 1
        // that is (201.348 − 85.333) / 2 = 58.007, so x = 5.766 + 58.007 = 63.773.
        EXPECT_NEAR(found[0].x1, xr(z) + z * (52.917 + 133.35 + 15.081 - width) / 2, kEps);
        EXPECT_NEAR(found[0].y1, kYr + z * 71.173, kEps);
        EXPECT_NEAR(found[0].font.points, 24 * z, kEps);
        EXPECT_EQ(found[0].font.face, QStringLiteral("ＭＳ ゴシック"));
    }
}

// A 7-character total prints at 9 × 1.4 = 12.6 pt and 0.8 mm higher. An 8-character one stays at 9
// pt and is padded with three spaces.
TEST_F(ReceiptPrintTest, ShortTotalsPrintLargerAndHigher)
{
    options.copy = false;
    const struct {
        const char16_t* total;
        double points;
        double dy;
        const char16_t* text;
    } cases[] = {
        {u"1100000", 12.6, 1.5 - 0.8, u"\\1,100,000-"},          // 7 characters: × 1.4
        {u"11000000", 9.0, 1.5, u"   \\11,000,000-"},           // 8 characters: × 1
    };
    for (const auto& c : cases) {
        InvoiceReceiptSource source;
        source.grandTotal = QString::fromUtf16(c.total);
        source.goukei = {QString::fromUtf16(c.total), QStringLiteral("0"), QString::fromUtf16(c.total)};
        SlipSettings settings;
        SealState seal;
        form.fillFromInvoice(source, settings, seal, QDate(2026, 12, 1));
        print();
        // With the default marks the amount line reads the same as the first row's total, so only
        // the ＭＳ 明朝 texts are kept.
        QList<RecordedCall> found;  // the totals, not the amount line of the same text
        for (const RecordedCall& t : texts(QString::fromUtf16(c.text)))
            if (t.font.face == QStringLiteral("ＭＳ 明朝"))
                found.append(t);
        // The tax row holds "0", so only rows 0 and 2 match; they are 115.358 − 104.775 = 10.583
        // mm apart.
        ASSERT_EQ(found.size(), 2) << c.points;  // rows 0 and 2
        EXPECT_NEAR(found[0].font.points, c.points, kEps);
        EXPECT_NEAR(found[0].x1, xr(1) + 94.192, kEps);
        EXPECT_NEAR(found[0].y1, kYr + 104.775 + c.dy, kEps);
        EXPECT_NEAR(found[1].y1, kYr + 115.358 + c.dy, kEps);
    }
}

TEST_F(ReceiptPrintTest, PostalMarkPrintsWithoutAPostalCodeAndCaptionsTakeTheReceiptColour)
{
    options.copy = false;
    ASSERT_TRUE(form.text1(0).isEmpty());
    // Text1(0) is empty, yet 〒 still prints once. 〒 and the ★ caption take the receipt colour,
    // while typed text such as the note stays black.
    print();
    const QList<RecordedCall> mark = texts(QStringLiteral("〒"));
    ASSERT_EQ(mark.size(), 1);
    EXPECT_NEAR(mark[0].x1, xr(1) + 27.517, kEps);
    EXPECT_EQ(mark[0].colour, form.colour());
    EXPECT_EQ(texts(QStringLiteral("★")).value(0).colour, form.colour());
    EXPECT_EQ(texts(QStringLiteral("品代として")).value(0).colour, ColorValue(0));
}

TEST_F(ReceiptPrintTest, FramesFollowTheWindowScaledAndShifted)
{
    options.copy = false;
    options.vertical = Mm(3);
    options.horizontal = Mm(-2);
    form.setZoom(true);
    print();
    const double z = 70.0 / 99.0;
    // The horizontal −2 mm is added to x and the vertical +3 mm to y, on top of the usual origin
    // with z = 70/99.
    const double x0 = -2 + 10 * z - 4.234;
    const double y0 = 3 - 2.117;
    QList<RecordedCall> rects, lines;
    for (const RecordedCall& c : surface.calls()) {
        if (c.op == Op::Rect)
            rects.append(c);
        if (c.op == Op::Line)
            lines.append(c);
    }
    ASSERT_EQ(rects.size(), 1);
    EXPECT_NEAR(rects[0].x1, x0 + 25.458 * z, kEps);
    EXPECT_NEAR(rects[0].y1, y0 + 99.6 * z, kEps);
    EXPECT_NEAR(rects[0].x2, x0 + 118.74 * z, kEps);
    EXPECT_NEAR(rects[0].y2, y0 + 120.65 * z, kEps);
    EXPECT_EQ(rects[0].colour, form.colour());
    // Line1(1..10), three row lines and three column lines; Line1(0) is not printed.
    ASSERT_EQ(lines.size(), 10 + 3 + 3);
    EXPECT_NEAR(lines[0].y1, y0 + 61.383 * z, kEps);
    EXPECT_NEAR(lines[2].x2, x0 + 150.283 * z, kEps);
    EXPECT_NEAR(lines[10].y1, y0 + 104.775 * z, kEps);
    EXPECT_NEAR(lines[13].x1, x0 + 72.025 * z, kEps);
    EXPECT_NEAR(lines[14].x1, x0 + 46.625 * z, kEps);
    EXPECT_NEAR(lines[15].x1, x0 + 93.192 * z, kEps);
}

TEST_F(ReceiptPrintTest, SealIsStampedScaledBesideTheSupplierLines)
{
    options.copy = false;
    QImage picture(60, 60, QImage::Format_RGB32);
    picture.fill(Qt::red);
    SealState seal;
    seal.setSeal(picture, QString());
    SlipSettings settings;
    // The empty invoice source is only a way to hand the seal to the form.
    form.fillFromInvoice(InvoiceReceiptSource{}, settings, seal, QDate(2026, 12, 1));
    form.setZoom(true);
    print();
    const double z = 70.0 / 99.0;
    QList<RecordedCall> images;
    for (const RecordedCall& c : surface.calls())
        if (c.op == Op::Image)
            images.append(c);
    ASSERT_EQ(images.size(), 1);
    const SealPlacement p = form.sealPlacement();
    // xr(z) − 10z is −4.234, so the seal's x omits the 10z term the other elements use. The
    // recorded x2 is compared with the scaled width 15.875 × z alone.
    EXPECT_NEAR(images[0].x1, xr(z) - 10 * z + p.topLeft.x.value() * z, kEps);
    EXPECT_NEAR(images[0].y1, kYr + p.topLeft.y.value() * z, kEps);
    EXPECT_NEAR(images[0].x2, 15.875 * z, kEps);
}

} // namespace
