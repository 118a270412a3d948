// The seal: finding it, placing it beside the supplier lines, the seal menu and the
// default-seal write-back.
#include "common/Folders.h"
#include "platform/Prompter.h"
#include "printing/Seal.h"
#include "printing/SlipPrint.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// Placements are sums and differences of fixed millimetre values, so a tolerance this small only
// absorbs floating-point rounding.
constexpr double kTol = 1e-9;

// A solid-colour RGB32 image; the tests rely only on its size and pixel colour.
QImage picture(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A seal of the given size in millimetres at 96 pixels per inch.
MmSize mm(double w, double h)
{
    // Builds the MmSize straight from millimetres; no pixel conversion happens here.
    return {Mm(w), Mm(h)};
}

// Each test gets its own sandbox, and SetUp creates the supplier seal folder and the data folder
// under its drive root so that LoadSeal has somewhere to look.
struct SealFixture : ::testing::Test {
    test::Sandbox sandbox;
    QString root = sandbox.driveRoot();
    ScriptedPrompter prompter;
    SealState seal;

    void SetUp() override
    {
        QDir().mkpath(supplierSealFolder(root));
        QDir().mkpath(rapoDataFolder(root));
    }
    QString sealFile(const QString& name) const { return joinPath(supplierSealFolder(root), name); }
    QString rapoFile(const QString& name) const { return joinPath(rapoDataFolder(root), name); }
    // ASSERT in a void helper returns only from the helper: a failed save marks the test failed,
    // but the test goes on.
    static void writeBitmap(const QString& path, const QImage& img) { ASSERT_TRUE(img.save(path, "BMP")) << path.toStdString(); }
    // The bytes are no image, so a .bmp written this way cannot be read as a picture.
    static void writeGarbage(const QString& path) { ASSERT_TRUE(test::writeAll(path, "not a picture")); }
};

} // namespace

// ---- PlaceSeal -----------------------------------------------------------------------------------

TEST(PlaceSeal, SlipPageExamples)
{
    // The full width of a supplier line that no seal overlaps, as the no-seal case shows for all
    // five lines.
    const double W = 51.065;
    // widths are the five supplier lines after placement, Text1(5) to Text1(9).
    struct Case {
        const char* what;
        std::optional<MmSize> size;
        bool shown;
        double left, top;
        std::array<double, 5> widths;  // Text1(5) … Text1(9)
    } cases[] = {
        // 20 mm square: every line reaches below the seal's top (13.338 mm).
        {"20 mm", mm(20, 20), true, 130.548, 13.338, {31.065, 31.065, 31.065, 31.065, 31.065}},
        // 20 mm wide, 10 mm high: top 23.338; Text1(7) ends at 23.283, above it.
        {"20x10 mm", mm(20, 10), true, 130.548, 23.338, {W, W, W, 31.065, 31.065}},
        // 12 mm high: top 21.338, Text1(7) reaches below it.
        {"20x12 mm", mm(20, 12), true, 130.548, 21.338, {W, W, 31.065, 31.065, 31.065}},
        // Wider than the block: starts at its middle, overlapping lines get half the width.
        {"60 mm", mm(60, 20), true, 99.483 + 25.5325, 13.338, {25.5325, 25.5325, 25.5325, 25.5325, 25.5325}},
        // Exactly as wide as the block: flush left, not narrower, so half width.
        {"W wide", mm(W, 6), true, 99.483, 27.338, {W, W, W, 25.5325, 25.5325}},
        // A low seal beside the last line only.
        {"4.7 high", mm(10, 4.7), true, 140.548, 28.638, {W, W, W, W, 41.065}},
        {"no seal", std::nullopt, false, 0, 0, {W, W, W, W, W}},
    };
    // Position is checked only when the seal is shown; line widths are checked in every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The slip block starts at 99.483 and its seal corner is at 150.548, 33.338. A 20 mm seal
        // therefore goes to 150.548 − 20 = 130.548 and 33.338 − 20 = 13.338, and lines beside it
        // narrow to 51.065 − 20 = 31.065. The 4.7 mm seal's top is 28.638, so only the last line
        // narrows, to 41.065.
        const SealPlacement p = PlaceSeal(slipPageSupplierLines(), c.size);
        EXPECT_EQ(p.shown, c.shown);
        if (c.shown) {
            EXPECT_NEAR(p.topLeft.x.value(), c.left, kTol);
            EXPECT_NEAR(p.topLeft.y.value(), c.top, kTol);
        }
        // Index k is the line Text1(k + 5).
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(p.lineWidth[k].value(), c.widths[k], kTol) << "Text1(" << k + 5 << ")";
    }
    // The 60 mm seal's left edge as the slip page shows it.
    EXPECT_NEAR(PlaceSeal(slipPageSupplierLines(), mm(60, 20)).topLeft.x.value(), 125.016, 0.001);
}

TEST(PlaceSeal, LowerRightCornerOfANarrowSealIsTheSupplierBlocksCorner)
{
    // With a seal narrower than the block, the seal's size added to its top-left must land on the
    // block's fixed lower-right corner.
    const SealPlacement p = PlaceSeal(slipPageSupplierLines(), mm(17.5, 12.25));
    EXPECT_NEAR(p.topLeft.x.value() + 17.5, kSlipPageSealLowerRight.x.value(), kTol);
    EXPECT_NEAR(p.topLeft.y.value() + 12.25, kSlipPageSealLowerRight.y.value(), kTol);
}

TEST(PlaceSeal, OtherWindowsUseTheirOwnLines)
{
    // The receipt window's supplier lines (left 122.767, tops from 98.425).
    SupplierLines lines{Mm(122.767),
                        {Mm(98.425), Mm(102.658), Mm(106.892), Mm(111.125), Mm(116.417)},
                        {Mm(4.763), Mm(4.763), Mm(4.763), Mm(5.292), Mm(4.763)}};
    // The block's right edge is 122.767 + 51.065, and its bottom is the last line's top plus
    // height, 116.417 + 4.763; the 20 mm seal sits back from both.
    const SealPlacement p = PlaceSeal(lines, mm(20, 20));
    EXPECT_NEAR(p.topLeft.x.value(), 122.767 + 51.065 - 20, kTol);
    EXPECT_NEAR(p.topLeft.y.value(), 116.417 + 4.763 - 20, kTol);
}

TEST(SealState, NaturalSizeIsPixelsAt96PerInchWhateverTheFileSays)
{
    QImage img = picture(96, 48, qRgb(200, 0, 0));
    // The file claims 300 dpi, but the size must come from the pixel count: 96 px gives 25.4 mm
    // and 48 px gives 12.7 mm.
    img.setDotsPerMeterX(11811);  // 300 dpi in the file
    img.setDotsPerMeterY(11811);
    const MmSize size = sealNaturalSize(img);
    EXPECT_NEAR(size.width.value(), 25.4, kTol);
    EXPECT_NEAR(size.height.value(), 12.7, kTol);
    // A null image has zero width rather than failing.
    EXPECT_EQ(sealNaturalSize(QImage()).width, Mm(0));
}

TEST(SealState, StampFollowsTheShownSeal)
{
    // A fresh state has no picture: no stamp, and no shown placement.
    SealState seal;
    EXPECT_FALSE(slipSealStamp(seal).has_value());
    EXPECT_FALSE(placeSlipPageSeal(seal).shown);

    int changes = 0;
    // setSeal emits changed once per call.
    QObject::connect(&seal, &SealState::changed, [&] { ++changes; });
    seal.setSeal(picture(96, 96, qRgb(255, 0, 0)), QStringLiteral("/x/a.bmp"));
    EXPECT_EQ(changes, 1);
    const auto stamp = slipSealStamp(seal);
    ASSERT_TRUE(stamp.has_value());
    // A 96-pixel seal is 25.4 mm square, so its top-left is the slip corner, 150.548 by 33.338,
    // less 25.4 on each axis.
    EXPECT_NEAR(stamp->position.x.value(), 150.548 - 25.4, kTol);
    EXPECT_NEAR(stamp->position.y.value(), 33.338 - 25.4, kTol);
    EXPECT_NEAR(stamp->size.width.value(), 25.4, kTol);
    EXPECT_EQ(stamp->picture, seal.picture());

    SealState receipt;
    // copyFrom carries both the shown flag and the tag (the file path) over to the receipt state.
    receipt.copyFrom(seal);
    EXPECT_TRUE(receipt.shown());
    EXPECT_EQ(receipt.tag(), seal.tag());

    // A null picture clears the state even though a path is given.
    seal.setSeal(QImage(), QStringLiteral("/x/b.bmp"));  // no picture: cleared, never shown
    EXPECT_FALSE(seal.shown());
    EXPECT_TRUE(seal.tag().isEmpty());
    EXPECT_FALSE(slipSealStamp(seal).has_value());
}

// ---- LoadSeal ------------------------------------------------------------------------------------

TEST_F(SealFixture, SupplierSealComesBeforeTheDefaultSeal)
{
    // A supplier seal named after the supplier, and a default seal in the data folder that has a
    // different size so that the source can be told apart.
    writeBitmap(sealFile(QStringLiteral("山田商店.bmp")), picture(40, 30, qRgb(255, 0, 0)));
    writeBitmap(rapoFile(QStringLiteral("!.bmp")), picture(10, 10, qRgb(0, 0, 255)));

    // The tag is the full path of the file that was loaded.
    EXPECT_EQ(LoadSeal(seal, root, QStringLiteral("山田商店")), SealSource::SupplierSeal);
    EXPECT_EQ(seal.tag(), sealFile(QStringLiteral("山田商店.bmp")));
    EXPECT_TRUE(seal.shown());
    EXPECT_EQ(seal.picture().size(), QSize(40, 30));

    // A supplier with no seal file of its own gets the data folder's fallback.
    EXPECT_EQ(LoadSeal(seal, root, QStringLiteral("鈴木商店")), SealSource::FallbackSeal);
    EXPECT_EQ(seal.tag(), rapoFile(QStringLiteral("!.bmp")));
    EXPECT_EQ(seal.picture().size(), QSize(10, 10));
}

TEST_F(SealFixture, FirstFallbackIsFirstByNameWithoutCase)
{
    writeBitmap(rapoFile(QStringLiteral("b.bmp")), picture(2, 2, qRgb(0, 0, 0)));
    writeBitmap(rapoFile(QStringLiteral("C.BMP")), picture(3, 3, qRgb(0, 0, 0)));
    // a.txt sorts before b.bmp but is not taken.
    writeBitmap(rapoFile(QStringLiteral("a.txt")), picture(4, 4, qRgb(0, 0, 0)));
    // A folder named 0.bmp would sort first, and it is skipped.
    QDir().mkpath(rapoFile(QStringLiteral("0.bmp")));  // a folder, not a seal
    EXPECT_EQ(LoadSeal(seal, root, QString()), SealSource::FallbackSeal);
    EXPECT_EQ(seal.tag(), rapoFile(QStringLiteral("b.bmp")));

    // A.bmp wins over b.bmp because case is ignored when sorting.
    writeBitmap(rapoFile(QStringLiteral("A.bmp")), picture(5, 5, qRgb(0, 0, 0)));
    LoadSeal(seal, root, QString());
    EXPECT_EQ(seal.tag(), rapoFile(QStringLiteral("A.bmp")));

    // !.bmp, added last, sorts before the letters and becomes the fallback.
    writeBitmap(rapoFile(QStringLiteral("!.bmp")), picture(6, 6, qRgb(0, 0, 0)));
    LoadSeal(seal, root, QString());
    EXPECT_EQ(seal.tag(), rapoFile(QStringLiteral("!.bmp")));
}

TEST_F(SealFixture, UnreadableOrUnsafeSealsAreSkipped)
{
    // A broken supplier seal falls back to ラポタ_Data.
    writeGarbage(sealFile(QStringLiteral("壊れ.bmp")));
    writeBitmap(rapoFile(QStringLiteral("z.bmp")), picture(7, 7, qRgb(0, 0, 0)));
    QString unreadable;
    // The optional out-parameter receives the path of the file that would not load, while the
    // fallback is still used.
    EXPECT_EQ(LoadSeal(seal, root, QStringLiteral("壊れ"), &unreadable), SealSource::FallbackSeal);
    EXPECT_EQ(seal.tag(), rapoFile(QStringLiteral("z.bmp")));
    EXPECT_EQ(unreadable, sealFile(QStringLiteral("壊れ.bmp")));
    // A supplier with no file at all leaves nothing unreadable, and the out-parameter is cleared
    // to empty.
    LoadSeal(seal, root, QStringLiteral("無い"), &unreadable);
    EXPECT_TRUE(unreadable.isEmpty());

    // Names that would leave the seal folder are not looked up.
    writeBitmap(joinPath(supplierProfileFolder(root), QStringLiteral("外.bmp")), picture(8, 8, qRgb(0, 0, 0)));
    // Each name is refused and the fallback is used instead, even though 外.bmp exists one folder
    // up.
    for (const QString& name : {QStringLiteral("../外"), QStringLiteral(".."), QStringLiteral("a:b"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(LoadSeal(seal, root, name), SealSource::FallbackSeal);
    }

    // The first fallback that is no picture means no seal, and a shown seal goes away.
    writeGarbage(rapoFile(QStringLiteral("!.bmp")));
    int changes = 0;
    QObject::connect(&seal, &SealState::changed, [&] { ++changes; });
    // The garbage !.bmp sorts first, so LoadSeal reports None rather than moving on to z.bmp. It
    // names the file, emits changed once, and clears the seal.
    EXPECT_EQ(LoadSeal(seal, root, QStringLiteral("無い"), &unreadable), SealSource::None);
    EXPECT_EQ(unreadable, rapoFile(QStringLiteral("!.bmp")));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(seal.shown());
    EXPECT_FALSE(seal.hasPicture());
    EXPECT_TRUE(seal.tag().isEmpty());
}

TEST_F(SealFixture, NoFoldersNoSeal)
{
    // A second sandbox whose drive root has neither folder.
    test::Sandbox empty;
    seal.setSeal(picture(5, 5, qRgb(0, 0, 0)), QStringLiteral("old"));
    // The seal set beforehand is cleared, and with nothing shown, placement leaves every line at
    // kSupplierLineWidth.
    EXPECT_EQ(LoadSeal(seal, empty.driveRoot(), QStringLiteral("山田")), SealSource::None);
    EXPECT_FALSE(seal.shown());
    const SealPlacement p = placeSlipPageSeal(seal);
    EXPECT_FALSE(p.shown);
    for (const Mm w : p.lineWidth)
        EXPECT_EQ(w, kSupplierLineWidth);
}

// ---- Seal menu -----------------------------------------------------------------------------------

TEST_F(SealFixture, LeaveOffForNowKeepsTheFile)
{
    const QString path = sealFile(QStringLiteral("山田.bmp"));
    writeBitmap(path, picture(20, 20, qRgb(255, 0, 0)));
    LoadSeal(seal, root, QStringLiteral("山田"));
    // Option 0 hides the seal without asking and returns true; the file stays on disk.
    EXPECT_TRUE(hankoOp(0, seal, root, &prompter));
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_FALSE(seal.shown());
    EXPECT_TRUE(seal.tag().isEmpty());
    EXPECT_FALSE(slipSealStamp(seal).has_value());
    EXPECT_TRUE(QFileInfo::exists(path));
    // The next lookup (opening a slip) brings it back.
    EXPECT_EQ(LoadSeal(seal, root, QStringLiteral("山田")), SealSource::SupplierSeal);
}

TEST_F(SealFixture, DeleteAsksWithNoAsDefaultThenDeletes)
{
    const QString path = sealFile(QStringLiteral("山田.bmp"));
    writeBitmap(path, picture(20, 20, qRgb(255, 0, 0)));
    LoadSeal(seal, root, QStringLiteral("山田"));

    // The queued No answers the confirmation, so hankoOp returns false and the seal stays shown.
    prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(hankoOp(1, seal, root, &prompter));
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& q = prompter.prompts().first();
    // The question starts with the file's path in native separators and carries the program's main
    // caption as its title.
    EXPECT_EQ(q.text, QDir::toNativeSeparators(path) + QStringLiteral("\nこの判子を本当に削除しますか？"));
    EXPECT_EQ(q.title, mainCaption());
    EXPECT_EQ(q.buttons, PromptButtons::YesNo);
    EXPECT_EQ(q.defaultAnswer, PromptAnswer::No);
    EXPECT_TRUE(seal.shown());
    EXPECT_TRUE(QFileInfo::exists(path));

    prompter.clear();
    prompter.queue(PromptAnswer::Yes);
    // Yes deletes the file and clears the seal; only the one confirmation is shown.
    EXPECT_TRUE(hankoOp(1, seal, root, &prompter));
    EXPECT_EQ(prompter.prompts().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(seal.shown());
    EXPECT_TRUE(seal.tag().isEmpty());

    // Without an answer (no prompter) nothing is deleted.
    writeBitmap(path, picture(20, 20, qRgb(255, 0, 0)));
    LoadSeal(seal, root, QStringLiteral("山田"));
    // With no prompter there is no answer, so hankoOp returns false and the file stays.
    EXPECT_FALSE(hankoOp(1, seal, root, nullptr));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(SealFixture, DeleteNeverTouchesAFileOutsideTheSealFolders)
{
    const QString outside = joinPath(sandbox.root(), QStringLiteral("他人の.bmp"));
    writeBitmap(outside, picture(5, 5, qRgb(0, 0, 0)));
    // The seal's tag points outside the seal folders.
    seal.setSeal(picture(5, 5, qRgb(0, 0, 0)), outside);
    prompter.queue(PromptAnswer::Yes);
    // Even after Yes the file is kept, and a second, exclamation message follows; the seal is
    // still hidden and the call returns true.
    EXPECT_TRUE(hankoOp(1, seal, root, &prompter));
    EXPECT_TRUE(QFileInfo::exists(outside));
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts().at(1).icon, PromptIcon::Exclamation);
    EXPECT_FALSE(seal.shown());

    // A seal file that is already gone: no message.
    prompter.clear();
    // A path inside the seal folder whose file does not exist.
    seal.setSeal(picture(5, 5, qRgb(0, 0, 0)), sealFile(QStringLiteral("消えた.bmp")));
    prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(hankoOp(1, seal, root, &prompter));
    // Only the confirmation appears; a missing file produces no extra message.
    EXPECT_EQ(prompter.prompts().size(), 1);
}

// ---- Default-seal write-back ---------------------------------------------------------------------

TEST_F(SealFixture, WriteBackOnlyForTheShownDefaultSeal)
{
    // The supplier 誰か has no seal of its own yet, so the default !.bmp is what gets loaded.
    const QString def = rapoFile(QStringLiteral("!.bmp"));
    writeBitmap(def, picture(12, 12, qRgb(0, 0, 255)));
    LoadSeal(seal, root, QStringLiteral("誰か"));
    ASSERT_EQ(seal.tag(), def);

    // The picture as the window holds it now goes back to the file.
    seal.setSeal(picture(16, 8, qRgb(0, 255, 0)), seal.tag());
    // The held picture, 16 by 8 and green, replaces the default file. The write is checked by
    // size, by one pixel and by the BMP signature "BM".
    const SealWriteBack done = writeBackDefaultSeal(seal, root);
    EXPECT_TRUE(done.written) << done.error.toStdString();
    const QImage back(def);
    EXPECT_EQ(back.size(), QSize(16, 8));
    EXPECT_EQ(back.pixel(3, 3), qRgb(0, 255, 0));
    EXPECT_TRUE(test::readAll(def).startsWith("BM"));

    // Another seal, a hidden seal: the file is left alone.
    const QByteArray before = test::readAll(def);
    const QString own = sealFile(QStringLiteral("誰か.bmp"));
    writeBitmap(own, picture(4, 4, qRgb(255, 0, 0)));
    // With the supplier's own seal present, LoadSeal takes it, so the tag is not the default path
    // and no write-back happens; hiding the seal with option 0 blocks it too, and the default
    // file's bytes stay unchanged.
    LoadSeal(seal, root, QStringLiteral("誰か"));
    EXPECT_FALSE(writeBackDefaultSeal(seal, root).written);
    hankoOp(0, seal, root, &prompter);
    EXPECT_FALSE(writeBackDefaultSeal(seal, root).written);
    EXPECT_EQ(test::readAll(def), before);
}

TEST_F(SealFixture, WriteBackFailureIsReported)
{
    const QString def = rapoFile(QStringLiteral("!.bmp"));
    writeBitmap(def, picture(12, 12, qRgb(0, 0, 255)));
    LoadSeal(seal, root, QString());
    // The data folder has gone away (removed while the program ran).
    ASSERT_TRUE(QDir(rapoDataFolder(root)).removeRecursively());
    const SealWriteBack r = writeBackDefaultSeal(seal, root);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.error.isEmpty());
}
