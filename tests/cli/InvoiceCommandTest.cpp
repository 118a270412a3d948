// ksrapo-cli invoice: candidates, totals, the invoice, its CSV and print, and the receipt from it.
#include "CliRun.h"
#include "common/TextFile.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QFile>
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
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/01/15", "00000001", "1000")).rc, cli::ExitOk);
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/02/15", "00000002", "2000")).rc, cli::ExitOk);
    // Each saved slip is named by its date as yymmdd, its eight-digit number and the customer in
    // Text1[3], so this is the January slip saved just above.
    const QString chosen = dir.filePath(QStringLiteral("240115_00000001_山田商店"));

    // The 2024/01/15 slip and a closing at the month's end give the period; 500 is the balance
    // carried in.
    const CliRun month = runCliWith({"invoice", chosen, "--closing", "end", "--carry", "500"});
    ASSERT_EQ(month.rc, cli::ExitOk) << month.err.toStdString();
    EXPECT_EQ(month.out["LabelGD"].toString(), QStringLiteral("山田商店"));
    const QJsonArray candidates = month.out["candidates"].toArray();
    ASSERT_EQ(candidates.size(), 2);
    // Both saved slips are listed as candidates, but only the one inside the chosen January period
    // starts selected.
    EXPECT_TRUE(candidates.at(0)["selected"].toBool());
    EXPECT_FALSE(candidates.at(1)["selected"].toBool());
    const QJsonObject invoice = month.out["invoice"].toObject();
    // The billed total adds up from its parts: 500 carried plus 1100 gives 1600, and 1100 is the
    // 1000 line plus 100.
    EXPECT_EQ(test::strings(invoice["Text2"]), (QStringList{"500", "1100", "100", "1600"}));
    EXPECT_EQ(invoice["rows"].toArray().size(), 2);  // the heading and one line

    const QString csv = dir.filePath(QStringLiteral("invoice.csv"));
    // --select picks a candidate by its file name, so the February slip is billed in place of
    // January's; no --carry is given.
    const CliRun picked = runCliWith({"invoice", chosen, "--select", "240215_00000002_山田商店", "--csv", csv});
    ASSERT_EQ(picked.rc, cli::ExitOk);
    // With nothing carried the totals are only the February slip: 2000 plus 200 gives 2200.
    EXPECT_EQ(test::strings(picked.out["LabelGoukeiGD"]), (QStringList{"2200", "0", "2200"}));
    // The CSV row holds date, number, name, a full-width space column, quantity, price and amount.
    EXPECT_TRUE(readCp932Lines(csv).lines.contains(QStringLiteral("2024/02/15,00000002,りんご,　,1,2000,2000")));

    // "07" for --closing is a usage error while "end" is accepted.
    EXPECT_EQ(runCliWith({"invoice", chosen, "--closing", "07"}).rc, cli::ExitUsage);
    EXPECT_EQ(runCliWith({"invoice", dir.filePath(QStringLiteral("none"))}).rc, cli::ExitMessage);
}

// Parses the raw output as the JSON array of recorded drawing calls and keeps those whose "text"
// equals the given string exactly, so the tests can count how often a string was drawn.
QList<QJsonObject> recordedTexts(const CliRun& run, const QString& text)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(run.raw).array())
        if (v.toObject().value("text").toString() == text)
            out.append(v.toObject());
    return out;
}

TEST(InvoiceCommand, PrintsTheInvoiceOrTheReceiptFilledFromIt)
{
    test::Sandbox box;
    QTemporaryDir dir;
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/01/15", "00000001", "1000")).rc, cli::ExitOk);
    ASSERT_EQ(runCliWith({"save", dir.path()}, slipInput("2024/01/20", "00000002", "2000")).rc, cli::ExitOk);
    const QString chosen = dir.filePath(QStringLiteral("240115_00000001_山田商店"));
    const QStringList invoice = {"invoice", chosen, "--closing", "end", "--carry", "500"};

    // The print as 印刷 makes it (控１ is on by default: the invoice and its copy): both
    // slips, the amount billed, one page a set ending with 以上.
    const CliRun recorded = runCliWith(invoice + QStringList{"--record"});
    ASSERT_EQ(recorded.rc, cli::ExitOk) << recorded.err.toStdString();
    // Each slip number, the billed amount, the page number and 以上 appear twice, once on the
    // invoice page and once on its copy.
    EXPECT_EQ(recordedTexts(recorded, QStringLiteral("00000001")).size(), 2);
    EXPECT_EQ(recordedTexts(recorded, QStringLiteral("00000002")).size(), 2);
    // 3,800 is the 500 carried plus the two slips, 1000 + 2000 and their 300, drawn right-aligned
    // in a padded field.
    EXPECT_EQ(recordedTexts(recorded, QStringLiteral("                  3,800")).size(), 2);
    EXPECT_EQ(recordedTexts(recorded, QStringLiteral("1 頁")).size(), 2);
    EXPECT_EQ(recordedTexts(recorded, QStringLiteral("ご請求書（控）")).size(), 1);
    const QList<QJsonObject> end = recordedTexts(recorded, QStringLiteral("　以　　上"));
    ASSERT_EQ(end.size(), 2);
    // The first 以上 must sit at this fixed y, to within a thousandth.
    EXPECT_NEAR(end[0].value("y").toDouble(), -2.117 + 105 + 4 * 2, 1e-3);

    const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
    const CliRun printed = runCliWith(invoice + QStringList{"--pdf", pdf});
    ASSERT_EQ(printed.rc, cli::ExitOk) << printed.err.toStdString();
    EXPECT_EQ(printed.out.value("pages").toInt(), 2);
    EXPECT_GT(QFile(pdf).size(), 1000);

    // The receipt from the invoice: its blocks, the grand total and the month with 締分.
    const CliRun receipt = runCliWith(invoice + QStringList{"--receipt"});
    ASSERT_EQ(receipt.rc, cli::ExitOk) << receipt.err.toStdString();
    EXPECT_EQ(receipt.out["Text1"].toArray().at(3).toString(), QStringLiteral("山田商店"));
    const QJsonObject text2 = receipt.out["Text2"].toObject();
    // The receipt amount is 3,300, the two slips with their 300 and without the 500 carried.
    EXPECT_EQ(text2["0"].toString(), QStringLiteral("3,300"));
    EXPECT_EQ(text2["1"].toString(), QStringLiteral("1月締分"));  // the month of the closing period
    const CliRun receiptPrint = runCliWith(invoice + QStringList{"--receipt", "--record"});
    ASSERT_EQ(receiptPrint.rc, cli::ExitOk) << receiptPrint.err.toStdString();
    EXPECT_EQ(recordedTexts(receiptPrint, QStringLiteral("\\3,300-")).size(), 2);  // the receipt and its copy

    // Each extra option set is a usage error: two outputs together, a CSV with --record or
    // --receipt, or a PDF written over the slip file itself.
    const QStringList misuse[] = {{"--pdf", pdf, "--record"}, {"--record", "--csv", pdf}, {"--receipt", "--csv", pdf},
                                  {"--pdf", chosen}};
    for (const QStringList& extra : misuse)
        EXPECT_EQ(runCliWith(invoice + extra).rc, cli::ExitUsage) << extra.join(' ').toStdString();
}

} // namespace
