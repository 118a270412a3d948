// The slip's lines filled in the real window: a paste from the clipboard with Shift+F7 and a
// file dropped on the slip page; the exports from the toolbar.
#include "common/TextFile.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipExportController.h"
#include "slipfiles/UnsavedSlip.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"
#include "StartedWindow.h"
#include "PressButton.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

class SlipLinesWindow : public test::StartedWindow {
protected:
    SlipLinesWindow()
    {
        doc.setTaxMode(SlipDocument::OuterTax);
        doc.setText(F::TextDay, QStringLiteral("2024/01/15"));
        // The slip as set here counts as saved: the first import asks nothing.
        form.unsavedSlip().markClean();
    }

    void drop(QWidget* target, const QString& path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        mime.setText(QUrl::fromLocalFile(path).toString());  // as file managers offer it too
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }

};

TEST_F(SlipLinesWindow, ShiftF7PastesTheClipboardsRows)
{
    QApplication::clipboard()->setText(QStringLiteral("りんご\t10\t100\nみかん※\t5\t100\n"));
    QWidget* field = form.page()->fieldWidget(F::TextHinmei, 3);
    field->setFocus();
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::ShiftModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    EXPECT_EQ(doc.text(F::TextHinmei, 1), QStringLiteral("みかん※"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1640"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.page()->fieldWidget(F::TextKingaku, 0))->text(), QStringLiteral("1000"));
}

// A single cell, or a row typed without a final line break, still counts; clipboard text
// without any row leaves the slip as it was and says so.
TEST_F(SlipLinesWindow, ShiftF7TakesTheLastRowWithoutALineBreakAndSaysWhenThereIsNoRow)
{
    auto pressShiftF7 = [&] {
        QWidget* field = form.page()->fieldWidget(F::TextMss);
        field->setFocus();
        QApplication::processEvents();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F7, Qt::ShiftModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    };
    QApplication::clipboard()->setText(QStringLiteral("りんご\t10\t100\r\nみかん※\t5\t100"));
    pressShiftF7();
    EXPECT_EQ(doc.text(F::TextHinmei, 1), QStringLiteral("みかん※"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1640"));
    form.unsavedSlip().markClean();
    QApplication::clipboard()->setText(QStringLiteral("箱"));
    pressShiftF7();
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("箱"));
    EXPECT_EQ(doc.text(F::TextHinmei, 1), QString());
    EXPECT_TRUE(prompter.prompts().isEmpty());

    doc.setText(F::TextHinmei, 0, QStringLiteral("書きかけ"));
    doc.setText(F::TextSuu, 0, QStringLiteral("3"));
    for (const char16_t* text : {u"", u"\r\n", u"\t\t\r\n \r\n", u"\n"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        prompter.clear();
        QApplication::clipboard()->setText(QString::fromUtf16(text));
        pressShiftF7();
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts()[0].text, SlipExportController::nothingToPasteText());
        EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
        EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("書きかけ"));
        EXPECT_EQ(doc.text(F::TextSuu, 0), QStringLiteral("3"));
    }
}

TEST_F(SlipLinesWindow, AFileDroppedOnThePageOrAFieldFillsTheLines)
{
    const QString csv = QDir(box.root()).filePath(QStringLiteral("lines.csv"));
    ASSERT_TRUE(test::writeAll(csv, QByteArray("abc,2,300\r\n")));
    drop(form.page(), csv);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("abc"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("660"));

    // On a name box the file is not typed in as its address. The lines of the first drop are
    // a changed slip: いいえ gives them up.
    ASSERT_TRUE(test::writeAll(csv, QByteArray("xyz,1,50\r\n")));
    prompter.queue(PromptAnswer::No);
    drop(form.page()->fieldWidget(F::TextHinmei, 4), csv);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("xyz"));
    EXPECT_EQ(doc.text(F::TextHinmei, 4), QString());
    EXPECT_EQ(prompter.prompts().size(), 1);
}

// A CSV saved by a spreadsheet on Linux is UTF-8 (LibreOffice: no mark, LF; others with a
// mark or CR LF); one from Windows is code page 932. Dropped on the page, each fills the same
// lines.
TEST_F(SlipLinesWindow, ADroppedCsvInUtf8OrCodePage932FillsTheSameLines)
{
    const QString rows = QStringLiteral("りんご,10,100\nみかん※,5,100,,青森\n");
    QString crlf = rows;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QByteArray mark("\xEF\xBB\xBF");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"utf-8 as LibreOffice saves it", rows.toUtf8()},
        {"utf-8 with a mark and CR LF", mark + crlf.toUtf8()},
        {"utf-8 with a mark and LF", mark + rows.toUtf8()},
        {"utf-8 CR LF", crlf.toUtf8()},
        {"code page 932 CR LF", encodeCp932(crlf)},
        {"code page 932 LF", encodeCp932(rows)},
    };
    const QString csv = QDir(box.root()).filePath(QStringLiteral("lines.csv"));
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        doc.setText(F::TextHinmei, 0, QStringLiteral("前の行"));
        ASSERT_TRUE(test::writeAll(csv, f.bytes));
        form.unsavedSlip().markClean();  // as if saved: the drop asks nothing
        drop(form.page(), csv);
        EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("りんご"));
        EXPECT_EQ(doc.text(F::TextHinmei, 1), QStringLiteral("みかん※"));
        EXPECT_EQ(doc.text(F::TextBikou, 1), QStringLiteral("青森"));
        EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1640"));
        EXPECT_TRUE(prompter.prompts().isEmpty());
        prompter.clear();
    }
}

TEST_F(SlipLinesWindow, ToolbarExportsWriteToTheDesktopAndOpenTheFile)
{
    RecordingLauncher launcher;
    form.setLauncher(&launcher);
    test::typeSlip(doc, {.number = "12"});
    prompter.queue(PromptAnswer::Yes);
    prompter.queue(PromptAnswer::Yes);
    pressButton(form, Command::ExportSlipText);
    pressButton(form, Command::ExportSlipCsv);
    const QString base = QDir(box.desktop()).filePath(QStringLiteral("240115 00000012 山田商店"));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".txt")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".csv")));
    ASSERT_EQ(launcher.requests().size(), 2);
    EXPECT_EQ(launcher.requests()[1].target, base + QStringLiteral(".csv"));
}

} // namespace
