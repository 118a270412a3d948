// Rendering for real: the slip into a PDF file, and the print command from the dialog's
// result to the finished job.
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "printing/QtPrintSurface.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/SlipPrint.h"
#include "printing/ui/PrintPipeline.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace ksrapo;
using ksrapo::test::readAll;
using ksrapo::test::Sandbox;

namespace {

// The number of page objects of a PDF file.
int pdfPageCount(const QString& path)
{
    // Latin-1 maps every byte to one character, so binary streams in the PDF cannot fail decoding.
    const QString text = QString::fromLatin1(readAll(path));
    // The negative lookahead keeps /Pages, the page tree node, from being counted as a page.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
}

// Fills the date, kind, number and customer (row 3 of Text1), and seven item rows with quantities
// 1 to 7 at 1200 each.
void fillSlip(SlipDocument& slip)
{
    slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
    slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
    slip.setText(SlipField::TextUserNo, QStringLiteral("00000012"));
    slip.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    for (int i = 0; i < 7; ++i) {
        slip.setText(SlipField::TextHinmei, i, QStringLiteral("りんご ") + QString::number(i + 1));
        slip.setText(SlipField::TextSuu, i, QString::number(i + 1));
        slip.setText(SlipField::TextTanka, i, QStringLiteral("1200"));
    }
}

TEST(PdfPrint, SlipWithThreeCopiesBecomesATwoPagePdf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slip.pdf"));
    SlipDocument slip;
    fillSlip(slip);
    SlipSettings settings;
    for (int i = 0; i < 3; ++i)
        settings.clickCopy(i, true);
    {
        auto writer = makePdfWriter(path);
        QtPrintSurface surface(writer.get());
        PrintSlip(surface, slip, settings);
        EXPECT_TRUE(surface.finish());
        EXPECT_EQ(surface.pageCount(), 2);
    }
    ASSERT_TRUE(QFile::exists(path));
    // The page count is checked twice: by the surface's own count, and by the page objects in the
    // written file.
    EXPECT_EQ(pdfPageCount(path), 2);
}

TEST(PdfPrint, RecordingMeasuresTextsAsThePdfDoes)
{
    QTemporaryDir dir;
    auto writer = makePdfWriter(dir.filePath(QStringLiteral("m.pdf")));
    QtPrintSurface pdf(writer.get());
    RecordingPrintSurface recording;
    // Two faces are checked, one of them at a fractional size and in bold. The texts include
    // leading spaces and a CRLF line break, so multi-line height is compared too.
    for (const PrintFont& font : {PrintFont{QStringLiteral("ＭＳ 明朝"), 9, false},
                                  PrintFont{QStringLiteral("ＭＳ Ｐゴシック"), 11.25, true}}) {
        pdf.setFont(font);
        recording.setFont(font);
        for (const QString& text : {QStringLiteral("とても長い品名の商品"), QStringLiteral("   \\1,500-"),
                                    QStringLiteral("一行目\r\n二行目")}) {
            const MmSize a = pdf.textExtent(text);
            const MmSize b = recording.textExtent(text);
            EXPECT_GT(a.width.value(), 5);
            // Recording and PDF must agree within 0.05 mm. Otherwise layout measured on the
            // recording would not match the real output.
            EXPECT_NEAR(a.width.value(), b.width.value(), 0.05) << text.toStdString();
            EXPECT_NEAR(a.height.value(), b.height.value(), 0.05) << text.toStdString();
        }
    }
    // In the fixed-pitch face "\" is as wide as a digit: amounts stay aligned.
    pdf.setFont({QStringLiteral("ＭＳ 明朝"), 9, false});
    // The backslash is compared with a digit within 0.01 mm.
    EXPECT_NEAR(pdf.textExtent(QStringLiteral("\\")).width.value(), pdf.textExtent(QStringLiteral("0")).width.value(),
                0.01);
    pdf.finish();
}

class PrintCommandTest : public ::testing::Test {
protected:
    void SetUp() override { fillSlip(slip); }

    // Runs the print command with scripted hooks. askPdfPath records each proposal and answers
    // pdfAnswer. beforePrint counts the saves and returns saveGoesThrough. The returned outcome
    // shows where the command stopped.
    PrintCommandOutcome run(const QString& dialogResult, const QString& pdfAnswer)
    {
        PrintCommandHooks hooks;
        hooks.showPrintDialog = [dialogResult](const PrintRenderer&) { return dialogResult; };
        hooks.askPdfPath = [this, pdfAnswer](const QString& proposed) {
            proposals << proposed;
            return pdfAnswer;
        };
        hooks.beforePrint = [this] {
            ++saves;
            return saveGoesThrough;
        };
        const PrintRenderer renderer = [this](PrintSurface& surface) { PrintSlip(surface, slip, settings, {}); };
        // The slip file name given here is the base from which the proposed PDF name is made.
        return runPrintCommand(printer, renderer, QStringLiteral("240115_00000012_山田商店"), hooks, &prompter);
    }

    Sandbox sandbox;
    CurrentPrinter printer{kPdfPrinterEntry};
    SlipDocument slip;
    SlipSettings settings;
    ScriptedPrompter prompter;
    QStringList proposals;
    int saves = 0;
    bool saveGoesThrough = true;
};

// A "1" from the dialog stops before both the save and the question for a PDF path.
TEST_F(PrintCommandTest, CancelStopsBeforeAnythingIsSaved)
{
    EXPECT_EQ(run(QStringLiteral("1"), QStringLiteral("/never")), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(proposals.isEmpty());
}

TEST_F(PrintCommandTest, PdfIsProposedOnTheDesktopUnderTheSlipFileName)
{
    const QString target = QDir(sandbox.root()).filePath(QStringLiteral("out.pdf"));
    EXPECT_EQ(run(QStringLiteral("0"), target), PrintCommandOutcome::Printed);
    EXPECT_EQ(proposals,
              QStringList{QDir(sandbox.desktop()).filePath(QStringLiteral("240115_00000012_山田商店.pdf"))});
    EXPECT_EQ(saves, 1);
    // Seven item rows on one page confirm that the output is a single sheet.
    EXPECT_EQ(pdfPageCount(target), 1);  // the main set and 控1 share one sheet
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// The next PDF file is proposed in the folder the last one went to, and on the desktop again
// once that folder is gone; a cancelled choice changes nothing.
TEST_F(PrintCommandTest, PdfIsProposedWhereTheLastWentWhileThatFolderIsThere)
{
    const QString folder = QDir(sandbox.root()).filePath(QStringLiteral("控え"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("240115_00000012_山田商店.pdf");
    const QString onDesktop = QDir(sandbox.desktop()).filePath(name);
    // The proposals are traced run by run. The first goes to the desktop. After a print into 控え,
    // the next goes to 控え. The run cancelled with an empty answer leaves that unchanged, so the
    // third proposal is 控え again. Once 控え is removed, the proposal falls back to the desktop.
    EXPECT_EQ(run(QStringLiteral("0"), QDir(folder).filePath(QStringLiteral("a.pdf"))), PrintCommandOutcome::Printed);
    EXPECT_EQ(run(QStringLiteral("0"), QString()), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(run(QStringLiteral("0"), QDir(folder).filePath(QStringLiteral("b.pdf"))), PrintCommandOutcome::Printed);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(run(QStringLiteral("0"), QString()), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(proposals, (QStringList{onDesktop, QDir(folder).filePath(name), QDir(folder).filePath(name), onDesktop}));
}

// The path is asked before beforePrint, since an empty answer leaves saves at 0 with one proposal
// made.
TEST_F(PrintCommandTest, NoPdfFileChosenMeansNoPrintAndNoSave)
{
    EXPECT_EQ(run(QStringLiteral("0"), QString()), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(proposals.size(), 1);
}

// A save before the print that does not go through (いいえ to the overwrite question) stops
// the print: no PDF file and no further message.
TEST_F(PrintCommandTest, ASaveThatDoesNotGoThroughStopsThePrint)
{
    saveGoesThrough = false;
    const QString target = QDir(sandbox.root()).filePath(QStringLiteral("out.pdf"));
    EXPECT_EQ(run(QStringLiteral("0"), target), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(PrintCommandTest, AJobThatCannotBeWrittenIsReportedAfterTheSave)
{
    // The folder "missing" is never created, so writing fails after the save has already run.
    const QString target = QDir(sandbox.root()).filePath(QStringLiteral("missing/out.pdf"));
    EXPECT_EQ(run(QStringLiteral("0"), target), PrintCommandOutcome::Failed);
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(prompter.prompts().size(), 1);
    // The reason follows the file's name.
    const QString text = prompter.prompts()[0].text;
    // The message is "印刷できませんでした", then the path, then the write error, each on its own line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("印刷できませんでした\n") + target + QStringLiteral("\nファイルを書き込めません: ")))
        << text.toStdString();
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("印刷"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
}

TEST_F(PrintCommandTest, WindowHooksShowTheDialogWithAPreviewAndAskThePdfPath)
{
    // The lister gives one printer, and ScriptedFileDialogs hands back the queued path for the
    // save request.
    FormPrt dialog(printer, QDir(sandbox.root()).filePath(QStringLiteral("ksprtksrapo")), nullptr,
                   [] { return QStringList{QStringLiteral("Office_Laser")}; });
    ScriptedFileDialogs files;
    files.queue(QStringLiteral("/chosen.pdf"));
    const PrintCommandHooks hooks = windowPrintHooks(dialog, files);

    bool previewOffered = false;
    // With a zero delay this runs inside the dialog's own loop started by showPrintDialog. There
    // it reads the preview button's state, then clicks 印刷開始.
    QTimer::singleShot(0, &dialog, [&] {
        previewOffered = dialog.previewButton()->isEnabled();
        dialog.commandPrt(0)->click();
    });
    EXPECT_EQ(hooks.showPrintDialog([this](PrintSurface& surface) { PrintSlip(surface, slip, settings, {}); }),
              QStringLiteral("0"));
    EXPECT_TRUE(previewOffered);
    // Once the dialog returns, the preview button is disabled again.
    EXPECT_FALSE(dialog.previewButton()->isEnabled());  // no stale preview for the next print

    EXPECT_EQ(hooks.askPdfPath(QStringLiteral("/proposed.pdf")), QStringLiteral("/chosen.pdf"));
    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(files.requests()[0].kind, FileDialogRequest::Save);
    EXPECT_EQ(files.requests()[0].caption, QStringLiteral("PDFファイルの保存先"));
    EXPECT_EQ(files.requests()[0].proposed, QStringLiteral("/proposed.pdf"));
    // windowPrintHooks leaves beforePrint empty.
    EXPECT_FALSE(hooks.beforePrint);  // the document's own step is its command's
}

} // namespace
