// The import window and the manual window, offscreen.
#include "ImportSupport.h"

#include "common/DataRootLock.h"
#include "importtool/CsvPathEdit.h"
#include "importtool/Form1.h"
#include "importtool/Form2.h"
#include "importtool/core/Manual.h"
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QDateTime>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

using namespace ksrapo;
using namespace ksrapo::rapotool;
using ksrapo::test::ImportFixture;

namespace {

// Window tests build Form1 on the fixture's folder, so the folder exists unless a test passes
// another.
struct Window : ImportFixture {
    ScriptedPrompter prompter;

    // Drops the files on the path field as a file manager does.
    static void drop(QWidget* target, const QStringList& paths)
    {
        // Both events are sent synchronously and share the stack-held mime data. The drag-enter
        // must be accepted, or a real drop would never reach the field.
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls.append(QUrl::fromLocalFile(p));
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
    }
};

TEST_F(Window, ShowsTheRegisterAndTakesADroppedCsv)
{
    Form1 w(prompter, folder);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("rapoTool"));
    EXPECT_EQ(w.size(), QSize(312, 206));
    // Equal minimum and maximum sizes make the window fixed; it also offers no minimize or
    // maximize button.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(w.findChild<QLabel*>("Label1_1")->text(), QStringLiteral("登録商品データフォルダ："));
    EXPECT_EQ(w.findChild<QLabel*>("Label1_0")->text(), QStringLiteral("インポート元CSVファイル："));
    EXPECT_EQ(w.command1()->text(), QStringLiteral("インポート"));
    EXPECT_EQ(w.command2()->text(), QStringLiteral("説明書"));
    EXPECT_EQ(QDir::fromNativeSeparators(w.text2()->text()), folder);
    EXPECT_TRUE(w.text2()->isReadOnly());
    // The status line stays hidden while the register folder exists.
    EXPECT_FALSE(w.folderStatus()->isVisible());

    writeCsv({"5,りんご,90"});
    // The field stays empty although no LIST.CSV exists, because the name alone refuses the drop.
    drop(w.text1(), {QDir(dir.path()).filePath("LIST.CSV")});
    EXPECT_TRUE(w.text1()->text().isEmpty());
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("インポートできるのはCSVファイルからのみです"));

    drop(w.text1(), {csv});
    EXPECT_EQ(QDir::fromNativeSeparators(w.text1()->text()), csv);
    prompter.clear();
    w.command1()->click();
    // The scripted prompter takes the question; the completion box follows it.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("インポートが完了しました"));
    EXPECT_EQ(filesOf(5), QStringList{"005りんご"});
    EXPECT_EQ(files().size(), kProductCount);

    // A typed path is taken as it stands.
    w.text1()->setText(dir.filePath("typed.csv"));
    prompter.clear();
    w.command1()->click();
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("指定のファイルは存在しません。パスが正しいか確認して下さい"));
}

// The register lies on a data root that another PC is writing: インポート waits for the lock,
// then says so and changes nothing; once the lock is given back the import goes through and
// leaves no lock behind.
TEST_F(Window, AnImportIntoABusySharedDataRootChangesNothing)
{
    // The register is filled first, so product 5 exists as an empty "005" that must survive the
    // refused import.
    fillRegister();
    writeCsv({"5,りんご,90"});
    const QString lockPath = DataRootLock::pathFor(folder);
    // The lock file names another owner and carries the current time.
    ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent({QStringLiteral("other-pc"), 1,
                                                                     QDateTime::currentMSecsSinceEpoch()})));
    Form1 w(prompter, folder);
    w.show();
    drop(w.text1(), {csv});
    w.command1()->click();
    // The question is asked first; the busy message, naming the lock's owner, follows it.
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_TRUE(prompter.prompts()[1].text.startsWith(DataRootLock::busyText())) << prompter.prompts()[1].text.toStdString();
    EXPECT_TRUE(prompter.prompts()[1].text.contains(QStringLiteral("other-pc"))) << prompter.prompts()[1].text.toStdString();
    EXPECT_EQ(filesOf(5), QStringList{"005"});

    // Deleting the file gives the lock back. The next import completes and must remove the lock it
    // took.
    ASSERT_TRUE(QFile::remove(lockPath));
    prompter.clear();
    w.command1()->click();
    ASSERT_EQ(prompter.prompts().size(), 2);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("インポートが完了しました"));
    EXPECT_EQ(filesOf(5), QStringList{"005りんご"});
    EXPECT_FALSE(QFile::exists(lockPath));
}

// A CSV saved by a spreadsheet on Linux is UTF-8: the window imports it as it imports one from
// Windows.
TEST_F(Window, ImportsAUtf8CsvDroppedOnThePathField)
{
    Form1 w(prompter, folder);
    w.show();
    // The UTF-8 byte order mark. The second file also uses CRLF line ends.
    const QByteArray mark("\xEF\xBB\xBF");
    const struct {
        QByteArray bytes;
        const char* name;
    } files[] = {
        {QStringLiteral("5,みかん,80\n12,牛乳※,198\n").toUtf8(), "005みかん"},
        {mark + QStringLiteral("5,りんご,90\r\n12,牛乳※,198\r\n").toUtf8(), "005りんご"},
    };
    // Both rounds rewrite and drop the same CSV. Product 5 changing from みかん to りんご shows the
    // second import replaced the first.
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(test::writeAll(csv, f.bytes));
        drop(w.text1(), {csv});
        prompter.clear();
        w.command1()->click();
        ASSERT_EQ(prompter.prompts().size(), 2);
        EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("インポートが完了しました"));
        EXPECT_EQ(filesOf(5), QStringList{QString::fromUtf8(f.name)});
        EXPECT_EQ(filesOf(12), QStringList{QStringLiteral("012牛乳※")});
        // The price lands on the first line of the product file; every other line is empty.
        EXPECT_EQ(linesOf(QStringLiteral("012牛乳※")), ksrapo::test::sixLines(QStringLiteral("198")));
    }
}

TEST_F(Window, SaysWhenTheRegisterFolderIsMissing)
{
    const QString missing = dir.filePath("none/登録商品_Data");
    Form1 w(prompter, missing);
    w.show();
    // The missing folder is shown as soon as the window is, before any click.
    EXPECT_TRUE(w.folderStatus()->isVisible());
    EXPECT_EQ(w.folderStatus()->text(), registerFolderMissingText());
    writeCsv({"5,りんご,90"});
    w.text1()->setText(csv);
    w.command1()->click();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
    // Once the main program has made the folder, the message goes.
    ASSERT_TRUE(QDir().mkpath(missing));
    // The prompter is not cleared. The second click checks the folder again, finds it and hides
    // the message.
    w.command1()->click();
    EXPECT_FALSE(w.folderStatus()->isVisible());
}

TEST_F(Window, TheManualFillsItsResizableWindow)
{
    Form1 w(prompter, folder);
    w.show();
    // The manual is modal, so the click below blocks inside its event loop. This zero-delay timer
    // runs inside that loop, checks the dialog, and accepts it so the click returns.
    QTimer::singleShot(0, [&w] {
        Form2* manual = w.manual();
        ASSERT_NE(manual, nullptr);
        EXPECT_TRUE(manual->isModal());
        EXPECT_EQ(manual->windowTitle(), QStringLiteral("説明書"));
        QPlainTextEdit* text = manual->text();
        EXPECT_TRUE(text->isReadOnly());
        EXPECT_EQ(text->toPlainText(), importManualText());
        EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(text->font().family(), QStringLiteral("ＭＳ ゴシック"));
        EXPECT_EQ(text->font().pointSizeF(), 9.0);
        manual->resize(500, 300);
        QCoreApplication::processEvents();
        // After each resize the text edit covers the dialog's whole client area.
        EXPECT_EQ(text->geometry(), manual->rect());
        manual->resize(800, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(text->geometry(), manual->rect());
        manual->accept();
    });
    w.command2()->click();
    // The form keeps its manual after the dialog has closed.
    EXPECT_NE(w.manual(), nullptr);
}

// The question and the completion box of an import open over the tool's window, within the
// screen, also while another window is the active one (or none is).
TEST_F(Window, MessageBoxesOpenOverTheToolsWindow)
{
    fillRegister();
    writeCsv({"5,りんご,90"});
    // QtPrompter shows real message boxes, each in its own modal loop. A timer has to find and
    // answer them.
    QtPrompter boxes;
    Form1 w(boxes, folder);
    w.move(40, 40);
    w.show();
    QWidget other;
    other.setGeometry(300, 200, 400, 300);
    other.show();
    // Another window is made active, so the boxes cannot simply follow the active window.
    other.activateWindow();
    QCoreApplication::processEvents();
    w.text1()->setText(csv);

    QList<QPointer<QWidget>> owners;
    QList<QRect> frames;
    QStringList texts;
    QTimer answer;
    answer.setInterval(20);
    // Every 20 ms the timer looks for a visible modal box and records its parent, frame and text.
    // Clicking OK on the question lets the import run, and clicking it on the completion box ends
    // the command.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        owners << box->parentWidget();
        frames << box->frameGeometry();
        texts << box->text();
        box->button(QMessageBox::Ok)->click();
    });
    answer.start();
    w.command1()->click();
    answer.stop();
    // Only two boxes appear, the question and the completion, because no row is skipped.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1], QStringLiteral("インポートが完了しました"));
    // availableGeometry leaves out the areas the screen reserves, such as panels.
    const QRect screen = w.screen()->availableGeometry();
    for (int k = 0; k < owners.size(); ++k) {
        EXPECT_EQ(owners[k].data(), &w) << texts[k].toStdString();
        EXPECT_TRUE(screen.contains(frames[k])) << texts[k].toStdString();
        // Over the tool's window, not over the other one.
        EXPECT_TRUE(frames[k].intersects(w.frameGeometry())) << texts[k].toStdString();
    }
}

// The manual opens whole on a screen smaller than its usual size, its title bar on the screen.
// The screen is that of a child run of this test on an offscreen screen of 640 × 420.
TEST(ManualWindow, OpensWholeOnASmallScreen)
{
    // The parent run starts this same test binary as a child, with only this test selected. The
    // child runs on one 640 × 420 offscreen screen described in a config file. The environment
    // variable marks the child, so the child runs the checks instead of starting another child.
    if (!qEnvironmentVariableIsSet("KSRAPO_SMALL_SCREEN_RUN")) {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        ASSERT_TRUE(ksrapo::test::writeAll(
            config, R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 640, "height": 420, "logicalDpi": 96}]})"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("KSRAPO_SMALL_SCREEN_RUN"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ManualWindow.OpensWholeOnASmallScreen")});
        ASSERT_TRUE(child.waitForFinished(30000));
        // The child's merged output is shown only when it fails.
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // The form's screen is read before the window is shown, to confirm the child really runs on
    // the small screen.
    Form1 w(prompter, dir.path());
    const QRect screen = w.screen()->availableGeometry();
    ASSERT_EQ(screen.size(), QSize(640, 420));
    // The manual is opened from the top-left corner and from the middle of the screen.
    // frameGeometry includes the title bar, so its top shows that the title bar stays on the
    // screen.
    for (const QPoint at : {QPoint(0, 0), QPoint(320, 200)}) {
        w.move(at);
        w.show();
        QCoreApplication::processEvents();
        QRect frame;
        // The modal dialog blocks the click, so its frame is read and the dialog closed from
        // within its own loop.
        QTimer::singleShot(0, [&] {
            frame = w.manual()->frameGeometry();
            w.manual()->accept();
        });
        w.command2()->click();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_GE(frame.top(), screen.top());
    }
}

} // namespace
