// ksrapo-cli receipt, run in-process: the receipt state filled from a saved slip, the marks
// from the receipt settings file, and its print with and without the reduction.
#include "CliRun.h"
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "support/TestSupport.h"
#include "support/CustomerSlips.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::cli;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;
using ksrapo::test::strings;

namespace {

// SetUp saves one typed slip (12 × 1000, day 2026/12/01, number 00000012) in CP932 under the name
// slipFileNameLeavingSlip gives, in the sandbox root. It also creates the data folder where the
// tests place rapoR.ini.
class ReceiptCommandCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        SlipDocument slip;
        test::typeSlip(slip, {.day = "2026/12/01", .number = "00000012", .quantity = "12", .price = "1000"});
        slipFile = QDir(box.root()).filePath(slipFileNameLeavingSlip(slip));
        ASSERT_TRUE(writeCp932Lines(slipFile, slipFileText(slip).lines).ok);
        QDir().mkpath(box.dataFolder());
    }

    test::Sandbox box;
    QString slipFile;
};

TEST_F(ReceiptCommandCli, StateCarriesTheSlipAndTheSavedMarks)
{
    // rapoR.ini as six CP932 lines: the two marks, the reduction switch "0" on the third line, and
    // three empty lines.
    ASSERT_TRUE(writeCp932Lines(box.dataFolder() + QStringLiteral("/rapoR.ini"),
                                {QStringLiteral("金"), QStringLiteral("也"), QStringLiteral("0"), {}, {}, {}})
                    .ok);
    const CliRun r = runCliWith({QStringLiteral("receipt"), slipFile, QStringLiteral("--zoom")});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    EXPECT_EQ(strings(r.out.value("Text1")).value(3), QStringLiteral("山田商店"));
    // Text2 "0" is the amount 12 × 1000 with digit grouping. LabelGoukei below holds the same
    // total without separators.
    EXPECT_EQ(r.out.value("Text2").toObject().value("0").toString(), QStringLiteral("12,000"));
    EXPECT_EQ(r.out.value("Text2").toObject().value("5").toString(), QStringLiteral("2026/12/01"));
    EXPECT_EQ(strings(r.out.value("Combo1")), (QStringList{QStringLiteral("金"), QStringLiteral("也")}));
    EXPECT_EQ(strings(r.out.value("LabelGoukei")).value(2), QStringLiteral("12000"));
    EXPECT_EQ(r.out.value("CheckZOOM").toInt(), 1);
    // The run shows no window: the file keeps its reduction switch.
    EXPECT_EQ(readCp932Lines(box.dataFolder() + QStringLiteral("/rapoR.ini")).lines.value(2), QStringLiteral("0"));
}

TEST_F(ReceiptCommandCli, PrintsTheReceiptReducedOrNot)
{
    // Runs the same receipt unreduced and then with --zoom, and finds the one text call that draws
    // the amount "\12,000-".
    for (bool zoom : {false, true}) {
        QStringList args{QStringLiteral("receipt"), slipFile, QStringLiteral("--record")};
        if (zoom)
            args << QStringLiteral("--zoom");
        const CliRun r = runCliWith(args);
        ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
        const QJsonArray calls = QJsonDocument::fromJson(r.raw).array();
        QJsonObject amount;
        for (const QJsonValue& v : calls)
            if (v.toObject().value("text").toString() == QStringLiteral("\\12,000-"))
                amount = v.toObject();
        ASSERT_FALSE(amount.isEmpty()) << zoom;
        // Unreduced the amount is drawn at 24 pt; reduced it is drawn at 24 × 70 / 99 ≈ 16.97 pt.
        EXPECT_NEAR(amount.value("pt").toDouble(), zoom ? 24 * 70.0 / 99.0 : 24, 1e-3);
    }
    const QString pdf = box.root() + QStringLiteral("/receipt.pdf");
    const CliRun r = runCliWith({QStringLiteral("receipt"), slipFile, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out.value("pages").toInt(), 1);
    EXPECT_GT(QFile(pdf).size(), 1000);
    // --pdf and --record together are refused as a usage error.
    EXPECT_EQ(runCliWith({QStringLiteral("receipt"), slipFile, QStringLiteral("--pdf"), pdf, QStringLiteral("--record")}).rc,
              ExitUsage);
}

} // namespace
