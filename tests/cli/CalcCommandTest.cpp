// ksrapo-cli calc, run in-process.
#include "CliRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ksrapo::cli;

namespace {

using ksrapo::test::calc;
using ksrapo::test::strings;
using CalcRun = ksrapo::test::CliRun;

TEST(CalcCommand, WorkedExampleOfTheTwoRates)
{
    const CalcRun r = calc(R"({
        "settings": {"TextdZei": ["10", "8"], "ComboZHashiSuu": 0},
        "OptionZ": 0, "OptionEx": 0, "TextDay": "2024/01/15",
        "ComboDenpyou": "納品書", "TextUserNo": "00000012",
        "Text1": ["", "東京都", "", "山田商店"],
        "lines": [
            {"TextHinmei": "りんご", "CheckZei": 0, "TextSuu": "10", "TextTanka": "1,00"},
            {"TextHinmei": "手数料", "CheckZei": 1, "TextKingaku": "500"},
            {}
        ]})");
    ASSERT_EQ(r.rc, ExitOk) << r.err.toStdString();
    EXPECT_EQ(strings(r.out["LabelShoukei"]), (QStringList{"1000", "500", "1500"}));
    EXPECT_EQ(strings(r.out["LabelZeikin"]), (QStringList{"100", "40", "140"}));
    EXPECT_EQ(strings(r.out["LabelGoukei"]), (QStringList{"1100", "540", "1640"}));
    EXPECT_EQ(r.out["ComboDenpyou"].toString(), QStringLiteral("納品書"));
    const QStringList text1 = strings(r.out["Text1"]);
    // The customer block is padded to 11 entries, and the lines below to 28, whatever the input
    // held.
    ASSERT_EQ(text1.size(), 11);
    EXPECT_EQ(text1.at(3), QStringLiteral("山田商店"));
    const QJsonArray lines = r.out["lines"].toArray();
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines[0]["TextTanka"].toString(), QStringLiteral("100"));  // the comma went at once
    EXPECT_EQ(lines[0]["TextKingaku"].toString(), QStringLiteral("1000"));
    EXPECT_EQ(lines[1]["CheckZei"].toInt(), 1);
    EXPECT_TRUE(lines[1]["CheckZeiVisible"].toBool());
    EXPECT_TRUE(lines[6]["visible"].toBool());
    // Row 7 is hidden here. Compare with the CheckNotZei case, where row 27 is shown.
    EXPECT_FALSE(lines[7]["visible"].toBool());
    EXPECT_FALSE(lines[7]["CheckZeiVisible"].toBool());
    EXPECT_EQ(r.out["OptionZ"].toInt(), 0);
    EXPECT_TRUE(r.out["messages"].toArray().isEmpty());
    const QJsonObject captions = r.out["LabelQ"].toObject();
    EXPECT_EQ(captions["14"].toString(), QStringLiteral("10%対象"));
    EXPECT_EQ(captions["15"].toString(), QStringLiteral("8%対象※"));
    EXPECT_FALSE(captions.contains("12"));
    EXPECT_EQ(captions.size(), 16);
    EXPECT_EQ(r.out["colors"]["LabelQ(15)"].toInt(), 0);
    const QJsonObject visible = r.out["visible"].toObject();
    EXPECT_TRUE(visible["LabelShoukei(1)"].toBool());
    EXPECT_FALSE(visible["CommanddZei"].toBool());
    EXPECT_FALSE(visible["LabelMenzeiKeika(0)"].toBool());
}

TEST(CalcCommand, EmptyInputIsANewSlip)
{
    // An empty object yields the new slip's defaults: OptionZ 1, the honorific 様, rates 10 and 8,
    // zero totals. The keys checked next are present even though none was given.
    const CalcRun r = calc("{}");
    ASSERT_EQ(r.rc, ExitOk);
    EXPECT_EQ(r.out["OptionZ"].toInt(), 1);
    EXPECT_EQ(r.out["ComboKeisyou"].toString(), QStringLiteral("様"));
    EXPECT_EQ(strings(r.out["SlipZei"]), (QStringList{"10", "8"}));
    EXPECT_EQ(strings(r.out["LabelGoukei"]), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(strings(r.out["LabelMenzeiKeika"]).size(), 4);
    for (const char* key : {"TextUserNo", "TextDay", "TextMss", "TextdZei", "ComboZHashiSuu", "CheckNotRTax",
                            "CheckNotZei", "CheckMenzeiKeika", "OptionEx"})
        EXPECT_TRUE(r.out.contains(key)) << key;
}

TEST(CalcCommand, MessagesAndExitStatus)
{
    // 1000000 × 100000 = 100000000000 is still computed and returned. The 1-based "3行目" names
    // lines[2], and the message turns the exit status into ExitMessage.
    const CalcRun r = calc(R"({"TextDay": "2024/01/15",
        "lines": [{}, {}, {"TextSuu": "1000000", "TextTanka": "100000"}]})");
    EXPECT_EQ(r.rc, ExitMessage);
    const QJsonArray messages = r.out["messages"].toArray();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0]["text"].toString(), QStringLiteral("3行目の金額欄が桁数オーバーです\n正しく印刷できません"));
    EXPECT_EQ(messages[0]["title"].toString(), QStringLiteral("ラポタ[Kobaluアプリ]"));
    EXPECT_EQ(messages[0]["icon"].toString(), QStringLiteral("exclamation"));
    EXPECT_EQ(r.out["lines"][2]["TextKingaku"].toString(), QStringLiteral("100000000000"));
}

TEST(CalcCommand, OptionsTypedBeforeTheLines)
{
    // CheckNotZei switches to inner tax and blanks the tax columns; the transitional
    // measure follows the date.
    const CalcRun r = calc(R"({"OptionZ": 0, "OptionEx": 1,
        "settings": {"CheckNotZei": 1, "CheckMenzeiKeika": 1},
        "TextDay": "2026/10/01",
        "lines": [{"CheckZei": 1, "TextKingaku": "1000"}, {"TextKingaku": "250"}]})");
    ASSERT_EQ(r.rc, ExitOk);
    EXPECT_EQ(r.out["OptionZ"].toInt(), 1);
    EXPECT_EQ(r.out["OptionEx"].toInt(), 1);
    EXPECT_EQ(r.out["CheckNotZei"].toInt(), 1);
    EXPECT_EQ(strings(r.out["LabelGoukei"]), (QStringList{"", "", "1250"}));
    EXPECT_EQ(r.out["lines"][0]["CheckZei"].toInt(), 0);
    EXPECT_FALSE(r.out["lines"][0]["CheckZeiVisible"].toBool());
    EXPECT_TRUE(r.out["lines"][27]["visible"].toBool());
    EXPECT_FALSE(r.out["visible"]["LabelZeikin(2)"].toBool());
    EXPECT_EQ(strings(r.out["LabelMenzeiKeika"]).at(0), QStringLiteral("免税事業者 経過措置(70%)による額"));
}

TEST(CalcCommand, UsageErrors)
{
    struct Case {
        const char* input;
        QStringList args;
        const char* errorPart;
    };
    // Each case fails with ExitUsage. The error names the offending part: a key spelt with the
    // wrong case, a number where a string belongs, a value out of range, a customer block of 12
    // entries, or 29 lines where at most 28 are allowed.
    const Case cases[] = {
        {"{\"TextDay\": ", {}, "not valid JSON"},
        {"[1, 2]", {}, "JSON object"},
        {"{}", {"--settings"}, "--settings"},
        {"{}", {"--bogus"}, "unknown option --bogus"},
        {"{}", {"extra"}, "unexpected argument"},
        {R"({"Textday": "2024/01/15"})", {}, "Textday"},
        {R"({"TextDay": 20240115})", {}, "TextDay"},
        {R"({"OptionEx": 3})", {}, "OptionEx"},
        {R"({"settings": {"CheckNotZei": 2}})", {}, "CheckNotZei"},
        {R"({"settings": {"TextdZei": [10]}})", {}, "TextdZei"},
        {R"({"Text1": ["", "", "", "", "", "", "", "", "", "", "", ""]})", {}, "Text1"},
        {R"({"lines": [{"TextSuu": 5}]})", {}, "line 0"},
        {R"({"lines": [{"Price": "5"}]})", {}, "Price"},
        {R"({"lines": [{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{}]})", {},
         "at most 28"},
    };
    for (const Case& c : cases) {
        const CalcRun r = calc(c.input, c.args);
        EXPECT_EQ(r.rc, ExitUsage) << c.input;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errorPart))) << r.err.toStdString();
        // Standard output stays empty, so a rejected input yields no partial state.
        EXPECT_TRUE(r.out.isEmpty()) << c.input;
    }
}

} // namespace
