// The slip's lines filled in the real window: a paste from the clipboard with Shift+F7 and a
// file dropped on the slip page; the exports from the toolbar.
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"
#include "StartedWindow.h"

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

TEST_F(SlipLinesWindow, AFileDroppedOnThePageOrAFieldFillsTheLines)
{
    const QString csv = QDir(box.root()).filePath(QStringLiteral("lines.csv"));
    ASSERT_TRUE(test::writeAll(csv, QByteArray("abc,2,300\r\n")));
    drop(form.page(), csv);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("abc"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("660"));

    // On a name box the file is not typed in as its address.
    ASSERT_TRUE(test::writeAll(csv, QByteArray("xyz,1,50\r\n")));
    drop(form.page()->fieldWidget(F::TextHinmei, 4), csv);
    EXPECT_EQ(doc.text(F::TextHinmei, 0), QStringLiteral("xyz"));
    EXPECT_EQ(doc.text(F::TextHinmei, 4), QString());
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(SlipLinesWindow, ToolbarExportsWriteToTheDesktopAndOpenTheFile)
{
    RecordingLauncher launcher;
    form.setLauncher(&launcher);
    doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    doc.setText(F::TextUserNo, QStringLiteral("12"));
    prompter.queue(PromptAnswer::Yes);
    prompter.queue(PromptAnswer::Yes);
    form.dispatch(7, 1, 0);   // テキスト
    form.dispatch(17, 1, 0);  // CSV
    const QString base = QDir(box.desktop()).filePath(QStringLiteral("240115 00000012 山田商店"));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".txt")));
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".csv")));
    ASSERT_EQ(launcher.requests().size(), 2);
    EXPECT_EQ(launcher.requests()[1].target, base + QStringLiteral(".csv"));
}

} // namespace
