// ksrapo-cli printing to real printer queues: a CUPS server of the test's own whose queues give
// every job back as a PDF file (cups-pdf). A slip, an invoice and a receipt come out with the
// pages of their PDF and under their names; a queue that refuses, is missing, is stopped or
// aborts the job gives "印刷できませんでした" with the reason and exit status 1, and the slip
// file stays. Without --settings the user's own rapo7.ini is read.
#include "support/PrivateCups.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "ProgramRun.h"
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace ksrapo;

namespace {

using CliRun = test::ProcessRun;

const QByteArray kSlip = R"({"OptionZ": 0, "TextDay": "2024/01/15", "ComboDenpyou": "納品書", "TextUserNo": "00000012",
    "Text1": ["100-0001", "東京都", "", "山田商店"],
    "lines": [{"TextHinmei": "りんご", "TextSuu": "10", "TextTanka": "100"},
              {"TextHinmei": "みかん", "CheckZei": 1, "TextSuu": "5", "TextTanka": "100"}]})";
// The expected job name of the printed slip is built from kSlip: TextDay 2024/01/15 gives 240115,
// then TextUserNo 00000012, then 山田商店, the fourth entry of Text1.
const QString kSlipName = QStringLiteral("240115_00000012_山田商店");

// Four queues are set up once per suite: kPdfQueue prints normally, kRefusing is put under
// cupsreject, kStopped under cupsdisable, and kBroken comes from addFailingQueue.
const QString kPdfQueue = QStringLiteral("ksrapo_pdf");
const QString kRefusing = QStringLiteral("ksrapo_refusing");
const QString kStopped = QStringLiteral("ksrapo_stopped");
const QString kBroken = QStringLiteral("ksrapo_broken");

// One PrivateCups server is shared by every test in the suite, while each test gets its own
// Sandbox box, so queue state such as held jobs carries over between tests.
class Printers : public ::testing::Test {
protected:
    // The && chain stops at the first step that fails, so ready stays false and every test then
    // fails in SetUp with the server log; if the server never started, ready also stays false.
    static void SetUpTestSuite()
    {
        cups = std::make_unique<test::PrivateCups>();
        if (!cups->running())
            return;
        ready = cups->addQueue(kPdfQueue) && cups->addQueue(kRefusing) && cups->addQueue(kStopped) &&
                cups->addFailingQueue(kBroken) && cups->tool(QStringLiteral("cupsreject"), {kRefusing}) &&
                cups->tool(QStringLiteral("cupsdisable"), {kStopped});
    }
    static void TearDownTestSuite() { cups.reset(); }

    // The installed check comes first, so a machine without CUPS skips these tests, while an
    // installed server that failed to start fails them with why().
    void SetUp() override
    {
        if (!cups->installed())
            GTEST_SKIP() << cups->why().toStdString();
        ASSERT_TRUE(cups->running()) << cups->why().toStdString();
        ASSERT_TRUE(ready) << cups->log().toStdString();
        QDir().mkpath(slipFolder());
        // rapo7.ini is later written into the data folder, so the folder must exist before any
        // test writes there.
        QDir().mkpath(box.dataFolder());
    }

    // Every run of the CLI binary happens in box.root() and gets the given bytes as its input.
    CliRun cli(const QStringList& args, const QByteArray& input = {})
    {
        return test::runProcess(QStringLiteral(KSRAPO_CLI_BINARY), args, input, box.root());
    }

    QString slipFolder() const { return box.root() + QStringLiteral("/slips"); }
    QString file(const QString& name) const { return box.root() + u'/' + name; }

    // The slip is saved with the `save` command into slipFolder, and the returned path joins that
    // folder with the "file" member of the JSON answer; if the save fails, a failure is recorded
    // but a path is still returned.
    QString savedSlip()
    {
        const CliRun r = cli({QStringLiteral("save"), slipFolder()}, kSlip);
        EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        return slipFolder() + u'/' + r.object().value(QStringLiteral("file")).toString();
    }

    static inline std::unique_ptr<test::PrivateCups> cups;
    static inline bool ready = false;
    test::Sandbox box;
};

// Each document is first made as a PDF with --pdf to learn its page count, then printed to
// kPdfQueue; the PDF that comes back from the job must have that same count and carry the expected
// job name.
TEST_F(Printers, SlipInvoiceAndReceiptComeOutWithThePagesOfTheirPdfUnderTheirNames)
{
    const QString slip = savedSlip();
    // Two copies on the whole sheet: three pages for the slip, from the user's own settings.
    ASSERT_TRUE(test::writeAll(box.dataFolder() + QStringLiteral("/rapo7.ini"),
                               test::readAll(test::testData(QStringLiteral("settings/full.ini")))));
    // An empty jobName means no exact name is expected; the invoice's name is only checked to
    // start with 請求書 or to contain the shop name.
    const struct {
        QStringList command;
        QString jobName;
    } documents[] = {
        {{QStringLiteral("print"), slip}, kSlipName},
        {{QStringLiteral("invoice"), slip}, QString()},
        {{QStringLiteral("receipt"), slip}, QStringLiteral("領収証_山田商店")},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.command.first().toStdString());
        // The file is named after the command, such as print.pdf, and that file is read again
        // after the loop.
        const QString pdf = file(d.command.first() + QStringLiteral(".pdf"));
        const CliRun made = cli(d.command + QStringList{QStringLiteral("--pdf"), pdf});
        ASSERT_EQ(made.rc, 0) << made.out.toStdString();
        const int pages = made.object().value(QStringLiteral("pages")).toInt();
        ASSERT_GT(pages, 0);

        const CliRun printed = cli(d.command + QStringList{QStringLiteral("--printer"), kPdfQueue});
        ASSERT_EQ(printed.rc, 0) << printed.out.toStdString() << printed.err.toStdString() << cups->log().toStdString();
        const QJsonObject out = printed.object();
        EXPECT_EQ(out.value(QStringLiteral("printer")).toString(), kPdfQueue);
        const int job = out.value(QStringLiteral("job")).toInt();
        ASSERT_GT(job, 0) << printed.out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("messages"))) << printed.out.toStdString();

        // An empty path means no PDF appeared for the job, and the server log is then shown.
        const QString paper = cups->waitForJobPdf(job);
        ASSERT_FALSE(paper.isEmpty()) << "no PDF came out of job " << job << "\n" << cups->log().toStdString();
        EXPECT_EQ(test::PrivateCups::pdfPages(paper), pages);
        EXPECT_EQ(test::PrivateCups::pdfPages(paper), test::PrivateCups::pdfPages(pdf));
        const QString name = cups->jobName(job);
        if (!d.jobName.isEmpty())
            EXPECT_EQ(name, d.jobName);
        else
            EXPECT_TRUE(name.startsWith(QStringLiteral("請求書")) || name.contains(QStringLiteral("山田商店")))
                << name.toStdString();
    }
    // The slip printed with the user's own settings: the copies of full.ini.
    EXPECT_GT(test::PrivateCups::pdfPages(file(QStringLiteral("print.pdf"))), 1);
}

// Three --record outputs are compared: one with no rapo7.ini, one with --settings full.ini, and
// one with full.ini copied in as the user's rapo7.ini; the last must equal the second.
TEST_F(Printers, WithoutSettingsTheUsersOwnSettingsFileIsRead)
{
    const QString slip = savedSlip();
    const auto record = [&](const QStringList& extra) {
        const CliRun r = cli(QStringList{QStringLiteral("print"), slip, QStringLiteral("--record")} + extra);
        EXPECT_EQ(r.rc, 0) << r.err.toStdString();
        return r.out;
    };
    const QByteArray defaults = record({});
    const QString full = test::testData(QStringLiteral("settings/full.ini"));
    const QByteArray given = record({QStringLiteral("--settings"), full});
    // Had full.ini made no difference, the last equality would prove nothing.
    ASSERT_NE(given, defaults);  // the settings file changes the print
    ASSERT_TRUE(test::writeAll(box.dataFolder() + QStringLiteral("/rapo7.ini"), test::readAll(full)));
    EXPECT_EQ(record({}), given);
}

TEST_F(Printers, AQueueThatIsMissingRefusesStopsOrAbortsGivesTheReasonAndExit1)
{
    const QString slip = savedSlip();
    const QByteArray saved = test::readAll(slip);
    const struct {
        QString queue;
        QString reason;
        // The job flag is true for a stopped queue, which holds the job, and for an aborted one;
        // it is false when no job was made at all.
        bool job;  // a job was made (and waits or was aborted)
    } cases[] = {
        {QStringLiteral("ksrapo_nosuch"), QStringLiteral("が見つかりません"), false},
        {kRefusing, QStringLiteral("は印刷を受け付けていません"), false},
        {kStopped, QStringLiteral("は停止しています"), true},
        {kBroken, QStringLiteral("中止されました"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.toStdString());
        const CliRun r = cli({QStringLiteral("print"), slip, QStringLiteral("--printer"), c.queue});
        EXPECT_EQ(r.rc, 1) << r.out.toStdString();
        const QString text = r.messageText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("印刷できませんでした\n") + c.queue + u'\n')) << text.toStdString();
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        const QJsonObject out = r.object();
        EXPECT_EQ(out.value(QStringLiteral("printer")).toString(), c.queue);
        // isDouble is true only when the output holds a job number.
        EXPECT_EQ(out.value(QStringLiteral("job")).isDouble(), c.job) << r.out.toStdString();
        EXPECT_EQ(r.object().value(QStringLiteral("messages"))[0][QStringLiteral("icon")].toString(),
                  QStringLiteral("exclamation"));
        // The saved slip's bytes must match what was read before any failed print.
        EXPECT_EQ(test::readAll(slip), saved);  // the slip stays as it was saved
    }
    // The stopped queue holds the job: it says so, with the job's number.
    const CliRun held = cli({QStringLiteral("print"), slip, QStringLiteral("--printer"), kStopped});
    // This run makes a second held job on kStopped, and the message must name its number.
    const int job = held.object().value(QStringLiteral("job")).toInt();
    EXPECT_TRUE(held.messageText().contains(QStringLiteral("印刷ジョブ %1 はキューで待機中").arg(job))) << held.messageText().toStdString();
    // Cancelling every job on kStopped stops held jobs from staying in the shared server for later
    // tests.
    cups->tool(QStringLiteral("cancel"), {QStringLiteral("-a"), kStopped});
}

// --printer with no queue name fails with exit status 2, and so does --printer combined with
// --record.
TEST_F(Printers, PrinterNeedsAQueueAndGoesWithNoOtherTarget)
{
    const QString slip = savedSlip();
    EXPECT_EQ(cli({QStringLiteral("print"), slip, QStringLiteral("--printer")}).rc, 2);
    EXPECT_EQ(cli({QStringLiteral("print"), slip, QStringLiteral("--printer"), kPdfQueue, QStringLiteral("--record")}).rc, 2);
}

} // namespace
