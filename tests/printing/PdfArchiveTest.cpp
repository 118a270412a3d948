// The PDF archive: names, collisions, a folder that is missing, and the qualified-invoice steps
// of the print command (the check before the print, the archive after it).
#include "platform/Prompter.h"
#include "printing/PdfArchive.h"
#include "printing/QtPrintSurface.h"
#include "printing/ui/PrintDialog.h"
#include "printing/ui/QualifiedInvoicePrint.h"
#include "printing/ComplianceSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ksrapo;
using ksrapo::test::readAll;

namespace {

// The day of the print that is passed to archiveBaseName and archivePdf. Every expected name whose
// facts carry no date, or a date that does not read as one, begins with 20300101 because of it.
const QDate kToday(2030, 1, 1);

// The cases trace each field. The date loses its slashes and gains padding (2024/1/5 → 20240105).
// The amount loses its commas (55,000 → 55000). Tabs and line breaks are dropped from the
// customer. Unsafe ASCII is widened to full width (A/B: → Ａ／Ｂ：). The four parts are joined by
// underscores.
TEST(ArchiveName, DateAmountCustomerAndTitleMadeFileSafe)
{
    const struct {
        ArchiveFacts facts;
        QString name;
    } cases[] = {
        {{QStringLiteral("2024/01/15"), QStringLiteral("1640"), QStringLiteral("山田商店"), QStringLiteral("納品書")},
         QStringLiteral("20240115_1640_山田商店_納品書")},
        // An unsafe customer name is widened as a slip-file name would have it.
        {{QStringLiteral("2024/1/5"), QStringLiteral("1640"), QStringLiteral("A/B:商店"), QStringLiteral("納品書")},
         QStringLiteral("20240105_1640_Ａ／Ｂ：商店_納品書")},
        {{QStringLiteral("2024/01/15"), QStringLiteral("55,000"), QStringLiteral("山田\t商店\r\n"), QStringLiteral("領収/証")},
         QStringLiteral("20240115_55000_山田商店_領収／証")},
        // No date that reads as one: the day of the print; no customer: "-".
        {{QString(), QStringLiteral("-500"), QString(), QStringLiteral("ご請求書")}, QStringLiteral("20300101_-500_-_ご請求書")},
        {{QStringLiteral("2024/13/45"), QString(), QStringLiteral(".."), QString()}, QStringLiteral("20300101_0_.._-")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(archiveBaseName(c.facts, kToday), c.name) << c.name.toStdString();
}

// Only the start and end of each name are checked, since the exact cut depends on the limit. What
// matters is which part is shortened, and that the title's end survives.
TEST(ArchiveName, AVeryLongCustomerOrTitleIsShortenedToAFileNameTheFileSystemTakes)
{
    const struct {
        const char* what;
        QString customer, title;
        QString start, end;
    } cases[] = {
        {"long customer", QString(300, QChar(u'山')), QStringLiteral("納品書"), QStringLiteral("20240115_1000_山山"),
         QStringLiteral("_納品書")},
        // The customer gives way first, but never to nothing: one character stays.
        {"long title", QStringLiteral("山田商店"), QString(300, QChar(u'納')), QStringLiteral("20240115_1000_山_納納"),
         QStringLiteral("納")},
        {"both long", QString(300, QChar(u'山')), QString(300, QChar(u'納')), QStringLiteral("20240115_1000_山_納納"),
         QStringLiteral("納")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = archiveBaseName({QStringLiteral("2024/01/15"), QStringLiteral("1000"), c.customer, c.title}, kToday);
        // The limit is counted in UTF-8 bytes. Each of these characters takes three bytes, so a
        // 300-character field (900 bytes) alone is far over it.
        EXPECT_LE(name.toUtf8().size(), 200);
        EXPECT_TRUE(name.startsWith(c.start)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(c.end)) << name.toStdString();
    }
}

// The renderer used by every print and archive in this file. It draws one text at 20 mm, 20 mm, so
// the PDF written has a page with content.
void drawSomething(PrintSurface& surface)
{
    surface.text(MmPoint{Mm(20), Mm(20)}, QStringLiteral("納品書"));
}

// The user's own file already holds the _2 name. So the suffix is found by skipping names that
// exist, not by counting prints: the first print takes the bare name, and the second finds _2
// taken and takes _3.
TEST(ArchivePdf, ASecondPrintGetsTheNextSuffixAndNothingIsOverwritten)
{
    QTemporaryDir dir;
    const ArchiveFacts facts{QStringLiteral("2024/01/15"), QStringLiteral("1640"), QStringLiteral("山田商店"),
                             QStringLiteral("納品書")};
    // A file of the user's that happens to hold the second name.
    const QString foreign = dir.filePath(QStringLiteral("20240115_1640_山田商店_納品書_2.pdf"));
    ASSERT_TRUE(test::writeAll(foreign, "mine"));

    const ArchiveResult first = archivePdf(dir.path(), facts, drawSomething, kToday);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.path, dir.filePath(QStringLiteral("20240115_1640_山田商店_納品書.pdf")));
    const QByteArray firstBytes = readAll(first.path);
    EXPECT_TRUE(firstBytes.startsWith("%PDF"));

    const ArchiveResult second = archivePdf(dir.path(), facts, drawSomething, kToday);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.path, dir.filePath(QStringLiteral("20240115_1640_山田商店_納品書_3.pdf")));
    EXPECT_EQ(readAll(first.path), firstBytes);
    EXPECT_EQ(readAll(foreign), QByteArray("mine"));
    // Three files: the user's, the first and the second. Hidden is included so that a leftover
    // dot-file would also be counted.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);  // no temporary file left
}

// Given a folder that does not exist, the result's error names that folder and its path stays
// empty.
TEST(ArchivePdf, AMissingFolderIsReportedAndNothingIsWritten)
{
    QTemporaryDir dir;
    const ArchiveResult result = archivePdf(dir.filePath(QStringLiteral("gone")), {}, drawSomething, kToday);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(dir.filePath(QStringLiteral("gone"))));
    EXPECT_TRUE(result.path.isEmpty());
}

// The print command with the steps of the qualified invoice.
class QualifiedInvoicePrintTest : public ::testing::Test {
protected:
    // Builds the hooks for one print. The dialog hook counts its calls and returns dialogResult
    // ("0" prints, "1" cancels). askPdfPath returns the current pdf member.
    // addQualifiedInvoiceSteps then adds the check and the archive, as compliance asks for them.
    PrintCommandOutcome print(const QString& dialogResult = QStringLiteral("0"))
    {
        PrintCommandHooks hooks;
        // Comma operator: dialogs is counted, then dialogResult is returned.
        hooks.showPrintDialog = [this, dialogResult](const PrintRenderer&) { return ++dialogs, dialogResult; };
        hooks.askPdfPath = [this](const QString&) { return pdf; };
        // The gaps are read through a lambda at each print. This lets a test change gaps between
        // prints, as the check test does.
        addQualifiedInvoiceSteps(hooks, compliance, {[this] { return gaps; }, [] {
                                     return ArchiveFacts{QStringLiteral("2024/01/15"), QStringLiteral("1640"),
                                                         QStringLiteral("山田商店"), QStringLiteral("納品書")};
                                 }},
                                 &prompter);
        // The printer is the PDF entry, so a print that goes through writes the file that
        // askPdfPath named.
        return runPrintCommand(printer, drawSomething, QStringLiteral("slip"), hooks, &prompter);
    }
    QStringList archived() const { return QDir(archive).entryList(QDir::Files); }

    test::Sandbox sandbox;
    CurrentPrinter printer{kPdfPrinterEntry};
    ComplianceSettings compliance;
    ScriptedPrompter prompter;
    // One gap by default, so an enabled check always has something to ask about.
    QList<ComplianceGap> gaps{compliance::customerMissing()};
    QString pdf = sandbox.root() + QStringLiteral("/out.pdf");
    // The archive folder is created when the fixture is built. Tests that use it only need to hand
    // it to compliance, and archived() lists an existing folder.
    QString archive = [this] {
        const QString path = sandbox.root() + QStringLiteral("/archive");
        QDir().mkpath(path);
        return path;
    }();
    int dialogs = 0;
};

// Default ComplianceSettings have both the check and the archive off.
TEST_F(QualifiedInvoicePrintTest, WithBothOptionsOffThePrintRunsAsBefore)
{
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(prompter.prompts().isEmpty());
    EXPECT_TRUE(archived().isEmpty());
}

TEST_F(QualifiedInvoicePrintTest, TheCheckAsksFirstAndGoingBackPrintsNothing)
{
    compliance.setCheckBeforePrint(true);
    prompter.queue(PromptAnswer::No);
    // The answer No ends the command before the print dialog is shown, hence no dialog count and
    // no file.
    EXPECT_EQ(print(), PrintCommandOutcome::Cancelled);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt& asked = prompter.prompts().first();
    EXPECT_EQ(asked.text, complianceQuestion(gaps));
    EXPECT_EQ(asked.title, QStringLiteral("印刷前の確認"));
    EXPECT_EQ(asked.buttons, PromptButtons::YesNo);
    EXPECT_EQ(asked.defaultAnswer, PromptAnswer::No);

    prompter.queue(PromptAnswer::Yes);
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    EXPECT_TRUE(QFile::exists(pdf));

    // With the list of gaps empty, no question is asked, so the prompt count stays at the two from
    // before.
    gaps.clear();  // nothing lacking: no question
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    EXPECT_EQ(prompter.prompts().size(), 2);
}

// Three prints trace when archiving happens. Cancelled at the dialog: nothing. A PDF path in a
// missing folder fails: nothing. A print that goes through: exactly one archive under the name
// built from the facts.
TEST_F(QualifiedInvoicePrintTest, APrintThatWasDoneIsArchivedOnce)
{
    compliance.setArchiveFolder(archive);
    EXPECT_EQ(print(QStringLiteral("1")), PrintCommandOutcome::Cancelled);
    EXPECT_TRUE(archived().isEmpty());
    pdf = sandbox.root() + QStringLiteral("/missing/out.pdf");
    EXPECT_EQ(print(), PrintCommandOutcome::Failed);
    EXPECT_TRUE(archived().isEmpty());
    pdf = sandbox.root() + QStringLiteral("/out.pdf");
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    EXPECT_EQ(archived(), QStringList{QStringLiteral("20240115_1640_山田商店_納品書.pdf")});
}

TEST_F(QualifiedInvoicePrintTest, AnArchiveThatCannotBeWrittenIsReportedAndThePrintCounts)
{
    // A folder that was never created: the archive fails after the print, which still counts as
    // printed.
    compliance.setArchiveFolder(sandbox.root() + QStringLiteral("/nowhere"));
    EXPECT_EQ(print(), PrintCommandOutcome::Printed);
    EXPECT_TRUE(QFile::exists(pdf));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts()[0].text.startsWith(QStringLiteral("印刷はできましたが、保存用のPDFを書き込めませんでした。\n")));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("PDF保存"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Exclamation);
}

} // namespace
