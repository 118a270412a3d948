// Every PDF the command-line tool writes (print, products print, invoice, receipt) on a disk
// that refuses the write: the failure is reported with exit 1 and the disk-full message, an
// older PDF of that name stays whole, and nothing half written is left beside it.
#include "CliRun.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::CliRun;
using ksrapo::test::readAll;
using ksrapo::test::runCliWith;

namespace {

QByteArray slipInput(const char* date, const char* number)
{
    // One line of 3 at 1000 for 山田商店, saved as a 納品書 under the given date and number.
    return QStringLiteral(R"({"TextDay": "%1", "TextUserNo": "%2", "ComboDenpyou": "納品書",
        "Text1": ["", "", "", "山田商店"], "lines": [{"TextHinmei": "りんご", "TextSuu": "3", "TextTanka": "1000"}]})")
        .arg(QLatin1String(date), QLatin1String(number))
        .toUtf8();
}

// Before each test the fixture saves one slip in the sandbox and requires products check to
// succeed; the tests then write every PDF-producing command's output under a size limit or onto a
// full disk.
struct PdfOnFullDisk : ::testing::Test {
    test::Sandbox sandbox;
    QString slips = QDir(sandbox.root()).filePath(QStringLiteral("slips"));
    QString slip;

    void SetUp() override
    {
        QDir().mkpath(slips);
        const CliRun saved = runCliWith({"save", slips}, slipInput("2024/01/15", "1"));
        ASSERT_EQ(saved.rc, cli::ExitOk) << saved.err.toStdString();
        // The saved file name comes back in the output and is joined to the slips folder.
        slip = QDir(slips).filePath(saved.out["file"].toString());
        ASSERT_EQ(runCliWith({"products", "check"}).rc, cli::ExitOk);
    }

    // The four commands that write a PDF, each into out.
    static QList<QStringList> commands(const QString& slip, const QString& out)
    {
        // The out path appears once in each argument list, so callers can swap it with indexOf and
        // replace.
        return {{"print", slip, "--pdf", out},
                {"products", "print", "--pdf", out},
                {"invoice", slip, "--closing", "end", "--pdf", out},
                {"receipt", slip, "--pdf", out}};
    }

    static void expectRefused(const CliRun& r)
    {
        EXPECT_EQ(r.rc, cli::ExitMessage) << r.raw.toStdString();
        EXPECT_TRUE(r.out["file"].isNull());
        // The -1 default makes a missing "pages" key fail, so the refusal must report 0 pages.
        EXPECT_EQ(r.out["pages"].toInt(-1), 0);
        // The invoice says first which period it chose; the failure is the last message.
        const QString message = r.out["messages"].toArray().last()["text"].toString();
        EXPECT_TRUE(message.contains(QStringLiteral("ディスクがいっぱいの可能性があります"))) << message.toStdString();
    }
};

TEST_F(PdfOnFullDisk, AFileSizeLimitKeepsTheOldPdfAndSaysSo)
{
    const QString folder = QDir(sandbox.root()).filePath(QStringLiteral("out"));
    QDir().mkpath(folder);
    const QString old = QDir(folder).filePath(QStringLiteral("old.pdf"));
    const QString fresh = QDir(folder).filePath(QStringLiteral("new.pdf"));
    for (const QStringList& args : commands(slip, old)) {
        SCOPED_TRACE(args.first().toStdString());
        // Removing the file first makes each command write its own PDF as the old copy to be kept.
        QFile::remove(old);
        const CliRun first = runCliWith(args);
        ASSERT_EQ(first.rc, cli::ExitOk) << first.raw.toStdString();
        const QByteArray complete = readAll(old);
        // A PDF written whole ends in %%EOF, which makes it the reference for the later
        // comparison.
        ASSERT_TRUE(complete.trimmed().endsWith("%%EOF"));

        CliRun over, anew;
        {
            // The limit holds only inside this block, so the reads after it are not affected.
            test::FileSizeLimit limit(2048);  // far less than any of these PDFs
            ASSERT_TRUE(limit.active());
            over = runCliWith(args);
            QStringList freshArgs = args;
            // The second run writes a new name, so a failure must not leave even a partial new
            // file.
            freshArgs.replace(freshArgs.indexOf(old), fresh);
            anew = runCliWith(freshArgs);
        }
        expectRefused(over);
        expectRefused(anew);
        EXPECT_EQ(readAll(old), complete);
        // Hidden files are listed, so a temporary file left beside old.pdf would make this fail.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});
    }
}

TEST_F(PdfOnFullDisk, ARealFullDiskKeepsTheOldPdfAndSaysSo)
{
    test::SmallFileSystem disk(2048);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why().toStdString();
    QList<QByteArray> complete;
    // "%1" stands in for the output path and is replaced with k.pdf for each command.
    const QList<QStringList> all = commands(slip, QStringLiteral("%1"));
    for (int k = 0; k < all.size(); ++k) {
        const QString out = QDir(disk.path()).filePath(QStringLiteral("%1.pdf").arg(k));
        QStringList args = all[k];
        args.replace(args.indexOf(QStringLiteral("%1")), out);
        const CliRun first = runCliWith(args);
        ASSERT_EQ(first.rc, cli::ExitOk) << first.raw.toStdString();
        complete.append(readAll(out));
    }
    // Every PDF is written before the disk is filled, so each command has an old file to keep.
    ASSERT_TRUE(disk.fill());
    for (int k = 0; k < all.size(); ++k) {
        SCOPED_TRACE(all[k].first().toStdString());
        const QString out = QDir(disk.path()).filePath(QStringLiteral("%1.pdf").arg(k));
        QStringList args = all[k];
        args.replace(args.indexOf(QStringLiteral("%1")), out);
        expectRefused(runCliWith(args));
        // The same command then writes to new.pdf, which must not be created on the full disk.
        args.replace(args.indexOf(out), QDir(disk.path()).filePath(QStringLiteral("new.pdf")));
        expectRefused(runCliWith(args));
        EXPECT_EQ(readAll(out), complete[k]);
    }
    // Only the four PDFs written before the fill and the filler file remain.
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"0.pdf", "1.pdf", "2.pdf", "3.pdf", "filler"}));
}

} // namespace
