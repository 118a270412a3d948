// The consolidated invoice through the built ksrapo-cli names the month its closing period
// ends in, not the month it is made in: the invoice's month, the receipt's proviso and the
// CSV; and its print shows the period's dates beside 締分.
#include "ProgramRun.h"
#include "common/TextFile.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

class InvoiceMonth : public test::CliSandbox {
protected:
    QString saveSlip(const QDate& day, int number, const char* item)
    {
        const QJsonObject input{
            {"OptionZ", 0},
            {"TextDay", day.toString(QStringLiteral("yyyy/MM/dd"))},
            {"TextUserNo", QString::number(number)},
            {"Text1", QJsonArray{"", "", "", QStringLiteral("カフェ・ソレイユ")}},
            {"lines", QJsonArray{QJsonObject{{"TextHinmei", QString::fromUtf8(item)}, {"TextSuu", "2"}, {"TextTanka", "300"}}}}};
        return savedSlip(QJsonDocument(input).toJson());
    }
};

TEST_F(InvoiceMonth, AMonthEndInvoiceIsTheMonthOfItsPeriodsEnd)
{
    // A month other than the one the test runs in: the invoice is made after it has ended.
    const int m = QDate::currentDate().month() % 12 + 1;
    const QDate first(2025, m, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const QString month = QString::number(m) + QStringLiteral("月");
    const QString chosen = saveSlip(first.addDays(2), 1, "食パン");
    saveSlip(last, 2, "クロワッサン");
    saveSlip(last.addDays(1), 3, "バゲット");  // the next month's

    const QStringList invoice = {QStringLiteral("invoice"), chosen, QStringLiteral("--closing"), QStringLiteral("end")};
    const test::ProcessRun state = cli(invoice);
    ASSERT_EQ(state.rc, 0) << state.out.toStdString() << state.err.toStdString();
    const QJsonObject form = state.object().value(QStringLiteral("invoice")).toObject();
    EXPECT_EQ(form.value(QStringLiteral("Combo1")).toString(), month);
    EXPECT_EQ(form.value(QStringLiteral("Text2")).toArray()[1].toString(), QStringLiteral("1320"));

    const test::ProcessRun receipt = cli(invoice + QStringList{QStringLiteral("--receipt")});
    ASSERT_EQ(receipt.rc, 0) << receipt.err.toStdString();
    EXPECT_EQ(receipt.object().value(QStringLiteral("Text2")).toObject().value(QStringLiteral("1")).toString(),
              month + QStringLiteral("締分"));

    const QString csv = file(QStringLiteral("invoice.csv"));
    ASSERT_EQ(cli(invoice + QStringList{QStringLiteral("--csv"), csv}).rc, 0);
    EXPECT_EQ(readCp932Lines(csv).lines.value(0), QStringLiteral("ご請求書,") + month + QStringLiteral(",締分"));

    // The print: the period's dates on the month's line, right of 締分.
    const test::ProcessRun recorded = cli(invoice + QStringList{QStringLiteral("--record")});
    ASSERT_EQ(recorded.rc, 0) << recorded.err.toStdString();
    const QString period = first.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
                           last.toString(QStringLiteral("yyyy/MM/dd"));
    QJsonObject monthCall, periodCall, closingCall;
    for (const QJsonValue& call : recorded.array()) {
        const QString text = call[QStringLiteral("text")].toString();
        if (text == month)
            monthCall = call.toObject();
        else if (text == period)
            periodCall = call.toObject();
        else if (text == QStringLiteral("締分"))
            closingCall = call.toObject();
    }
    ASSERT_FALSE(monthCall.isEmpty());
    ASSERT_FALSE(periodCall.isEmpty()) << recorded.out.toStdString();
    ASSERT_FALSE(closingCall.isEmpty());
    EXPECT_NEAR(periodCall.value(QStringLiteral("y")).toDouble(), closingCall.value(QStringLiteral("y")).toDouble(), 0.5);
    EXPECT_GT(periodCall.value(QStringLiteral("x")).toDouble(), closingCall.value(QStringLiteral("x")).toDouble() + 6);

    // Chosen by hand (no closing day): the month of the newest slip chosen, and no period.
    const test::ProcessRun byHand = cli({QStringLiteral("invoice"), chosen, QStringLiteral("--select"),
                                         QFileInfo(chosen).fileName()});
    ASSERT_EQ(byHand.rc, 0) << byHand.err.toStdString();
    EXPECT_EQ(byHand.object().value(QStringLiteral("invoice"))[QStringLiteral("Combo1")].toString(), month);
}

} // namespace
