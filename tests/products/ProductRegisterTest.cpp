// The register on disk: the 1000 files, the check from one listing, the adoption of legacy
// products, the registration through the register frame and its refusals.
#include "ProductsTestSupport.h"

#include "common/DataRootLock.h"
#include "common/Folders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ksrapo;
using namespace ksrapo::test;

namespace {

using Outcome = ProductRegisterForm::RegisterOutcome;

TEST_F(RegisterFixture, AFreshRegisterHoldsTheThousandEmptyProducts)
{
    // The fixture's register starts with exactly 1000 files, named 000 to 999 in name order.
    const QStringList names = files();
    ASSERT_EQ(names.size(), 1000);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(names[n], productNumberText(n));
    // An empty product is five empty lines, each ending in CRLF.
    EXPECT_EQ(readAll(joinPath(folder, QStringLiteral("999"))), QByteArray("\r\n\r\n\r\n\r\n\r\n"));
}

TEST(ProductRegisterPrepare, DuplicatesGapsAndLegacyProductsEndWithOneFilePerNumber)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString folder = productRegisterFolder(root);
    QDir().mkpath(folder);
    QDir().mkpath(legacyProductFolder(root));
    ProductRegister reg(folder);
    reg.createEmptyProducts();
    // This builds every kind of fault. 345 is missing. 012 has a second file. 013 has three files
    // (013, 013あ, 013い). The legacy folder holds products with two-digit numbers.
    QFile::remove(joinPath(folder, QStringLiteral("345")));
    for (const QString& extra : {QStringLiteral("012りんご"), QStringLiteral("013あ"), QStringLiteral("013い")})
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, extra), {QStringLiteral(" 10"), QString()}).ok);
    ASSERT_TRUE(writeCp932Lines(joinPath(legacyProductFolder(root), QStringLiteral("05みかん")), {QStringLiteral("80")}).ok);
    ASSERT_TRUE(writeCp932Lines(joinPath(legacyProductFolder(root), QStringLiteral("07x")), {QStringLiteral("7")}).ok);

    // The folder now holds 1000 - 1 + 3 = 1002 files. The count is off, so the check runs even
    // without always-check.
    const RegisterCheckResult r = prepareProductRegister(root, false);

    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 1000);
    for (int n = 0; n < 1000; ++n)
        ASSERT_EQ(productNumberOf(names[n]), n) << names[n].toStdString();
    // Legacy 05 becomes 005 with its price line, replacing the empty 005. Of several files of one
    // number, a named file beats the bare one, and 013い, last in name order, beats 013あ.
    EXPECT_EQ(names[5], QStringLiteral("005みかん"));
    EXPECT_EQ(readCp932Lines(joinPath(folder, names[5])).lines.value(0), QStringLiteral("80"));
    EXPECT_EQ(names[7], QStringLiteral("007x"));
    EXPECT_EQ(names[12], QStringLiteral("012りんご"));
    EXPECT_EQ(names[13], QStringLiteral("013い"));
    EXPECT_EQ(names[345], QStringLiteral("345"));
    EXPECT_EQ(readCp932Lines(joinPath(folder, names[345])).lines, emptyProductLines());
    // Two renamed (the legacy products), one created (345).
    EXPECT_EQ(r.renamed, 2);
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(r.deleted, 5);  // the empty 005, 007, 012 and 013, and 013あ
    // The legacy folder is kept under the adopted name, not left in place.
    EXPECT_TRUE(QFileInfo(adoptedLegacyProductFolder(root)).isDir());
    EXPECT_FALSE(QFileInfo::exists(legacyProductFolder(root)));
    EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join(QLatin1Char('\n')).toStdString();
}

// A FIFO in the legacy folder is not opened (it would hold up the start until someone wrote
// to it): it stays behind in the renamed folder, and the other products are adopted.
TEST(ProductRegisterPrepare, AFifoInTheLegacyFolderDoesNotHoldUpTheStart)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(legacyProductFolder(root));
    ASSERT_TRUE(writeCp932Lines(joinPath(legacyProductFolder(root), QStringLiteral("05みかん")), {QStringLiteral("80")}).ok);
    const QByteArray fifo = QFile::encodeName(joinPath(legacyProductFolder(root), QStringLiteral("06ふぃふぉ")));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Should the start open the FIFO, a writer comes after three seconds and the time tells.
    std::atomic<bool> done{false};
    // The writer waits up to three seconds (300 × 10 ms). After that, until the start is done, it
    // keeps opening the FIFO read-write and non-blocking, which would free a reader stuck on it.
    // It tries both the adopted path and the old path, because the folder is renamed during the
    // start.
    std::thread writer([&] {
        for (int k = 0; k < 300 && !done; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            const int fd = ::open(QFile::encodeName(joinPath(adoptedLegacyProductFolder(root), QStringLiteral("06ふぃふぉ"))).constData(),
                                  O_RDWR | O_NONBLOCK);
            const int fd2 = ::open(fifo.constData(), O_RDWR | O_NONBLOCK);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (int f : {fd, fd2})
                if (f >= 0)
                    ::close(f);
        }
    });
    QElapsedTimer clock;
    clock.start();
    const RegisterCheckResult r = prepareProductRegister(root, false);
    const qint64 took = clock.elapsed();
    done = true;
    writer.join();
    // A start that had opened the FIFO would have waited for the writer, taking three seconds or
    // more.
    EXPECT_LT(took, 3000);
    const QString folder = productRegisterFolder(root);
    EXPECT_TRUE(QFileInfo::exists(joinPath(folder, QStringLiteral("005みかん"))));
    EXPECT_FALSE(QFileInfo::exists(joinPath(folder, QStringLiteral("006ふぃふぉ"))));
    // The FIFO is not adopted, yet the register still has 1000 files, and the FIFO shows up as an
    // unreadable product in the failures.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1000);
    EXPECT_TRUE(r.failures.contains(QStringLiteral("読み込めません: 06ふぃふぉ"))) << r.failures.join(QLatin1Char('\n')).toStdString();
}

TEST(ProductRegisterPrepare, AThousandFilesWithADuplicateAreCheckedOnlyWhenAlwaysChecking)
{
    // A gap at 345 and a second file of 013: still 1000 files, so only the always-check flag
    // (the register check of ksrapo-cli products check and of the settings) finds them.
    const struct {
        bool alwaysCheck;
        int created, deleted;
    } cases[] = {{true, 1, 1}, {false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alwaysCheck);
        QTemporaryDir dir;
        const QString folder = productRegisterFolder(dir.path());
        QDir().mkpath(folder);
        ProductRegister(folder).createEmptyProducts();
        QFile::remove(joinPath(folder, QStringLiteral("345")));
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, QStringLiteral("013牛乳")), {QStringLiteral(" 198"), QString()}).ok);
        ASSERT_EQ(QDir(folder).entryList(QDir::Files).size(), 1000);

        const RegisterCheckResult r = prepareProductRegister(dir.path(), c.alwaysCheck);
        EXPECT_EQ(r.created, c.created);
        EXPECT_EQ(r.deleted, c.deleted);
        EXPECT_EQ(QFileInfo::exists(joinPath(folder, QStringLiteral("345"))), c.alwaysCheck);
        EXPECT_EQ(QFileInfo::exists(joinPath(folder, QStringLiteral("013"))), !c.alwaysCheck);
    }
}

TEST_F(RegisterFixture, ANumbersProductIsItsLastFileAndTheFileJustWritten)
{
    // Two files of 013 before a check: the last in name order is product 013 (the one the
    // check keeps).
    ASSERT_TRUE(writeCp932Lines(joinPath(folder, QStringLiteral("013あ")), {QStringLiteral(" 1"), QString()}).ok);
    ASSERT_TRUE(writeCp932Lines(joinPath(folder, QStringLiteral("013い")), {QStringLiteral(" 2"), QString()}).ok);
    reg.reload();
    // Without times to compare in the lists, the last file in name order stands for the number,
    // and both the product and the entries follow it.
    EXPECT_EQ(reg.fileNameOf(13), QStringLiteral("013い"));
    EXPECT_EQ(reg.product(13).price(), QStringLiteral("2"));
    EXPECT_EQ(reg.entries().at(13), QStringLiteral("013い"));

    // The old file of 040 cannot be removed (a folder took its place after the listing): the
    // product just registered is product 040 all the same, though its name sorts first.
    put(40, QStringLiteral("040りんご"), {QStringLiteral(" 120"), QString()});
    // The path becomes a folder, so the old file cannot be removed when 040 is registered again.
    QFile::remove(joinPath(folder, QStringLiteral("040りんご")));
    QDir().mkpath(joinPath(folder, QStringLiteral("040りんご/x")));
    EXPECT_EQ(enter(40, QStringLiteral("あめ"), QStringLiteral("50"), QString(), false), Outcome::Registered);
    EXPECT_EQ(reg.fileNameOf(40), QStringLiteral("040あめ"));
    EXPECT_EQ(reg.product(40).name, QStringLiteral("あめ"));
    EXPECT_EQ(reg.entries().at(40), QStringLiteral("040あめ"));
}

TEST_F(RegisterFixture, RegisteringWritesNameMarkPriceAndRemark)
{
    struct Case {
        int number;
        QString name, price, remark;
        bool box;
        QString file;
        QStringList lines;
        bool readsReduced;
    };
    // Each row gives what is typed, the file name and lines written, and whether reading it back
    // shows the mark. Half-width text in the name and remark is written full-width. A price is
    // written with a leading blank, but "-5" is not. A price is cut at its first non-digit
    // ("1,200円" gives " 1"), and an empty price gives " 0". The box adds ※ to the file name. A
    // name already ending in ※ reads as reduced without the box. An empty name leaves the bare
    // number.
    const Case cases[] = {
        {12, "A/B 100g", "120", "", false, "012Ａ／Ｂ　１００ｇ", {" 120", "", "", "", ""}, false},
        {123, "りんご", "98", "青森", true, "123りんご※", {" 98", "青森", "", "", ""}, true},
        {200, "牛乳※", "-5", "a,b", false, "200牛乳※", {"-5", "ａ，ｂ", "", "", ""}, true},
        {201, "", "", "", false, "201", {" 0", "", "", "", ""}, false},
        {202, "abc", "1,200円", "", false, "202abc", {" 1", "", "", "", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_EQ(enter(c.number, c.name, c.price, c.remark, c.box), Outcome::Registered);
        EXPECT_EQ(reg.fileNameOf(c.number), c.file);
        EXPECT_EQ(linesOf(c.file), c.lines);
        EXPECT_EQ(reg.product(c.number).reduced, c.readsReduced);
        // Each registration replaces the number's file, so the count stays 1000.
        EXPECT_EQ(files().size(), 1000);
    }
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(RegisterFixture, ShowProductReadsTheFileAndRegisteringMovesOn)
{
    // The price is read with its blanks trimmed. The ※ in the file name ticks the mark box and is
    // left out of the name field.
    put(7, QStringLiteral("007牛乳※"), {QStringLiteral("  1200  "), QStringLiteral("冷蔵")});
    form.select(7);
    EXPECT_EQ(form.field(ProductRegisterForm::Name), QStringLiteral("牛乳"));
    EXPECT_EQ(form.field(ProductRegisterForm::Price), QStringLiteral("1200"));
    EXPECT_EQ(form.field(ProductRegisterForm::Number), QStringLiteral("007"));
    EXPECT_EQ(form.field(ProductRegisterForm::Remark), QStringLiteral("冷蔵"));
    EXPECT_TRUE(form.reducedMark());
    // An empty product shows price 0 and no mark.
    form.select(8);
    EXPECT_EQ(form.field(ProductRegisterForm::Price), QStringLiteral("0"));
    EXPECT_FALSE(form.reducedMark());

    // Registering moves the selection to the next number. At 999 it stays on 999.
    form.select(998);
    form.RegisterProduct();
    EXPECT_EQ(form.selected(), 999);
    EXPECT_EQ(form.field(ProductRegisterForm::Number), QStringLiteral("999"));
    form.RegisterProduct();
    EXPECT_EQ(form.selected(), 999);
    // closeRegister returns true only when something was registered since the last close, and it
    // clears the changed flag.
    EXPECT_TRUE(form.changed());
    EXPECT_TRUE(form.closeRegister());
    EXPECT_FALSE(form.changed());
    EXPECT_FALSE(form.closeRegister());
    // Registered products are saved already: closing says nothing.
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(RegisterFixture, WithoutSelectionOnlyTheMessage)
{
    // Selection -1 is the empty selection: nothing is written, and only the message prompt
    // appears.
    form.select(-1);
    EXPECT_EQ(form.RegisterProduct(), Outcome::NoSelection);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("登録する商品Noをクリックしてから下さい"));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("登録"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
    EXPECT_EQ(files().size(), 1000);
}

TEST_F(RegisterFixture, ANameThatCannotBeAFileNameOrAFailedWriteKeepsTheProduct)
{
    put(40, QStringLiteral("040りんご"), {QStringLiteral(" 120"), QStringLiteral("赤")});
    // A folder in the way of the new file makes its write fail.
    QDir().mkpath(joinPath(folder, QStringLiteral("040みかん")));
    // The refused names are 200 characters of あ, a name ending in a dot, a name ending in a blank,
    // an emoji, and みかん, whose path the folder blocks. Each refusal must leave 040's file and
    // lines, the selection and a single prompt.
    const QString refused[] = {QString(200, QChar(0x3042)), QStringLiteral("abc."), QStringLiteral("abc "),
                               QStringLiteral("😀"), QStringLiteral("みかん")};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        prompter.clear();
        EXPECT_EQ(enter(40, name, QStringLiteral("1"), QString(), false), Outcome::Refused);
        EXPECT_EQ(reg.fileNameOf(40), QStringLiteral("040りんご"));
        EXPECT_EQ(linesOf(QStringLiteral("040りんご")).mid(0, 2), QStringList({" 120", "赤"}));
        EXPECT_EQ(form.selected(), 40);
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("登録"));
        EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("商品No040は登録前のまま残っています")));
    }
}

TEST_F(RegisterFixture, FiveOnTheListAsksThenChecks)
{
    QFile::remove(joinPath(folder, QStringLiteral("100")));
    // Answering No leaves the gap at 100 (999 files). Answering Yes recreates it, so there are
    // three prompts: the question twice, then the completion.
    prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(form.checkOnRequest());
    EXPECT_EQ(files().size(), 999);
    prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(form.checkOnRequest());
    EXPECT_EQ(files().size(), 1000);
    ASSERT_EQ(prompter.prompts().size(), 3);
    EXPECT_EQ(prompter.prompts()[1].text, QStringLiteral("登録商品リストを検査しますか？"));
    EXPECT_EQ(prompter.prompts()[1].icon, PromptIcon::Exclamation);
    EXPECT_EQ(prompter.prompts()[2].text, QStringLiteral("検査が完了しました"));
    EXPECT_EQ(prompter.prompts()[2].icon, PromptIcon::Information);
}

} // namespace

namespace {

// ASSERT in this void helper only returns from the helper. The test goes on with the time unset.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// A registration killed between its two steps (the new file complete, the old one not yet
// removed) leaves two files of one number: the file written last is the product, in the
// lists at once and for the check, even when its name sorts first.
TEST_F(RegisterFixture, ARegistrationKilledBetweenItsStepsKeepsTheNewProduct)
{
    put(12, QStringLiteral("012りんご"), {QStringLiteral(" 120"), QString()});
    // The old file is set an hour back, so the new file written in the child is the newer one.
    setModified(joinPath(folder, QStringLiteral("012りんご")), QDateTime::currentDateTime().addSecs(-3600));

    // The child's hook kills it between the two write steps, after the new file is complete and
    // before the old one is removed. The parent checks that it died by SIGKILL and that both files
    // remain.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reg.setBetweenWriteStepsHook([] { ::raise(SIGKILL); });
        reg.write(12, QStringLiteral("あんず"), false, QStringLiteral("300"), QString());
        ::_exit(0);  // not reached: the hook ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_TRUE(files().contains(QStringLiteral("012あんず")));
    ASSERT_TRUE(files().contains(QStringLiteral("012りんご")));

    // The killed registration held the data root's lock and left it behind, naming itself.
    // The program started again half a minute later takes it over: its process is gone.
    const QString lockPath = DataRootLock::pathFor(folder);
    std::optional<DataRootLock::Owner> owner = DataRootLock::parseOwner(readAll(lockPath));
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->pid, child);
    // The owner's time is moved back by the dead-owner limit plus one second, so the lock reads as
    // left by a process long gone.
    owner->msecs -= DataRootLock::kDeadOwnerMs + 1000;
    ASSERT_TRUE(writeAll(lockPath, DataRootLock::ownerContent(*owner)));

    reg.reload();
    EXPECT_EQ(reg.fileNameOf(12), QStringLiteral("012あんず"));
    EXPECT_EQ(reg.product(12).price(), QStringLiteral("300"));
    // The check deletes only the older 012りんご, and the lock file is gone afterwards.
    const RegisterCheckResult r = reg.check();
    EXPECT_EQ(r.deleted, 1);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(files().filter(QRegularExpression(QStringLiteral("^012"))), QStringList{QStringLiteral("012あんず")});
    EXPECT_EQ(reg.fileNameOf(12), QStringLiteral("012あんず"));
    EXPECT_FALSE(QFile::exists(lockPath));
}

TEST_F(RegisterFixture, OfTwoFilesOfANumberTheNewestStaysAndOfEqualTimesTheLastName)
{
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-7200);
    const QDateTime later = earlier.addSecs(60);
    struct Case {
        const char* first;   // sorts first
        const char* second;  // sorts last
        bool firstIsNewer;
        bool sameTime;
        const char* stays;
    } const cases[] = {
        {"020あ", "020い", true, false, "020あ"},
        {"020あ", "020い", false, false, "020い"},
        {"020あ", "020い", false, true, "020い"},
        {"020", "020い", true, false, "020"},  // a product cleared last is an empty product
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stays);
        // All 020 files are removed first, so each case starts with only its own two files.
        for (const QString& name : files().filter(QRegularExpression(QStringLiteral("^020"))))
            QFile::remove(joinPath(folder, name));
        const QString first = QString::fromUtf8(c.first), second = QString::fromUtf8(c.second);
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, first), {QStringLiteral(" 1")}).ok);
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, second), {QStringLiteral(" 2")}).ok);
        // With sameTime both files get the earlier time. Otherwise the newer file gets the time
        // one minute later.
        setModified(joinPath(folder, first), c.sameTime ? earlier : c.firstIsNewer ? later : earlier);
        setModified(joinPath(folder, second), c.sameTime ? earlier : c.firstIsNewer ? earlier : later);
        reg.reload();
        EXPECT_EQ(reg.fileNameOf(20), QString::fromUtf8(c.stays));
        // The check deletes the other file, leaving only the one the lists already showed.
        reg.check();
        EXPECT_EQ(files().filter(QRegularExpression(QStringLiteral("^020"))), QStringList{QString::fromUtf8(c.stays)});
    }
}

} // namespace
