// ksrapo-cli and the qualified invoice: "compliance" in the slip state, print --archive, and the
// archive command over a folder of saved slips.
#include "CliRun.h"
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::cli;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;

namespace {

// Collects the "field" of every entry in the state's "compliance" array, in order, and fails the
// test for any entry whose "what" text is empty. When "compliance" is absent or not an array,
// toArray() gives an empty array and so an empty list; that is why the callers first check that
// the array is there.
QStringList complianceFields(const QJsonObject& state)
{
    QStringList fields;
    for (const QJsonValue& gap : state.value("compliance").toArray()) {
        EXPECT_FALSE(gap["what"].toString().isEmpty());
        fields << gap["field"].toString();
    }
    return fields;
}

TEST(ComplianceState, CalcAndOpenListWhatTheSlipLacks)
{
    test::Sandbox box;
    // The complete slip has a date, a customer name at Text1(3), a registration number at Text1(9)
    // of the eleven entries, and one priced line.
    const QByteArray complete = R"({"TextDay": "2024/01/15", "Text1": ["", "", "", "山田商店", "", "", "", "", "", "T7000012050002", ""],
        "lines": [{"TextHinmei": "りんご", "CheckZei": 1, "TextSuu": "1", "TextTanka": "100"}]})";
    // This is a complete slip, so calc must report the compliance key as an array that lists no
    // gaps at all.
    const CliRun full = test::calc(complete);
    ASSERT_EQ(full.rc, ExitOk) << full.err.toStdString();
    ASSERT_TRUE(full.out.value("compliance").isArray());
    EXPECT_EQ(complianceFields(full.out), QStringList());

    // The expected list is compared in order, so the order in which the state lists the gaps is
    // part of the check. The missing customer name shows as Text1(3), and the switched-on
    // CheckNotZei setting counts as a gap of its own.
    const CliRun lacking = test::calc(R"({"TextDay": "", "settings": {"CheckNotZei": 1}})");
    EXPECT_EQ(complianceFields(lacking.out),
              (QStringList{QStringLiteral("Text1(5..10)"), QStringLiteral("CheckNotZei"), QStringLiteral("TextDay"),
                           QStringLiteral("Text1(3)")}));

    // The slip is saved and opened again. Opening reports no gaps either, so the saved file keeps
    // everything calc needed to find the slip complete.
    const CliRun saved = runCliWith({"save", box.root()}, complete);
    ASSERT_EQ(saved.rc, ExitOk);
    const CliRun opened = runCliWith({"open", QDir(box.root()).filePath(saved.out["file"].toString())});
    EXPECT_EQ(complianceFields(opened.out), QStringList());
}

TEST(ComplianceState, CalcAndOpenCarryTheRegistrationNote)
{
    test::Sandbox box;
    // Each case holds a supplier text for Text1(9) and the note expected for it. A null QString
    // means no note: a valid number and an empty field both give none. A number with a wrong check
    // digit, and a text with only 12 digits, each get their own note.
    const struct {
        const char* supplier;
        QString note;
    } cases[] = {
        {"T7000012050002", QString()},
        {"", QString()},
        {"T8000012050002", QStringLiteral("法人番号としては検査数字が合いません。番号をご確認ください")},
        {"登録番号 T800001205000", QStringLiteral("登録番号は「T」と13桁の数字です（12桁あります）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.supplier);
        const QByteArray input = QStringLiteral(R"({"TextDay": "2024/01/15", "TextUserNo": "1",
            "Text1": ["", "", "", "山田商店", "", "", "", "", "", "%1", ""]})")
                                     .arg(QString::fromUtf8(c.supplier))
                                     .toUtf8();
        const CliRun calc = test::calc(input);
        ASSERT_EQ(calc.rc, ExitOk) << calc.err.toStdString();
        // The key must be a string even when there is no note, so the state always carries
        // registrationNote.
        ASSERT_TRUE(calc.out.value("registrationNote").isString());
        EXPECT_EQ(calc.out.value("registrationNote").toString(), c.note);

        // Every case saves under the one name of the slip: each replaces the one before.
        const CliRun saved = runCliWith({"save", box.root(), "--replace"}, input);
        ASSERT_EQ(saved.rc, ExitOk);
        const CliRun opened = runCliWith({"open", QDir(box.root()).filePath(saved.out["file"].toString())});
        EXPECT_EQ(opened.out.value("registrationNote").toString(), c.note);
    }
}

// The fixture builds saved slips directly with SlipDocument and the slip file writer, without
// going through the CLI, into a "slips" folder of a fresh sandbox. It also names an "out" folder
// that the tests create only when a command needs it to exist.
class ArchiveCli : public ::testing::Test {
protected:
    // A saved slip of the given date, number, customer and amount (one line at 10 %, inner tax).
    QString save(const QString& date, const QString& number, const QString& customer, const QString& price)
    {
        SlipDocument slip;
        slip.setText(SlipField::TextDay, date);
        slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
        slip.setText(SlipField::TextUserNo, number);
        slip.setText(SlipField::Text1, 3, customer);
        slip.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
        slip.setText(SlipField::TextTanka, 0, price);
        // The file name comes from slipFileNameLeavingSlip, which produces the "240201_00000013_…"
        // names that the progress lines below look for.
        const QString path = QDir(slips).filePath(slipFileNameLeavingSlip(slip));
        EXPECT_TRUE(writeCp932Lines(path, slipFileText(slip).lines).ok);
        return path;
    }
    // Lists only the plain files in the output folder, sorted by name by QDir's default order, so
    // comparisons against an ordered list are stable.
    QStringList archived() const { return QDir(out).entryList(QDir::Files); }

    test::Sandbox box;
    // The lambda runs during member initialisation and uses box. It works only because box is
    // declared before slips.
    QString slips = [this] {
        const QString p = QDir(box.root()).filePath(QStringLiteral("slips"));
        QDir().mkpath(p);
        return p;
    }();
    // The folder is not created here. UsageErrors relies on this to check that a failed archive
    // run never creates it.
    QString out = QDir(box.root()).filePath(QStringLiteral("out"));
};

TEST_F(ArchiveCli, PrintKeepsTheSameDocumentInTheArchiveFolder)
{
    const QString slip = save(QStringLiteral("2024/01/15"), QStringLiteral("00000012"), QStringLiteral("山田商店"),
                              QStringLiteral("1640"));
    // print --archive needs an existing folder. The missing-folder case below ends with ExitUsage.
    QDir().mkpath(out);
    const QString pdf = QDir(box.root()).filePath(QStringLiteral("slip.pdf"));
    const CliRun r = runCliWith({"print", slip, "--pdf", pdf, "--archive", out});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    // The archive name is built as date without slashes, amount, customer and slip kind:
    // 2024/01/15, 1640, 山田商店, 納品書 give 20240115_1640_山田商店_納品書.pdf.
    const QString expected = QDir(out).filePath(QStringLiteral("20240115_1640_山田商店_納品書.pdf"));
    EXPECT_EQ(r.out["archive"].toString(), expected);
    // The same print: only the document title inside differs from the PDF of --pdf.
    EXPECT_TRUE(test::readAll(expected).startsWith("%PDF"));
    EXPECT_NEAR(double(QFile(expected).size()), double(QFile(pdf).size()), 200);

    // A second print into the same folder does not overwrite the first file. The new name gets the
    // suffix _2, and with --record it is reported on standard error.
    const CliRun recorded = runCliWith({"print", slip, "--record", "--archive", out});
    EXPECT_EQ(recorded.rc, ExitOk);
    EXPECT_TRUE(recorded.err.contains(QStringLiteral("20240115_1640_山田商店_納品書_2.pdf")));

    const CliRun noFolder = runCliWith({"print", slip, "--record", "--archive", QDir(box.root()).filePath("none")});
    EXPECT_EQ(noFolder.rc, ExitUsage);
    // Nothing is printed to standard output when the archive folder is missing.
    EXPECT_TRUE(noFolder.raw.isEmpty());
}

TEST_F(ArchiveCli, EverySlipOfThePeriodBecomesAPdfAndUnreadableSlipsAreReportedAtTheEnd)
{
    save(QStringLiteral("2024/01/15"), QStringLiteral("00000012"), QStringLiteral("山田商店"), QStringLiteral("1000"));
    save(QStringLiteral("2024/02/01"), QStringLiteral("00000013"), QStringLiteral("A/B商店"), QStringLiteral("2000"));
    save(QStringLiteral("2024/03/31"), QStringLiteral("00000014"), QString(), QStringLiteral("3000"));
    save(QStringLiteral("2024/04/01"), QStringLiteral("00000015"), QStringLiteral("佐藤商店"), QStringLiteral("4000"));
    // This file is not a slip. Its name dates it 2024/02/10, which falls inside the period used
    // next.
    ASSERT_TRUE(test::writeAll(QDir(slips).filePath(QStringLiteral("240210_00000016_壊れた伝票")), "\x01\x02 no slip"));

    // Both ends of the period are included: the 02/01 and 03/31 slips are printed, and the 01/15
    // and 04/01 slips count as outside.
    const CliRun r = runCliWith({"archive", slips, out, "--from", "2024/02/01", "--to", "2024/03/31"});
    EXPECT_EQ(r.rc, ExitMessage);  // the unreadable slip showed its message
    // The customer name is written with full-width characters, so "A/B" becomes "Ａ／Ｂ" and the
    // slash cannot split the path. An empty customer is written as "-".
    EXPECT_EQ(archived(), (QStringList{QStringLiteral("20240201_2000_Ａ／Ｂ商店_納品書.pdf"),
                                       QStringLiteral("20240331_3000_-_納品書.pdf")}));
    EXPECT_EQ(r.out["printed"].toInt(), 2);
    EXPECT_EQ(r.out["outside"].toInt(), 2);
    const QJsonArray unreadable = r.out["unreadable"].toArray();
    ASSERT_EQ(unreadable.size(), 1);
    EXPECT_EQ(unreadable[0]["file"].toString(), QStringLiteral("240210_00000016_壊れた伝票"));
    EXPECT_FALSE(unreadable[0]["messages"].toArray().isEmpty());
    // The progress line counts the slips of the period; the unreadable one is named last.
    EXPECT_TRUE(r.err.contains(QStringLiteral("\r1/3 240201_00000013_")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("\r3/3 240331_00000014_-")));
    EXPECT_TRUE(r.err.endsWith(QStringLiteral("読めなかった伝票: 240210_00000016_壊れた伝票\n")));

    // A second run keeps the first PDFs and adds numbered ones.
    const CliRun again = runCliWith({"archive", slips, out, "--to", "2024/01/31"});
    EXPECT_EQ(again.rc, ExitOk) << again.err.toStdString();
    // Three files: the two from the first run plus the 01/15 slip. The new name clashes with
    // neither, so it carries no number.
    EXPECT_EQ(archived().size(), 3);
    EXPECT_TRUE(archived().contains(QStringLiteral("20240115_1000_山田商店_納品書.pdf")));
}

TEST_F(ArchiveCli, SlipsMadeOnEveryCoreKeepTheirOrderAndTheirOwnPages)
{
    // More slips than workers and broken slips between them: the report, the progress line and
    // the files follow the order of the names, and each PDF is the one of its own slip.
    QStringList names;
    // With k from 1 to 24, every seventh (7, 14, 21) is a broken file. That leaves 21 readable
    // slips, and names keeps all 24 in name order.
    for (int k = 1; k <= 24; ++k) {
        const QString date = QStringLiteral("2024/05/%1").arg(k, 2, 10, QLatin1Char('0'));
        if (k % 7 == 0) {
            // The broken name follows the same "2405dd_000000dd_" pattern as the saved slips, so
            // it sorts among them, for example 240507_00000007_壊れた伝票.
            const QString broken = QStringLiteral("2405%1_%2_壊れた伝票").arg(k, 2, 10, QLatin1Char('0')).arg(k, 8, 10, QLatin1Char('0'));
            ASSERT_TRUE(test::writeAll(QDir(slips).filePath(broken), "\x01 no slip"));
            names << broken;
            continue;
        }
        names << QFileInfo(save(date, QStringLiteral("%1").arg(k, 8, 10, QLatin1Char('0')),
                                QStringLiteral("取引先%1").arg(k), QString::number(k * 100)))
                     .fileName();
    }
    const CliRun r = runCliWith({"archive", slips, out});
    EXPECT_EQ(r.rc, ExitMessage);
    const QJsonArray files = r.out["files"].toArray();
    ASSERT_EQ(files.size(), 21);
    // at is where the search for the next progress line starts. Each "\rk/24 name" must appear at
    // or after the previous one, so the progress lines follow the order of the names.
    qsizetype at = 0;
    int f = 0;
    for (int k = 1; k <= 24; ++k) {
        const QString shown = QStringLiteral("\r%1/24 %2").arg(k).arg(names.at(k - 1));
        const qsizetype found = r.err.indexOf(shown, at);
        // A progress line that is missing gives -1, which is below at and fails. std::max then
        // keeps at from moving back after such a miss.
        EXPECT_GE(found, at) << "progress of slip " << k;
        at = std::max(at, found);
        if (k % 7 == 0)
            continue;
        // f advances only over readable slips. For k=3 the expected name is
        // 20240503_300_取引先3_納品書.pdf.
        EXPECT_EQ(QFileInfo(files[f++].toString()).fileName(),
                  QStringLiteral("202405%1_%2_取引先%3_納品書.pdf").arg(k, 2, 10, QLatin1Char('0')).arg(k * 100).arg(k));
    }
    const QJsonArray unreadable = r.out["unreadable"].toArray();
    ASSERT_EQ(unreadable.size(), 3);
    // The three unreadable entries are names[6], [13] and [20], the broken files of k=7, 14 and
    // 21, in that order.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(unreadable[i]["file"].toString(), names.at(7 * (i + 1) - 1));
    // Each slip's PDF draws what a print of that slip alone draws: the same streams (pages,
    // fonts), whatever their order in the file; the title inside differs.
    const auto streamsOf = [](const QString& path) {
        static const QRegularExpression stream(QStringLiteral("stream\\r?\\n(.*?)endstream"),
                                               QRegularExpression::DotMatchesEverythingOption);
        QStringList out;
        const QString text = QString::fromLatin1(test::readAll(path));
        for (auto it = stream.globalMatch(text); it.hasNext();)
            out << it.next().captured(1);
        out.sort();
        return out;
    };
    for (const int k : {1, 12, 24}) {
        const QString pdf = QDir(box.root()).filePath(QStringLiteral("alone%1.pdf").arg(k));
        ASSERT_EQ(runCliWith({"print", QDir(slips).filePath(names.at(k - 1)), "--pdf", pdf}).rc, ExitOk);
        // The index k-1-k/7 skips the broken files before k: k=1 gives 0, k=12 gives 10, and k=24
        // gives 20.
        const QString archivedPdf = files[k - 1 - k / 7].toString();
        EXPECT_EQ(streamsOf(archivedPdf), streamsOf(pdf)) << archivedPdf.toStdString();
        // (k+5)%21 picks another slip's PDF (6, 17 and 8 for k=1, 12 and 24). Its streams must
        // differ, so equality above cannot hold merely because all the PDFs are alike.
        EXPECT_NE(streamsOf(files[(k + 5) % 21].toString()), streamsOf(pdf));
    }
}

TEST_F(ArchiveCli, UsageErrors)
{
    // The cases are: the output folder is missing, the month is 13, the slips folder does not
    // exist, and the settings file does not exist.
    const QStringList cases[] = {
        {"archive", slips},
        {"archive", slips, out, "--from", "2024/13/01"},
        {"archive", QDir(box.root()).filePath("none"), out},
        {"archive", slips, out, "--settings", QDir(box.root()).filePath("none.ini")},
    };
    for (const QStringList& args : cases) {
        const CliRun r = runCliWith(args);
        EXPECT_EQ(r.rc, ExitUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("ksrapo-cli archive: "))) << r.err.toStdString();
    }
    // This is checked after all the cases: none of them created the output folder.
    EXPECT_FALSE(QFileInfo::exists(out));
}

} // namespace
