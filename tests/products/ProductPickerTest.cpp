// The picker of the slip lines: the typed product number, PickProduct's date and mark rules,
// the list's opening entry and the word search.
#include "ProductsTestSupport.h"

#include "products/ProductPicker.h"
#include "slip/SlipDocument.h"

using namespace ksrapo;
using namespace ksrapo::test;

namespace {

// Adds a slip and a picker over the fixture's register. The picker is built only after the four
// products are put and the slip date is set. Products put later need picker->reload(), as the
// search test does.
struct PickerTest : RegisterFixture {
    SlipDocument slip{&prompter};
    std::unique_ptr<ProductPicker> picker;

    void SetUp() override
    {
        RegisterFixture::SetUp();
        put(7, QStringLiteral("007りんご"), {QStringLiteral(" 120"), QStringLiteral("青森")});
        // The ※ at the end of 012's file name is the reduced-rate mark. Picking shows the name
        // without it ("012牛乳"), while a search for ※ still finds 012.
        put(12, QStringLiteral("012牛乳※"), {QStringLiteral(" 198"), QStringLiteral("冷蔵")});
        // The remark contains りんご, so word searches for りんご hit 030 through its remark as well as
        // 007 through its name.
        put(30, QStringLiteral("030ｶﾞﾑ"), {QStringLiteral(" 1200"), QStringLiteral("りんご味")});
        put(31, QStringLiteral("031Apple Pie"), {QStringLiteral(" 500"), QString()});
        slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
        picker = std::make_unique<ProductPicker>(slip, reg, &prompter);
    }
    QString line(SlipField f, int i = 0) const { return slip.text(f, i); }
    QStringList searchAll(const QString& text)
    {
        slip.setText(SlipField::TextHinmei, 2, text);
        QStringList hits;
        for (int n : picker->searchHits(2))
            hits << productNumberText(n);
        return hits;
    }
};

TEST_F(PickerTest, ATypedThreeCharacterNumberPicksThatProduct)
{
    struct Case {
        QString typed;
        QString name;   // TextHinmei after leaving the box
        QString price;
    };
    const Case cases[] = {
        {"007", "007りんご", "120"}, {"7\r\n", "7", ""},  {"12a", "012牛乳", "198"},
        {"000", "000", "0"},         {"abc", "abc", ""}, {"-12", "-12", ""},
        {"0\r\n07", "007りんご", "120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // NewSlip starts a fresh slip, so the date is set again before each case.
        slip.NewSlip();
        slip.setText(SlipField::TextDay, QStringLiteral("2024/01/15"));
        slip.setText(SlipField::TextHinmei, 3, c.typed);
        picker->nameLeft(3);
        EXPECT_EQ(line(SlipField::TextHinmei, 3), c.name);
        EXPECT_EQ(line(SlipField::TextTanka, 3), c.price);
    }
    picker->setOmitNumber(true);
    slip.setText(SlipField::TextHinmei, 4, QStringLiteral("007"));
    int focused = -1;
    QObject::connect(picker.get(), &ProductPicker::focusQuantity, [&](int l) { focused = l; });
    EXPECT_TRUE(picker->nameLeft(4));
    EXPECT_EQ(line(SlipField::TextHinmei, 4), QStringLiteral("りんご"));
    EXPECT_EQ(line(SlipField::TextBikou, 4), QStringLiteral("青森"));
    EXPECT_EQ(focused, 4);
}

TEST_F(PickerTest, TheReducedRateMarkFollowsTheSlipDate)
{
    struct Case {
        QString date;
        bool hideMarks;
        QString name;
        bool box;
    };
    // Dates from 2019/10/01 tick the mark box and 2019/09/30 does not. With marks hidden
    // (setNotRTax) the box stays off. An unreadable date stops the pick altogether, so the name
    // box keeps "keep".
    const Case cases[] = {
        {"2019/10/01", false, "012牛乳", true},
        {"2019/09/30", false, "012牛乳", false},
        {"2024/01/15", true, "012牛乳", false},
        {"not a date", false, "keep", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toStdString());
        slip.NewSlip();
        slip.setText(SlipField::TextHinmei, 0, QStringLiteral("keep"));
        slip.setNotRTax(c.hideMarks);
        slip.setText(SlipField::TextDay, c.date);
        picker->OpenProductList(0);
        picker->select(12);
        picker->PickProduct();
        EXPECT_EQ(line(SlipField::TextHinmei), c.name);
        EXPECT_EQ(slip.reducedRate(0), c.box);
    }
}

TEST_F(PickerTest, TheListOpensAtTheNumberTheNameBeginsWith)
{
    // A name starting with three digits opens the list at that number ("031x" gives 31, "999"
    // gives 999). Any other start, including "-12" and the empty name, opens it at 0.
    const std::pair<QString, int> cases[] = {{"031x", 31}, {"りんご", 0}, {"", 0}, {"-12", 0}, {"999", 999}};
    for (const auto& [name, entry] : cases) {
        slip.setText(SlipField::TextHinmei, 5, name);
        picker->OpenProductList(5);
        EXPECT_TRUE(picker->listVisible());
        EXPECT_EQ(picker->selected(), entry) << name.toStdString();
        EXPECT_EQ(picker->targetLine(), 5);
        // A second call on the same line closes the list, so each round opens it fresh.
        picker->OpenProductList(5);
        EXPECT_FALSE(picker->listVisible());
    }
}

TEST_F(PickerTest, SearchFindsEveryWordInAnySpelling)
{
    // All words must match. Price text counts, so "120" matches 007's price 120 and also 030's
    // price 1200, whose remark holds りんご.
    EXPECT_EQ(searchAll(QStringLiteral("りんご 120")), QStringList({"007", "030"}));
    // A full-width blank separates words too; only 007 has 青森.
    EXPECT_EQ(searchAll(QStringLiteral("りんご　青森")), QStringList({"007"}));
    EXPECT_EQ(searchAll(QStringLiteral("ガム")), QStringList({"030"}));       // half-width in the file
    EXPECT_EQ(searchAll(QStringLiteral("リンゴ")), QStringList({"007", "030"}));  // hiragana spelling
    EXPECT_EQ(searchAll(QStringLiteral("APPLE")), QStringList({"031"}));     // proper case, blanks removed
    // One word can run from the name into the price: "Apple Pie" without its blank and with case
    // ignored, followed by 500.
    EXPECT_EQ(searchAll(QStringLiteral("pie500")), QStringList({"031"}));
    EXPECT_EQ(searchAll(QStringLiteral("※")), QStringList({"012"}));
    // A search with no hit ends with the prompt checked next.
    EXPECT_EQ(searchAll(QStringLiteral("みかん")), QStringList());
    EXPECT_EQ(prompter.prompts().last().text, QStringLiteral("検索終了"));
    EXPECT_EQ(prompter.prompts().last().title, QStringLiteral("検索"));
    // Blanks of either width inside a product's name are ignored.
    put(40, QStringLiteral("040りんご　ふじ"), {QStringLiteral(" 300"), QString()});
    put(41, QStringLiteral("041なし 幸水"), {QStringLiteral(" 400"), QString()});
    // The two products were put after the picker was built, so it must reload to see them.
    picker->reload();
    EXPECT_EQ(searchAll(QStringLiteral("りんごふじ")), QStringList({"040"}));
    EXPECT_EQ(searchAll(QStringLiteral("なし幸水")), QStringList({"041"}));

    // The checks below fix the positions of spellings(). Index 0 is the half-width form, 1 lower
    // case, 2 upper case, 3 hiragana, 4 katakana, 5 full-width, 6 first letter upper and the rest
    // lower, 7 the text as given.
    const QStringList expected = {"ｶﾀｶﾅ", "abc", "ABC", "かたかな", "カタカナ", "ＡＢＣ", "Abc", "aBc"};
    EXPECT_EQ(ProductPicker::spellings(QStringLiteral("カタカナ")).mid(0, 1), expected.mid(0, 1));
    EXPECT_EQ(ProductPicker::spellings(QStringLiteral("カタカナ"))[3], expected[3]);
    EXPECT_EQ(ProductPicker::spellings(QStringLiteral("かたかな"))[4], expected[4]);
    const QStringList abc = ProductPicker::spellings(QStringLiteral("aBc"));
    EXPECT_EQ(abc[1], expected[1]);
    EXPECT_EQ(abc[2], expected[2]);
    EXPECT_EQ(abc[5], QStringLiteral("ａＢｃ"));
    EXPECT_EQ(abc[6], expected[6]);
    EXPECT_EQ(abc[7], expected[7]);
}

TEST_F(PickerTest, SearchOverAnEmptyRegister)
{
    // A register over a folder that does not exist has no products. The search reports Empty with
    // its prompt, and PickProduct returns false.
    ProductRegister none(dir.filePath(QStringLiteral("missing")));
    ProductPicker empty(slip, none, &prompter);
    EXPECT_EQ(empty.SearchProduct(QStringLiteral("x")), ProductPicker::SearchOutcome::Empty);
    EXPECT_EQ(prompter.prompts().last().text, QStringLiteral("登録がありません"));
    EXPECT_FALSE(empty.PickProduct());
}

} // namespace
