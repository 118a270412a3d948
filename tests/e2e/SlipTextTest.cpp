// Characters an input method on Linux types where code page 932 has a look-alike of its own:
// the wave dash 〜 and six more. Saved through the built ksrapo-cli they are stored as the
// code page 932 forms a Windows program reads (～ － ∥ ― ￠ ￡ ￢), and opened again they are
// those forms; the slip file's name takes the same forms, so that a reopened slip keeps its
// name.
#include "ProgramRun.h"
#include "common/TextFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

struct Form {
    char16_t typed;      // as an input method on Linux gives it
    char16_t stored;     // as code page 932 holds it
    const char* bytes;   // its two bytes in code page 932
};

// The seven, in the order the lines of the slip hold them.
constexpr Form kForms[] = {
    {u'\u301C', u'\uFF5E', "\x81\x60"},  // 〜 → ～
    {u'\u2212', u'\uFF0D', "\x81\x7C"},  // − → －
    {u'\u2016', u'\u2225', "\x81\x61"},  // ‖ → ∥
    {u'\u2014', u'\u2015', "\x81\x5C"},  // — → ―
    {u'\u00A2', u'\uFFE0', "\x81\x91"},  // ¢ → ￠
    {u'\u00A3', u'\uFFE1', "\x81\x92"},  // £ → ￡
    {u'\u00AC', u'\uFFE2', "\x81\xCA"},  // ¬ → ￢
};

class SlipText : public test::CliSandbox {};

TEST_F(SlipText, TheSevenLookAlikesAreSavedInTheirCodePage932FormsAndOpenAsThem)
{
    QJsonArray lines;
    QString message;
    for (const Form& f : kForms) {
        lines.append(QJsonObject{{"TextHinmei", QStringLiteral("品") + QChar(f.typed) + QStringLiteral("名")},
                                 {"TextSuu", "1"},
                                 {"TextTanka", "100"}});
        message += QChar(f.typed);
    }
    const QJsonObject input{{"TextDay", "2026/12/13"},
                            {"TextUserNo", "7"},
                            {"Text1", QJsonArray{"", "", "", QStringLiteral("カフェ〜ソレイユ")}},
                            {"TextMss", message},
                            {"lines", lines}};
    const test::ProcessRun saved = cli({QStringLiteral("save"), slipFolder()}, QJsonDocument(input).toJson());
    ASSERT_EQ(saved.rc, 0) << saved.out.toStdString() << saved.err.toStdString();
    // The name as a Windows program would form it from the stored customer.
    const QString name = QStringLiteral("261213_00000007_カフェ～ソレイユ");
    EXPECT_EQ(saved.object().value(QStringLiteral("file")).toString(), name);
    const QString path = slipFolder() + u'/' + name;
    const QByteArray bytes = test::readAll(path);
    ASSERT_FALSE(bytes.isEmpty());

    for (const Form& f : kForms) {
        SCOPED_TRACE(QString(QChar(f.typed)).toStdString());
        const QByteArray stored = QByteArray("\x95\x69") + f.bytes + "\x96\xBC";  // 品 … 名
        EXPECT_TRUE(bytes.contains(">" + stored + "\r\n"));
    }
    QByteArray storedMessage(">");
    for (const Form& f : kForms)
        storedMessage += f.bytes;
    EXPECT_TRUE(bytes.contains(storedMessage + "\r\n"));
    bool malformed = false;
    decodeCp932(bytes, &malformed);
    EXPECT_FALSE(malformed);

    // Opened again: the code page 932 forms, the totals as saved.
    const test::ProcessRun opened = cli({QStringLiteral("open"), path});
    ASSERT_EQ(opened.rc, 0) << opened.err.toStdString();
    const QJsonObject state = opened.object();
    const QJsonArray back = state.value(QStringLiteral("lines")).toArray();
    QString storedText;
    for (int i = 0; i < 7; ++i) {
        const Form& f = kForms[i];
        storedText += QChar(f.stored);
        EXPECT_EQ(back[i][QStringLiteral("TextHinmei")].toString(),
                  QStringLiteral("品") + QChar(f.stored) + QStringLiteral("名"))
            << i;
    }
    EXPECT_EQ(state.value(QStringLiteral("TextMss")).toString(), storedText);
    EXPECT_EQ(state.value(QStringLiteral("Text1")).toArray()[3].toString(), QStringLiteral("カフェ～ソレイユ"));
    EXPECT_EQ(state.value(QStringLiteral("messages")).toArray(), QJsonArray());

    // The reopened slip saved again is the same slip: its name and its bytes.
    QJsonObject again = input;
    again.insert(QStringLiteral("Text1"), QJsonArray{"", "", "", QStringLiteral("カフェ～ソレイユ")});
    const test::ProcessRun resaved =
        cli({QStringLiteral("save"), slipFolder(), QStringLiteral("--replace")}, QJsonDocument(again).toJson());
    ASSERT_EQ(resaved.rc, 0) << resaved.err.toStdString();
    EXPECT_EQ(resaved.object().value(QStringLiteral("file")).toString(), name);
    EXPECT_EQ(test::readAll(path), bytes);
}

// A character code page 932 has no form for is still refused, and nothing is written.
TEST_F(SlipText, ACharacterWithoutACodePage932FormIsStillRefused)
{
    const QJsonObject input{{"TextDay", "2026/12/13"},
                            {"Text1", QJsonArray{"", "", "", QStringLiteral("山田商店")}},
                            {"lines", QJsonArray{QJsonObject{{"TextHinmei", QStringLiteral("果物😀〜")}}}}};
    const test::ProcessRun saved = cli({QStringLiteral("save"), slipFolder()}, QJsonDocument(input).toJson());
    EXPECT_EQ(saved.rc, 1);
    EXPECT_TRUE(QString::fromUtf8(saved.out).contains(QStringLiteral("U+1F600"))) << saved.out.toStdString();
    EXPECT_TRUE(QDir(slipFolder()).entryList(QDir::Files).isEmpty());
}

} // namespace
