/*
 * Fills slip lines from a register of product files and searches that register. reload caches each
 * entry's list price and searched text in register order, so searches read no files. m_selected is
 * the list position, m_target the slip line to fill and m_visible whether the list is open.
 * PickProduct reads the selected file and writes its name, unit price and remark into the target
 * line; signals tell the window to show, hide or move the list and where to put the focus.
 */
#include "products/ProductPicker.h"

#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "products/core/ProductRegister.h"
#include "slip/SlipDocument.h"

#include <algorithm>

namespace ksrapo {

namespace {

// Slip dates after this number are in the era of the reduced rate.
constexpr qint64 kReducedRateFrom = 20191000;
const QString kSearchTitle = QStringLiteral("検索");
constexpr QChar kWideBlank = QChar(0x3000);

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == kWideBlank || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

QString shiftKana(const QString& text, char16_t from, char16_t to, int offset)
{
    QString out = text;
    for (QChar& c : out)
        if ((c.unicode() >= from && c.unicode() <= to) || c.unicode() == from + 0x5C || c.unicode() == from + 0x5D)
            c = QChar(c.unicode() + offset);
    return out;
}

QString properCase(const QString& text)
{
    QString out = text;
    bool start = true;
    for (QChar& c : out) {
        c = start ? c.toUpper() : c.toLower();
        // A character starts a word when the one before it is a blank, so "abc DEF" becomes "Abc
        // Def".
        start = isBlank(c);
    }
    return out;
}

// The searched text of a product: its file name and its whole file, without blanks and line
// ends. A file that cannot be read (or is no regular file) adds nothing; its name is still
// searched.
QString searchedText(const QString& fileName, const TextReadResult& read)
{
    QString text = fileName;
    if (read.ok)
        text += read.lines.join(QString());
    text.removeIf([](QChar c) { return c == QLatin1Char(' ') || c == kWideBlank || c == QLatin1Char('\r') || c == QLatin1Char('\n'); });
    return text;
}

bool holdsOne(const QString& text, const QStringList& spellings)
{
    return std::any_of(spellings.begin(), spellings.end(), [&](const QString& s) { return text.contains(s); });
}

} // namespace

ProductPicker::ProductPicker(SlipDocument& slip, const ProductRegister& reg, Prompter* prompter, QObject* parent)
    : QObject(parent), m_slip(slip), m_register(reg), m_prompter(prompter)
{
    reload();
}

void ProductPicker::reload()
{
    m_entries = m_register.entries();
    m_prices.clear();
    m_searched.clear();
    const QString folder = m_register.folder();
    for (int k = 0; k < m_entries.size(); ++k) {
        const QString& name = m_entries[k];
        const TextReadResult read = readCp932Lines(joinPath(folder, name));
        m_prices.append(productListPrice(productFromFile(k, name, read)));
        m_searched.append(searchedText(name, read));
    }
    // A selection past the end of a shrunken register becomes -1; a smaller one is kept.
    if (m_selected >= m_entries.size())
        m_selected = -1;
}

void ProductPicker::select(int index)
{
    // An out-of-range index selects nothing (-1); selectionMoved is emitted even when the index is
    // unchanged.
    m_selected = index >= 0 && index < m_entries.size() ? index : -1;
    emit selectionMoved(m_selected);
}

void ProductPicker::setListVisible(bool on)
{
    // listHidden is emitted only when the list goes from shown to hidden.
    if (m_visible == on)
        return;
    m_visible = on;
    if (!on)
        emit listHidden();
}

void ProductPicker::OpenProductList(int line)
{
    // A call while the list is open closes it instead, which is why searchFromNameField checks
    // m_visible afterwards.
    if (m_visible) {
        setListVisible(false);
        return;
    }
    // The first three characters of the line's name are read as a number, rounded half to even;
    // "012りんご" selects entry 12 if it exists, and any number outside the register selects entry 0.
    const qint64 n = exactValue(m_slip.text(SlipField::TextHinmei, line).left(3)).roundedHalfEven();
    select(n >= 0 && n < m_entries.size() ? int(n) : 0);
    m_target = line;
    m_visible = true;
    emit listShown(line, m_selected);
}

void ProductPicker::searchFromNameField(int line)
{
    const QString name = m_slip.text(SlipField::TextHinmei, line);
    if (name.isEmpty())
        return;
    OpenProductList(line);
    if (m_visible)
        SearchProduct(name);
}

void ProductPicker::searchAgain()
{
    const QString name = m_slip.text(SlipField::TextHinmei, m_target);
    if (!name.isEmpty())
        SearchProduct(name);
}

bool ProductPicker::nameLeft(int line)
{
    if (m_visible || line < 0 || line >= SlipDocument::kLines)
        return false;
    QString text = m_slip.text(SlipField::TextHinmei, line);
    text.remove(QStringLiteral("\r\n"));
    text.remove(QLatin1Char('\r'));
    m_slip.setText(SlipField::TextHinmei, line, text);
    if (text.size() != 3)
        return false;
    // Accepted are exactly three characters with a value from 1 to 999 or a leading 0, within the
    // register; "007" selects entry 7 and picks it at once, and "000" picks entry 0.
    const qint64 n = exactValue(text).roundedHalfEven();
    if (!((n >= 1 && n <= 999) || text[0] == QLatin1Char('0')) || n < 0 || n >= m_entries.size())
        return false;
    select(int(n));
    m_target = line;
    return PickProduct();
}

bool ProductPicker::PickProduct()
{
    const int t = m_target;
    if (m_selected < 0 || t < 0 || t >= SlipDocument::kLines)
        return false;
    const std::optional<qint64> date = m_slip.slipDateNumber();
    // Nothing is picked without a slip date, which the reduced-rate test compares against, or when
    // the product file cannot be read.
    if (!date)
        return false;
    QString name = m_entries[m_selected];
    const TextReadResult read = readCp932Lines(joinPath(m_register.folder(), name));
    if (!read.ok)
        return false;
    // The mark is cleared first. It is set again only for a file name ending in the reduced-rate
    // mark, with a date above kReducedRateFrom and CheckZei visible on the line; 20191001
    // qualifies, 20190930 does not.
    m_slip.setReducedRate(t, false);
    if (name.size() > 3 && name.endsWith(kReducedRateMark)) {
        name.chop(1);
        if (*date > kReducedRateFrom && m_slip.visible(SlipField::CheckZei, t))
            m_slip.setReducedRate(t, true);
    }
    m_slip.setText(SlipField::TextHinmei, t, m_omitNumber ? name.mid(3) : name);
    // The first file line becomes the unit price as plain decimal text and the second the remark;
    // value() gives an empty string for a file with fewer lines.
    m_slip.setText(SlipField::TextTanka, t, exactValue(read.lines.value(0)).toPlainText());
    m_slip.setText(SlipField::TextBikou, t, read.lines.value(1));
    emit focusQuantity(t);
    setListVisible(false);
    return true;
}

QList<int> ProductPicker::searchHits(int line)
{
    QList<int> hits;
    setListVisible(false);
    OpenProductList(line);
    const QString name = m_slip.text(SlipField::TextHinmei, line);
    // SearchProduct wraps around the register, so the loop stops when an index comes back or when
    // a search finds nothing. Example: matches at 3 and 7, starting from 0, give hits 3 and 7;
    // then 3 comes back and ends the loop.
    for (SearchOutcome outcome = SearchProduct(name); outcome == SearchOutcome::Found; outcome = SearchProduct(name)) {
        if (hits.contains(m_selected))
            break;
        hits.append(m_selected);
    }
    setListVisible(false);
    return hits;
}

QPair<QString, QString> ProductPicker::searchWords(const QString& text)
{
    QString t = text;
    t.replace(kWideBlank, QLatin1Char(' '));
    // Only the first blank splits the text, so "赤 りんご 大" gives "赤" and "りんご 大". With no blank both
    // words are the same text.
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {t, t};
    return {t.left(blank), t.mid(blank + 1)};
}

QStringList ProductPicker::spellings(const QString& word)
{
    return {toHalfWidth(word),
            word.toLower(),
            word.toUpper(),
            shiftKana(word, 0x30A1, 0x30F6, -0x60),
            shiftKana(word, 0x3041, 0x3096, 0x60),
            toFullWidth(word),
            properCase(word),
            word};
}

ProductPicker::SearchOutcome ProductPicker::SearchProduct(const QString& text)
{
    if (text.isEmpty())
        return SearchOutcome::NoText;
    const auto [word1, word2] = searchWords(text);
    const QStringList first = spellings(word1);
    const QStringList second = spellings(word2);
    const int count = int(m_entries.size());
    if (count == 0) {
        if (m_prompter)
            m_prompter->inform(QStringLiteral("登録がありません"), PromptIcon::Information, kSearchTitle);
        return SearchOutcome::Empty;
    }
    // With no selection the search starts as if entry 0 were selected. The loop tests every other
    // entry, starting after s and wrapping, but never s itself: with count 5 and s 3 it tests 4,
    // 0, 1, 2, and with one entry it tests none.
    const int s = m_selected < 0 ? 0 : m_selected;
    for (int k = (s + 1) % count; k != s; k = (k + 1) % count) {
        const QString& searched = m_searched[k];
        // A hit needs some spelling of each word to occur in the entry's searched text.
        if (holdsOne(searched, first) && holdsOne(searched, second)) {
            select(k);
            emit beep();
            return SearchOutcome::Found;
        }
    }
    if (m_prompter)
        m_prompter->inform(QStringLiteral("検索終了"), PromptIcon::Information, kSearchTitle);
    return SearchOutcome::Finished;
}

} // namespace ksrapo
