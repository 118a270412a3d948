// The seal and the supplier profiles in the main window: the seal box beside the supplier
// lines, where the seal comes from (settings file, opening a slip, recalling a profile), the
// seal menu, the seal on the print, the default seal written back at shutdown, and the
// supplier-profile panel wired into the window.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/Seal.h"
#include "printing/SlipPrint.h"
#include "printing/ui/SupplierProfilePanel.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "platform/ui/PictureButton.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slip/SlipSettings.h"
#include "slipfiles/SlipFiles.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "PressButton.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace ksrapo;
using F = SlipField;

namespace {

constexpr double kMmPerPixel = 25.4 / 96.0;

// A seal picture: a red square of w × h pixels, saved as a Windows bitmap.
void makeSeal(const QString& path, int w, int h, QColor colour = Qt::red)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(path, "BMP")) << path.toStdString();
}

void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// Chooses entry `caption` of a menu that is showing, with the mouse.
void chooseMenuEntry(QMenu* menu, const QString& caption)
{
    ASSERT_TRUE(menu->isVisible());
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) {
            click(menu, menu->actionGeometry(a).center());
            return;
        }
    }
    FAIL() << "no menu entry " << caption.toStdString();
}

void clickListEntry(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    click(list->viewport(), list->visualItemRect(found.first()).center());
}

// The image calls of a print of the window's slip with the window's print options.
QList<RecordedCall> printedImages(Form1& form)
{
    RecordingPrintSurface surface;
    PrintSlip(surface, form.document(), form.settings().slip(), form.slipPrintOptions());
    QList<RecordedCall> images;
    for (const RecordedCall& c : surface.calls())
        if (c.op == RecordedCall::Op::Image)
            images << c;
    return images;
}

// One run of the main window in its own folders.
struct Window {
    Window() : doc(&prompter), ctx({}, &doc), form(ctx) { form.setToday([] { return QDate(2024, 5, 1); }); }
    void start()
    {
        form.runStartup();
        form.show();
        form.activateWindow();
        QApplication::processEvents();
    }
    SlipPage& page() { return *form.page(); }
    QWidget* line(int k) { return page().fieldWidget(F::Text1, k); }
    QStringList promptTexts() const
    {
        QStringList texts;
        for (const Prompt& p : prompter.prompts())
            texts << p.text;
        return texts;
    }

    test::Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc;
    StartupContext ctx;
    test::ProgramWindow form;
};

// Supplier line widths in millimetres, Text1(5) … Text1(9).
using Widths = std::array<double, 5>;
constexpr double W = 51.065;

} // namespace

TEST(SealWindow, TheSupplierSealOrTheFirstFallbackStandsFlushBesideTheSupplierLines)
{
    struct Bitmap {
        const char* name;
        int w, h;
    };
    struct Case {
        const char* what;
        std::optional<Bitmap> own;    // はんこ/<supplier>.bmp
        std::vector<Bitmap> fallback; // ラポタ_Data
        const char* expectedFile;     // nullptr: no seal
        double left, top;             // mm on the slip page
        Widths widths;
    } cases[] = {
        // 80 × 60 px = 21.167 × 15.875 mm: lower right corner on that of Text1(9); the lines
        // whose bottom lies below the seal's top end at its left edge.
        {"own seal", Bitmap{"", 80, 60}, {{"!.bmp", 30, 30}}, "own", 150.548 - 80 * kMmPerPixel, 33.338 - 15.875,
         {W, W - 80 * kMmPerPixel, W - 80 * kMmPerPixel, W - 80 * kMmPerPixel, W - 80 * kMmPerPixel}},
        // The first by name, whatever the case of the extension; wider than the block: it
        // starts at the middle and the overlapped lines take half the width.
        {"first fallback, wide", std::nullopt, {{"b.bmp", 40, 40}, {"a.BMP", 250, 30}}, "a.BMP", 99.483 + 25.5325,
         33.338 - 30 * kMmPerPixel, {W, W, W, 25.5325, 25.5325}},
        {"none", std::nullopt, {}, nullptr, 0, 0, {W, W, W, W, W}},
    };
    const QString supplier = QStringLiteral("コバル商店");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window win;
        win.start();
        const QString root = win.form.dataRoot();
        QString expectedPath;
        if (c.own) {
            expectedPath = supplierSealPath(root, supplier);
            makeSeal(expectedPath, c.own->w, c.own->h);
        }
        for (const Bitmap& b : c.fallback) {
            const QString path = joinPath(rapoDataFolder(root), QString::fromUtf8(b.name));
            makeSeal(path, b.w, b.h);
            if (c.expectedFile && QString::fromUtf8(c.expectedFile) == QString::fromUtf8(b.name))
                expectedPath = path;
        }
        win.doc.setText(F::Text1, 8, supplier);
        win.form.loadSeal();

        QLabel* box = win.page().sealBox();
        SlipPage& page = win.page();
        const double left = kSlipPageSupplierLeft.value();
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(win.line(5 + k)->width(), page.px(left + c.widths[k]) - page.px(left), 1) << "Text1(" << 5 + k << ")";
        EXPECT_EQ(win.line(10)->width(), page.px(left + W) - page.px(left));
        if (!c.expectedFile) {
            EXPECT_FALSE(box->isVisible());
            EXPECT_FALSE(win.form.seal().shown());
            continue;
        }
        ASSERT_TRUE(box->isVisible());
        EXPECT_EQ(win.form.seal().tag(), expectedPath);
        const QRect g = box->geometry();
        const QImage picture(expectedPath);
        const double w = picture.width() * kMmPerPixel;
        const double h = picture.height() * kMmPerPixel;
        EXPECT_NEAR(g.x(), page.px(c.left), 1);
        EXPECT_NEAR(g.y(), page.px(c.top), 1);
        EXPECT_NEAR(g.x() + g.width(), page.px(c.left + w), 1);
        EXPECT_NEAR(g.y() + g.height(), page.px(33.338), 1);  // bottom flush with Text1(9)
        EXPECT_NEAR(g.height(), page.px(h), 1);
        if (c.own) {
            EXPECT_NEAR(g.x() + g.width(), page.px(150.548), 1);  // right edge flush with the block
        }
    }
}

// A 32 mm seal reaches up beside the date: the date box and its calendar button stay over
// it and take their clicks; the seal menu opens from the rest of the seal only.
TEST(SealWindow, ATallSealLeavesTheDateAndItsButtonOnTop)
{
    Window win;
    win.start();
    win.doc.setText(F::Text1, 8, QStringLiteral("コバル商店"));
    makeSeal(supplierSealPath(win.form.dataRoot(), QStringLiteral("コバル商店")), 121, 121);  // 32 mm
    win.form.loadSeal();
    QLabel* box = win.page().sealBox();
    ASSERT_TRUE(box->isVisible());
    QWidget* day = win.page().fieldWidget(F::TextDay);
    QWidget* today = win.page().pictureButton(14);
    for (QWidget* w : {day, today}) {
        SCOPED_TRACE(w->objectName().toStdString());
        ASSERT_TRUE(box->geometry().intersects(w->geometry()));
        const QRect overlap = box->geometry().intersected(w->geometry());
        QWidget* hit = win.page().childAt(overlap.center());
        EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << (hit ? hit->objectName().toStdString() : "none");
    }
    // A click on the date where the seal lies under it: the date, no seal menu.
    const QPoint onDay = box->geometry().intersected(day->geometry()).center();
    QWidget* target = win.page().childAt(onDay);
    ASSERT_NE(target, nullptr);
    click(target, target->mapFrom(&win.page(), onDay));
    EXPECT_FALSE(win.form.sealMenu()->isVisible());
    // Below the header the seal still opens its menu.
    click(box, QPoint(box->width() / 2, box->height() - 5));
    EXPECT_TRUE(win.form.sealMenu()->isVisible());
    win.form.sealMenu()->hide();
}

// The settings file names 株式会社コバル as the supplier; it has a seal of its own, 100 × 76
// px, and ラポタ_Data holds the default seal.
class SealOfTheSupplier : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(win.box.dataFolder()));
        ASSERT_TRUE(test::writeAll(QDir(win.box.dataFolder()).filePath(QStringLiteral("rapo7.ini")),
                                   test::readAll(test::testData(QStringLiteral("settings/full.ini")))));
        root = locateDataRoot();
        own = supplierSealPath(root, QStringLiteral("株式会社コバル"));
        makeSeal(own, 100, 76);
        makeSeal(defaultSealPath(root), 50, 50, Qt::blue);
        win.start();
        box = win.page().sealBox();
        ASSERT_EQ(win.doc.text(F::Text1, 8), QStringLiteral("株式会社コバル"));
    }
    QMenu* openSealMenu(Qt::MouseButton button = Qt::LeftButton)
    {
        click(box, QPoint(5, 5), button);
        return win.form.sealMenu();
    }
    // A slip of the supplier saved, then opened again through the open panel.
    void saveSlip()
    {
        test::typeSlip(win.doc, {.day = "2024/05/01", .number = "00000001"});
        ASSERT_TRUE(win.form.slipFiles().SaveSlip(false).saved());
    }
    void openSavedSlip()
    {
        pressButton(win.form, Command::ShowOpenPanel);
        win.form.slipFiles().list().select(0);
        pressButton(win.form, Command::OpenSelectedSlip);
    }

    Window win;
    QString root, own;
    QLabel* box = nullptr;
};

TEST_F(SealOfTheSupplier, TheSupplierOfTheSettingsFileShowsItsOwnSeal)
{
    EXPECT_TRUE(win.prompter.prompts().isEmpty()) << win.promptTexts().join(' ').toStdString();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(win.form.seal().tag(), own);
}

// The print stamps the seal at the slip origin plus its place on the page, at its natural size.
TEST_F(SealOfTheSupplier, ThePrintStampsTheSealAtItsPlaceInItsNaturalSize)
{
    const SlipSettings& settings = win.form.settings().slip();
    const SlipSetPlacement set0 = slipSetPlacements(win.doc.layout(), slipCopyCount(settings), verticalAdjustment(settings),
                                                    horizontalAdjustment(settings))
                                      .first();
    const double sealLeft = 150.548 - 100 * kMmPerPixel;
    const double sealTop = 33.338 - 76 * kMmPerPixel;
    const QList<RecordedCall> images = printedImages(win.form);
    ASSERT_EQ(images.size(), slipCopyCount(settings) + 1);
    EXPECT_NEAR(images[0].x1, set0.x0.value() + sealLeft, 1e-3);
    EXPECT_NEAR(images[0].y1, set0.a * (set0.y0.value() + sealTop), 1e-3);
    EXPECT_NEAR(images[0].x2, 100 * kMmPerPixel, 1e-3);
    EXPECT_NEAR(images[0].y2, 76 * kMmPerPixel, 1e-3);
}

// A click on the seal opens the seal menu; 今回はこの判子を印刷しない takes it off the page and
// off the print, the lines get their full width back, the file stays.
TEST_F(SealOfTheSupplier, NotPrintingTheSealThisTimeTakesItOffPageAndPrintAndKeepsTheFile)
{
    QMenu* menu = openSealMenu(Qt::RightButton);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->title(), QStringLiteral("はんこメニュー"));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("この判子を削除する"));
    chooseMenuEntry(menu, QStringLiteral("今回はこの判子を印刷しない"));
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(win.form.seal().shown());
    EXPECT_EQ(win.line(9)->width(), win.line(10)->width());
    EXPECT_TRUE(printedImages(win.form).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(own));
}

TEST_F(SealOfTheSupplier, OpeningASlipBringsTheSealOfItsSupplierBack)
{
    const qsizetype printed = printedImages(win.form).size();
    chooseMenuEntry(openSealMenu(), QStringLiteral("今回はこの判子を印刷しない"));
    ASSERT_FALSE(box->isVisible());
    saveSlip();
    openSavedSlip();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(win.form.seal().tag(), own);
    EXPECT_EQ(printedImages(win.form).size(), printed);
}

// この判子を削除する asks first (No is the default); Yes deletes the file, and the next lookup
// falls back to the default seal.
TEST_F(SealOfTheSupplier, DeletingTheSealAsksFirstAndTheNextLookupFallsBackToTheDefault)
{
    saveSlip();
    win.prompter.clear();
    chooseMenuEntry(openSealMenu(), QStringLiteral("この判子を削除する"));
    ASSERT_EQ(win.prompter.prompts().size(), 1);
    EXPECT_EQ(win.prompter.prompts()[0].text, hankoDeleteQuestion(own));
    EXPECT_EQ(win.prompter.prompts()[0].defaultAnswer, PromptAnswer::No);
    EXPECT_TRUE(box->isVisible());  // No: nothing changed
    EXPECT_TRUE(QFileInfo::exists(own));
    win.prompter.queue(PromptAnswer::Yes);
    chooseMenuEntry(openSealMenu(), QStringLiteral("この判子を削除する"));
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_FALSE(box->isVisible());
    openSavedSlip();
    EXPECT_EQ(win.form.seal().tag(), defaultSealPath(root));
    EXPECT_TRUE(box->isVisible());
}

TEST(SealWindow, AnUnloadableSealEndsTheSettingsWithStageNine)
{
    Window win;
    ASSERT_TRUE(QDir().mkpath(win.box.dataFolder()));
    ASSERT_TRUE(test::writeAll(QDir(win.box.dataFolder()).filePath(QStringLiteral("rapo7.ini")),
                               test::readAll(test::testData(QStringLiteral("settings/full.ini")))));
    const QString root = locateDataRoot();
    const QString own = supplierSealPath(root, QStringLiteral("株式会社コバル"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(own).absolutePath()));
    ASSERT_TRUE(test::writeAll(own, "not a picture"));
    makeSeal(defaultSealPath(root), 40, 40);
    win.start();
    EXPECT_EQ(win.promptTexts(), QStringList{QStringLiteral("設定ファイル読込みで、一部の旧バージョンの設定項目がリセットされます -9")});
    // The search went on: the default seal shows.
    EXPECT_EQ(win.form.seal().tag(), defaultSealPath(root));
    EXPECT_TRUE(win.page().sealBox()->isVisible());
}

TEST(SealWindow, TheDefaultSealIsWrittenBackAtShutdownOrTheFailureReported)
{
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "blocked" : "written");
        Window win;
        ASSERT_TRUE(QDir().mkpath(win.box.dataFolder()));
        ASSERT_TRUE(test::writeAll(QDir(win.box.dataFolder()).filePath(QStringLiteral("rapo7.ini")),
                                   test::readAll(test::testData(QStringLiteral("settings/full.ini")))));
        const QString root = locateDataRoot();
        const QString def = defaultSealPath(root);
        makeSeal(def, 44, 33);
        win.start();
        ASSERT_EQ(win.form.seal().tag(), def);
        // Replaced on disk while the program runs: shutdown puts the shown seal back.
        ASSERT_TRUE(QFile::remove(def));
        if (blocked)
            ASSERT_TRUE(QDir().mkdir(def));  // a folder where the file was: it cannot be written
        else
            makeSeal(def, 10, 10, Qt::blue);
        win.prompter.clear();
        win.form.close();
        if (blocked) {
            ASSERT_EQ(win.prompter.prompts().size(), 1);
            EXPECT_EQ(win.prompter.prompts()[0].icon, PromptIcon::Exclamation);
            EXPECT_TRUE(win.prompter.prompts()[0].text.contains(QStringLiteral("!.bmp")));
        } else {
            EXPECT_TRUE(win.prompter.prompts().isEmpty());
            QImageReader reader(def);
            EXPECT_EQ(reader.format(), "bmp");
            const QImage back = reader.read();
            EXPECT_EQ(back.size(), QSize(44, 33));
            EXPECT_EQ(back.pixelColor(0, 0), QColor(Qt::red));
        }
    }
}

// The supplier-profile panel in the window: 保存 and 呼出 beside the supplier block open it in
// its place, what it saves and recalls is the window's slip and seal, the window's prompter
// asks its questions, and the picture button in its title band closes it. What the panel and
// the profile files do themselves is the printing library's to show.
TEST(SealWindow, TheSupplierButtonsOpenTheProfilePanelOnTheWindowsSlipAndSeal)
{
    Window win;
    win.start();
    const QString root = win.form.dataRoot();
    ASSERT_TRUE(QDir().mkpath(supplierProfileFolder(root)));
    ASSERT_TRUE(test::writeAll(joinPath(win.box.programFolder(), addressBookProgramName()), "#!"));
    makeSeal(defaultSealPath(root), 30, 30, Qt::blue);
    const QString ownSeal = supplierSealPath(root, QStringLiteral("コバル商店"));
    makeSeal(ownSeal, 60, 60);
    const QString profile = joinPath(supplierProfileFolder(root), QStringLiteral("コバル商店"));

    const QStringList block = {QStringLiteral("〒100-0001"), QStringLiteral("東京都千代田区1-1"), QStringLiteral("コバルビル"),
                               QStringLiteral("コバル商店"), QStringLiteral("TEL 03-0000-0000"), QStringLiteral("登録番号 T1234")};
    for (int k = 0; k < 6; ++k)
        win.doc.setText(F::Text1, 5 + k, block[k]);

    // 保存: the panel opens with its right edge at 呼出's right edge, the focus in its name
    // box; Enter saves the window's supplier lines and closes it.
    win.page().commandS(0)->click();
    TitledPanel* frame = win.form.supplierPanel();
    SupplierProfilePanel* panel = win.form.supplierProfilePanel();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->titleBand()->text(), QStringLiteral("　納品元情報"));
    const QToolButton* recall = win.page().commandS(1);
    EXPECT_EQ(frame->geometry().topRight() + QPoint(1, 0), recall->mapTo(win.form.desk(), QPoint(recall->width(), 0)));
    EXPECT_EQ(panel->actionButton()->text(), QStringLiteral("保存"));
    EXPECT_EQ(QApplication::focusWidget(), panel->nameBox());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(panel->nameBox(), &enter);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(readCp932Lines(profile).lines.mid(2, 6), block);
    EXPECT_TRUE(win.prompter.prompts().isEmpty()) << win.promptTexts().join(' ').toStdString();

    // 呼出: the profile's lines come back into the window's slip and its own seal shows on the
    // page although ラポタ_Data has a default seal.
    for (int k = 0; k < 6; ++k)
        win.doc.setText(F::Text1, 5 + k, QString());
    win.form.loadSeal();
    ASSERT_EQ(win.form.seal().tag(), defaultSealPath(root));
    win.page().commandS(1)->click();
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(panel->actionButton()->text(), QStringLiteral("呼出"));
    clickListEntry(panel->fileList(), QStringLiteral("コバル商店"));
    panel->actionButton()->click();
    EXPECT_FALSE(frame->isVisible());
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(win.doc.text(F::Text1, 5 + k), block[k]) << k;
    EXPECT_EQ(win.form.seal().tag(), ownSeal);
    EXPECT_TRUE(win.page().sealBox()->isVisible());

    // 削除 asks through the window's prompter.
    win.page().commandS(1)->click();
    clickListEntry(panel->fileList(), QStringLiteral("コバル商店"));
    win.prompter.queue(PromptAnswer::Yes);
    panel->deleteButton()->click();
    ASSERT_EQ(win.prompter.prompts().size(), 1);
    EXPECT_EQ(win.prompter.prompts()[0].text, QStringLiteral("コバル商店 を削除しますか？"));
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_TRUE(frame->isVisible());

    // The picture button 31 in the title band closes the panel.
    PictureButton* close = win.form.pictureButton(31);
    ASSERT_NE(close, nullptr);
    click(close, QPoint(3, 3));
    EXPECT_FALSE(frame->isVisible());
}
