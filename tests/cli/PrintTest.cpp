// ksrapo-cli print, run in-process: a saved slip into a PDF file or onto the recording surface,
// with the copies, offsets, colours and copy titles of a settings file.
#include "CliRun.h"
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::cli;
using ksrapo::test::readAll;
using ksrapo::test::Sandbox;
using ksrapo::test::testData;

namespace {

using ksrapo::test::CliRun;

// Runs the tool in-process with no standard input.
CliRun run(const QStringList& args)
{
    return ksrapo::test::runCliWith(args);
}

class PrintCommandCli : public ::testing::Test {
protected:
    // Builds a 28-line slip with one item on row 20 and writes it in CP932 under the name the slip
    // gives, so each test prints a real saved file.
    void SetUp() override
    {
        SlipDocument slip;
        slip.setLayout(SlipDocument::FullSheet28);
        slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
        slip.setText(SlipField::ComboDenpyou, QStringLiteral("納品書"));
        slip.setText(SlipField::TextUserNo, QStringLiteral("00000012"));
        slip.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
        slip.setText(SlipField::TextHinmei, 20, QStringLiteral("りんご"));
        slip.setText(SlipField::TextSuu, 20, QStringLiteral("3"));
        slip.setText(SlipField::TextTanka, 20, QStringLiteral("100"));
        slipFile = QDir(box.root()).filePath(slipFileNameLeavingSlip(slip));
        ASSERT_TRUE(writeCp932Lines(slipFile, slipFileText(slip).lines).ok);
    }

    // Runs print --record and returns the drawing calls, failing the test if the output is not a
    // JSON array.
    QJsonArray record(const QStringList& extra = {})
    {
        const CliRun r = run(QStringList{"print", slipFile, "--record"} + extra);
        EXPECT_EQ(r.rc, ExitOk) << r.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.raw, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError);
        // One drawing call per line between the brackets.
        EXPECT_EQ(r.raw.count('\n'), doc.array().size() + 2);
        return doc.array();
    }

    // Keeps the recorded calls whose "op" matches, such as page, fill or text.
    static QList<QJsonObject> ops(const QJsonArray& calls, const QString& op)
    {
        QList<QJsonObject> out;
        for (const QJsonValue& v : calls)
            if (v.toObject().value("op").toString() == op)
                out.append(v.toObject());
        return out;
    }

    Sandbox box;
    QString slipFile;
};

TEST_F(PrintCommandCli, RecordFollowsTheSlipAndTheSettings)
{
    // Defaults: 控1 only, no offsets, the dark blue band.
    const QJsonArray plain = record();
    EXPECT_EQ(ops(plain, "page").size(), 1);
    const QJsonObject band = ops(plain, "fill").value(0);
    EXPECT_DOUBLE_EQ(band["x1"].toDouble(), 24.817);
    EXPECT_DOUBLE_EQ(band["y1"].toDouble(), 50.894);
    EXPECT_EQ(band["color"].toInt(), 0xC00000);
    // Finds the text call for the item placed on row 20, or an empty object if it is missing.
    const QJsonObject line20 = [&] {
        for (const QJsonObject& t : ops(plain, "text"))
            if (t["text"].toString() == QStringLiteral("りんご"))
                return t;
        return QJsonObject();
    }();
    // The item's y grows with its row index, 20 here, at 5.2917 a row from a fixed top.
    EXPECT_DOUBLE_EQ(line20["y"].toDouble(), 14 + 44.45 + 5.2917 * 20 + 1);
    EXPECT_EQ(line20["font"].toString(), QStringLiteral("ＭＳ 明朝"));

    // The settings file: all three copies with their own titles, offsets 1.5 down and 2 left,
    // a red band, row numbers.
    const QJsonArray set = record({"--settings", testData(QStringLiteral("settings/full.ini"))});
    EXPECT_EQ(ops(set, "page").size(), 3);
    const QList<QJsonObject> fills = ops(set, "fill");
    ASSERT_EQ(fills.size(), 4);
    for (const QJsonObject& f : fills) {
        // The settings offsets show in the band: x1 22.817 is 24.817 moved 2 left, and y1 52.394
        // is 50.894 moved 1.5 down.
        EXPECT_DOUBLE_EQ(f["x1"].toDouble(), 22.817);
        EXPECT_DOUBLE_EQ(f["y1"].toDouble(), 52.394);
        EXPECT_EQ(f["color"].toInt(), 255);
    }
    QStringList titles;
    int rowNumbers = 0;
    for (const QJsonObject& t : ops(set, "text")) {
        // Titles are picked out by their 14.25 pt size, so body text is not counted.
        if (t["pt"].toDouble() == 14.25)
            titles << t["text"].toString();
        // The row number 28 at this x is counted once on each printed sheet.
        if (t["text"].toString() == QStringLiteral("28") && qAbs(t["x"].toDouble() - (9 + 8.467)) < 1e-9)
            ++rowNumbers;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("納品書"), QStringLiteral("お客様控"), QStringLiteral("控え2"),
                                   QStringLiteral("控え3")}));
    EXPECT_EQ(rowNumbers, 4);
}

TEST_F(PrintCommandCli, PdfIsWrittenWithItsPages)
{
    const QString out = QDir(box.root()).filePath(QStringLiteral("slip.pdf"));
    const CliRun r = run({"print", slipFile, "--pdf", out, "--settings", testData(QStringLiteral("settings/full.ini"))});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(r.raw).object();
    EXPECT_EQ(result["file"].toString(), out);
    // With the same settings file the PDF has 4 pages.
    EXPECT_EQ(result["pages"].toInt(), 4);
    const QString pdf = QString::fromLatin1(readAll(out));
    EXPECT_TRUE(pdf.startsWith(QStringLiteral("%PDF")));
    // The lookahead counts /Type /Page objects but not the /Pages tree node.
    EXPECT_EQ(pdf.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))), 4);
}

TEST_F(PrintCommandCli, UnreadableSlipsAndBadArgumentsAreReported)
{
    // A missing slip gives one message with read error 53 and exit 1.
    const CliRun missing = run({"print", QDir(box.root()).filePath("none"), "--record"});
    EXPECT_EQ(missing.rc, ExitMessage);
    const QJsonArray messages = QJsonDocument::fromJson(missing.raw).object()["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject()["text"].toString(), QStringLiteral("ファイル読込エラー53-"));

    const CliRun garbage = run({"print", testData(QStringLiteral("slips/binary_garbage")), "--pdf",
                                QDir(box.root()).filePath("g.pdf")});
    EXPECT_EQ(garbage.rc, ExitMessage);
    // A slip that cannot be read writes no PDF at all.
    EXPECT_FALSE(QFile::exists(QDir(box.root()).filePath("g.pdf")));

    const CliRun unwritable = run({"print", slipFile, "--pdf", QDir(box.root()).filePath("no/such/dir/x.pdf")});
    EXPECT_EQ(unwritable.rc, ExitMessage);
    EXPECT_TRUE(QJsonDocument::fromJson(unwritable.raw).object()["file"].isNull());

    // Usage errors: no output chosen, two outputs, no slip, a missing settings file, and a second
    // positional argument.
    const QStringList usage[] = {
        {"print", slipFile},
        {"print", slipFile, "--record", "--pdf", "x.pdf"},
        {"print", "--record"},
        {"print", slipFile, "--record", "--settings", QDir(box.root()).filePath("missing.ini")},
        {"print", slipFile, "other", "--record"},
    };
    for (const QStringList& args : usage)
        EXPECT_EQ(run(args).rc, ExitUsage) << args.join(' ').toStdString();

    // A PDF written over the slip it prints would destroy the saved slip, also through a link.
    const QByteArray slipBytes = readAll(slipFile);
    const QString link = QDir(box.root()).filePath(QStringLiteral("link"));
    // A symbolic link to the slip checks that the output and the slip are compared as the same
    // file even when named differently.
    ASSERT_TRUE(QFile::link(slipFile, link));
    for (const QString& out : {slipFile, link}) {
        EXPECT_EQ(run({"print", slipFile, "--pdf", out}).rc, ExitUsage) << out.toStdString();
        EXPECT_EQ(run({"print", link, "--pdf", out}).rc, ExitUsage) << out.toStdString();
    }
    // After all the refused runs the slip's bytes are unchanged.
    EXPECT_EQ(readAll(slipFile), slipBytes);
}

} // namespace
