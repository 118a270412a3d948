// ksrapo-cli invoice: candidates, totals, the invoice and its CSV.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using ksrapo::test::CliRun;
using ksrapo::test::runCliWith;

namespace {

QByteArray slipInput(const char* day, const char* number, const char* price)
{
    return QStringLiteral(R"({"OptionZ": 0, "TextDay": "%1", "TextUserNo": "%2", "Text1": ["", "", "", "山田商店"],
        "lines": [{"TextHinmei": "りんご", "TextSuu": "1", "TextTanka": "%3"}]})")
        .arg(QString::fromLatin1(day), QString::fromLatin1(number), QString::fromLatin1(price))
        .toUtf8();
}

TEST(InvoiceCommand, GathersSelectsTotalsAndWritesTheCsv)
{
    test::Sandbox box;
    QTemporaryDir dir;
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/01/15", "1", "1000")).rc, cli::ExitOk);
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/02/15", "2", "2000")).rc, cli::ExitOk);
    const QString chosen = dir.filePath(QStringLiteral("240115_00000001_山田商店"));

    const CliRun month = runCliWith({"invoice", chosen, "--closing", "end", "--carry", "500"});
    ASSERT_EQ(month.rc, cli::ExitOk) << month.err.toStdString();
    EXPECT_EQ(month.out["LabelGD"].toString(), QStringLiteral("山田商店"));
    const QJsonArray candidates = month.out["candidates"].toArray();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_TRUE(candidates.at(0)["selected"].toBool());
    EXPECT_FALSE(candidates.at(1)["selected"].toBool());
    const QJsonObject invoice = month.out["invoice"].toObject();
    EXPECT_EQ(test::strings(invoice["Text2"]), (QStringList{"500", "1100", "100", "1600"}));
    EXPECT_EQ(invoice["rows"].toArray().size(), 2);  // the heading and one line

    const QString csv = dir.filePath(QStringLiteral("invoice.csv"));
    const CliRun picked = runCliWith({"invoice", chosen, "--select", "240215_00000002_山田商店", "--csv", csv});
    ASSERT_EQ(picked.rc, cli::ExitOk);
    EXPECT_EQ(test::strings(picked.out["LabelGoukeiGD"]), (QStringList{"2200", "0", "2200"}));
    EXPECT_TRUE(readCp932Lines(csv).lines.contains(QStringLiteral("2024/02/15,00000002,りんご,　,1,2000,2000")));

    EXPECT_EQ(runCliWith({"invoice", chosen, "--closing", "07"}).rc, cli::ExitUsage);
    EXPECT_EQ(runCliWith({"invoice", dir.filePath(QStringLiteral("none"))}).rc, cli::ExitMessage);
}

} // namespace
