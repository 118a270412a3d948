// The product register's files as the main window meets them: a CSV dropped on the CSV button
// whose rows repeat a number or hold quoted cells, odd files (a FIFO, a link to /dev/zero, a
// huge sparse file) in the register while F3 searches, and the prices the two product lists
// show beside the names.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Commands.h"
#include "platform/Prompter.h"
#include "products/ProductsController.h"
#include "products/ui/ProductListEntries.h"
#include "products/ui/ProductPickerList.h"
#include "products/ui/ProductRegisterFrame.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"
#include "PressButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "support/WindowInput.h"

using namespace ksrapo;
using F = SlipField;

using ksrapo::test::key;
using ksrapo::test::type;

namespace {

constexpr int kDeadlineMs = 5000;


// Once the deadline has passed, opens the FIFO's writing end again and again until stopped, so
// that a reader stuck on it returns and the test fails on its time instead of hanging.
class FifoWatchdog {
public:
    FifoWatchdog(const QString& fifo, int ms) : m_path(QFile::encodeName(fifo))
    {
        m_thread = std::thread([this, ms] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            while (!m_stop) {
                const int fd = ::open(m_path.constData(), O_RDWR | O_NONBLOCK);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~FifoWatchdog()
    {
        m_stop = true;
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

private:
    QByteArray m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The main window over a register that exists before it starts (so that a test can put files
// into it that start-up already finds).
class ProductFilesWindow : public ::testing::Test {
protected:
    ProductFilesWindow() : folder(productRegisterFolder(locateDataRoot())) { prepareProductRegister(locateDataRoot(), true); }

    void start()
    {
        form = std::make_unique<test::ProgramWindow>(ctx);
        form->runStartup();
        form->show();
        form->activateWindow();
        doc.setText(F::TextDay, QStringLiteral("2024/05/01"));
        QApplication::processEvents();
    }
    void put(const QString& fileName, const QStringList& lines)
    {
        const int n = productNumberOf(fileName);
        QFile::remove(QDir(folder).filePath(productNumberText(n)));
        ASSERT_TRUE(writeCp932Lines(QDir(folder).filePath(fileName), lines).ok);
    }
    ProductRegisterFrame& frame() { return *form->settingsPanel()->productRegister(); }
    ProductPickerList& list() { return *form->productList(); }
    SlipPage& page() { return *form->page(); }
    QWidget* focused() { return QApplication::focusWidget(); }
    void dropOnCsvButton(const QStringList& lines)
    {
        const QString path = QDir(box.root()).filePath(QStringLiteral("drop%1.csv").arg(++drops));
        ASSERT_TRUE(writeCp932Lines(path, lines).ok);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        prompter.queue(PromptAnswer::Ok);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame().command3(), &drop);
        QApplication::processEvents();
    }
    QString priceShown(QListWidget* w, int row) { return w->item(row)->data(kProductPriceRole).toString(); }

    test::Sandbox box;
    QString folder;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    StartupContext ctx{{}, &doc};
    std::unique_ptr<Form1> form;
    int drops = 0;
};

// Dropped twice on the CSV button, two rows of one number leave the later row's product; the
// quoted cells of a spreadsheet are one cell each, with the reduced-rate mark.
TEST_F(ProductFilesWindow, ACsvDroppedOnTheCsvButtonKeepsEveryProduct)
{
    start();
    form->run(Command::OpenProductRegister);
    for (int round = 1; round <= 2; ++round) {
        prompter.clear();
        dropOnCsvButton({QStringLiteral("5,みかん,80"), QStringLiteral("5,りんご,90"),
                         QStringLiteral("031,\"フルーツサンド（いちご,キウイ）※\",480,要冷蔵")});
        ASSERT_EQ(prompter.prompts().size(), 1) << prompter.prompts().value(prompter.prompts().size() - 1).text.toStdString();
        EXPECT_EQ(frame().file1()->item(5)->text(), QStringLiteral("005りんご")) << round;
        EXPECT_EQ(frame().file1()->item(31)->text(), QStringLiteral("031フルーツサンド（いちご，キウイ）※"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1000);
    }
    // The list shows each price beside its name, and the fields the product itself.
    EXPECT_EQ(priceShown(frame().file1(), 5), QStringLiteral("90円"));
    EXPECT_EQ(priceShown(frame().file1(), 31), QStringLiteral("480円"));
    EXPECT_EQ(priceShown(frame().file1(), 6), QString());
    frame().file1()->setCurrentRow(31);
    QApplication::processEvents();
    EXPECT_EQ(frame().textTouroku(0)->text(), QStringLiteral("フルーツサンド（いちご，キウイ）"));
    EXPECT_EQ(frame().textTouroku(1)->text(), QStringLiteral("480"));
    EXPECT_EQ(frame().textTouroku(3)->text(), QStringLiteral("要冷蔵"));
    EXPECT_TRUE(frame().checkTourokuZei()->isChecked());
}

// Both lists show prices: the register list from the files when the panel opens and after a
// registration, the picker list from the register it last read.
TEST_F(ProductFilesWindow, TheProductListsShowPrices)
{
    put(QStringLiteral("012りんご※"), {QStringLiteral(" 1200"), QStringLiteral("青森")});
    put(QStringLiteral("013水"), {QString(), QString()});
    start();
    form->run(Command::OpenProductRegister);
    EXPECT_EQ(priceShown(frame().file1(), 12), QStringLiteral("1,200円"));
    EXPECT_EQ(priceShown(frame().file1(), 13), QStringLiteral("0円"));  // a named product without price
    EXPECT_EQ(priceShown(frame().file1(), 0), QString());              // an empty product
    frame().file1()->setCurrentRow(13);
    QApplication::processEvents();
    frame().textTouroku(1)->setFocus();
    QApplication::processEvents();  // the field selects its text once it has the focus
    frame().textTouroku(1)->selectAll();
    type(QStringLiteral("98"));
    frame().command1()->click();
    QApplication::processEvents();
    EXPECT_EQ(priceShown(frame().file1(), 13), QStringLiteral("98円"));
    pressButton(*form, Command::CloseSettingsPanel);  // closing the panel makes the picker read the register again
    QApplication::processEvents();

    page().productButton(0)->click();
    QApplication::processEvents();
    ASSERT_TRUE(list().isVisible());
    EXPECT_EQ(list().item(12)->text(), QStringLiteral("012りんご※"));
    EXPECT_EQ(priceShown(&list(), 12), QStringLiteral("1,200円"));
    EXPECT_EQ(priceShown(&list(), 13), QStringLiteral("98円"));
    EXPECT_EQ(priceShown(&list(), 14), QString());
}

// A FIFO, a link to /dev/zero and a 2 GiB sparse file among the product files: F3 in a name
// field and in the list finds the product at once, without waiting on any of them.
TEST_F(ProductFilesWindow, F3FindsProductsPastOddFilesWithoutWaiting)
{
    put(QStringLiteral("012りんご"), {QStringLiteral(" 120"), QString()});
    put(QStringLiteral("020りんごジャム"), {QStringLiteral(" 450"), QString()});
    const QString fifo = QDir(folder).filePath(QStringLiteral("005ふぃふぉ"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), QDir(folder).filePath(QStringLiteral("006ぜろ"))));
    {
        const QByteArray sparse = QFile::encodeName(QDir(folder).filePath(QStringLiteral("007おおきい")));
        const int fd = ::open(sparse.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const bool grown = ::ftruncate(fd, off_t(2) * 1024 * 1024 * 1024) == 0;
        ::close(fd);
        ASSERT_TRUE(grown);
    }
    QElapsedTimer clock;
    clock.start();
    {
        FifoWatchdog watchdog(fifo, kDeadlineMs);
        start();
        page().focusField(F::TextHinmei, 0);
        QApplication::processEvents();
        type(QStringLiteral("りんご"));
        key(focused(), Qt::Key_F3);
        ASSERT_TRUE(list().isVisible());
        EXPECT_EQ(list().currentRow(), 12);
        key(&list(), Qt::Key_F3);
        EXPECT_EQ(list().currentRow(), 20);
    }
    EXPECT_LT(clock.elapsed(), kDeadlineMs) << "the window waited on a file of the register";
    // The odd files are entries of the list all the same (their names are searched).
    EXPECT_EQ(list().item(5)->text(), QStringLiteral("005ふぃふぉ"));
    EXPECT_EQ(priceShown(&list(), 6), QString());
}

} // namespace
