/*
 * Converts between half-width and full-width forms and builds file-name parts. toFullWidth widens
 * printable ASCII by a fixed offset or the wideSign exceptions, and widens half-width katakana
 * through kKanaWide, merging a following ﾞ or ﾟ where a composed kana exists. toHalfWidth reverses
 * this by searching the same table with the same compose functions, so both directions follow one
 * mapping. The slip-file name is built by slipFileName from slipFileDatePart and safeCustomerName,
 * and the forbidden characters are then stripped from the whole name again.
 */
#include "common/FullWidth.h"

#include "common/Cp932Forms.h"
#include "common/Formats.h"

namespace ksrapo {

namespace {

// Full-width forms of U+FF61 (｡) to U+FF9F (ﾟ), in that order.
constexpr char16_t kKanaWide[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};
// The table holds one entry for each code point from U+FF61 to U+FF9F, so the index c - 0xFF61
// stays in bounds.
static_assert(sizeof(kKanaWide) / sizeof(kKanaWide[0]) == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kVoicedMark = 0xFF9E;      // ﾞ
constexpr char16_t kSemiVoicedMark = 0xFF9F;  // ﾟ

// The ASCII signs whose wide form is not U+FF01 + (c - '!').
char16_t wideSign(char16_t c)
{
    switch (c) {
    case u' ': return u'　';
    case u'\\': return u'￥';
    case u'~': return u'￣';
    case u'"': return u'”';
    case u'\'': return u'’';
    default: return 0;
    }
}

// The kana that a following ﾞ or ﾟ composes with, or 0. ワ and ヲ are left out: their voiced
// forms ヷ and ヺ are not in code page 932.
char16_t composeVoiced(char16_t kana)
{
    if (kana == u'ウ')
        return u'ヴ';
    // For these kana the voiced form is the next code point (カ ガ, ツ ヅ, ハ バ パ).
    static constexpr char16_t kPlain[] = {u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ',
                                          u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ',
                                          u'ト', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'};
    for (char16_t p : kPlain)
        if (p == kana)
            return char16_t(kana + 1);
    return 0;
}

char16_t composeSemiVoiced(char16_t kana)
{
    static constexpr char16_t kPlain[] = {u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'};
    for (char16_t p : kPlain)
        if (p == kana)
            return char16_t(kana + 2);  // ハ バ パ
    return 0;
}

} // namespace

QString toFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // For example, 'A' (0x41) gives 0xFF21 "Ａ". The blank must go through wideSign, since the
        // offset would give U+FF00.
        if (c >= 0x20 && c <= 0x7E) {
            const char16_t s = wideSign(c);
            out += QChar(s ? s : char16_t(c - 0x21 + 0xFF01));
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            const char16_t wide = kKanaWide[c - 0xFF61];
            // At the end of the text, next is 0, so no mark is read.
            const char16_t next = i + 1 < text.size() ? text.at(i + 1).unicode() : 0;
            char16_t composed = 0;
            if (next == kVoicedMark)
                composed = composeVoiced(wide);
            else if (next == kSemiVoicedMark)
                composed = composeSemiVoiced(wide);
            // A composed kana also consumes the mark. A mark that cannot compose is kept and
            // widened in the next pass, so ﾜﾞ gives ワ゛.
            if (composed) {
                out += QChar(composed);
                ++i;
            } else {
                out += QChar(wide);
            }
        } else {
            out += text.at(i);
        }
    }
    return out;
}

QString toHalfWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
            continue;
        }
        switch (c) {
        case u'　': out += u' '; continue;
        case u'￥': out += u'\\'; continue;
        case u'￣': out += u'~'; continue;
        case u'”': out += u'"'; continue;
        case u'’': out += u'\''; continue;
        default: break;
        }
        bool done = false;
        // A linear search runs for each character. The extra nonzero test keeps a NUL from
        // matching a kana that has no voiced or semi-voiced form, whose compose result is 0.
        for (int k = 0; k < int(sizeof(kKanaWide) / sizeof(kKanaWide[0])) && !done; ++k) {
            const char16_t plain = kKanaWide[k];
            const char16_t narrow = char16_t(0xFF61 + k);
            if (c == plain) {
                out += QChar(narrow);
                done = true;
            } else if (c == composeVoiced(plain) && composeVoiced(plain)) {
                out += QChar(narrow);
                out += QChar(kVoicedMark);
                done = true;
            } else if (c == composeSemiVoiced(plain) && composeSemiVoiced(plain)) {
                out += QChar(narrow);
                out += QChar(kSemiVoicedMark);
                done = true;
            }
        }
        if (!done)
            out += ch;
    }
    return out;
}

bool isFileNameForbidden(QChar c)
{
    switch (c.unicode()) {
    case u'"': case u'\\': case u'/': case u':': case u',': case u';':
    case u'*': case u'?': case u'<': case u'>': case u'|':
        return true;
    default:
        return false;
    }
}

bool containsFileNameForbidden(const QString& text)
{
    for (const QChar c : text)
        if (isFileNameForbidden(c))
            return true;
    return false;
}

QString removeFileNameForbidden(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!isFileNameForbidden(c))
            out += c;
    return out;
}

QString makeNameFileSafe(const QString& text)
{
    // A name without forbidden characters keeps its half-width characters, and only the code page
    // 932 forms are applied.
    if (!containsFileNameForbidden(text))
        return toCp932Forms(text);
    QString out = toFullWidth(toCp932Forms(text));
    out.replace(QLatin1Char('\\'), QChar(u'￥'));
    return out;
}

QString removeControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control)
            out += c;
    return out;
}

QString safeCustomerName(const QString& customerName)
{
    // Control characters go first, so a name made of them alone becomes "-".
    QString c = removeControlCharacters(customerName);
    if (c.isEmpty())
        c = QStringLiteral("-");
    if (containsFileNameForbidden(c))
        c = toFullWidth(c);
    c.replace(QLatin1Char('\\'), QChar(u'￥'));
    // A half-width comma is widened to "，" just above and then becomes "、": "山田,商店" -> "山田、商店".
    c.replace(QChar(u'，'), QChar(u'、'));
    return toCp932Forms(c);
}

QString slipFileDatePart(const QString& dateText)
{
    if (dateText.isEmpty())
        return QStringLiteral("------");
    // The forbidden characters go before the padding: removed afterwards from the whole
    // name they would shorten the date part and shift the slip number out of its place.
    QString d = removeControlCharacters(removeFileNameForbidden(dateTextToYymmdd(dateText)));
    // "abc" gives "abc---", and "2024/13/45" is no date, so it loses its slashes and is cut from
    // "20241345" to "202413".
    if (d.size() < 6)
        d += QString(6 - d.size(), u'-');
    return d.left(6);
}

QString slipFileName(const QString& dateText, const QString& slipNumber8, const QString& customerName)
{
    // The removal over the whole name also catches forbidden characters in slipNumber8, which is
    // inserted as given.
    return removeFileNameForbidden(slipFileDatePart(dateText) + QLatin1Char('_') + slipNumber8 +
                                   QLatin1Char('_') + safeCustomerName(customerName));
}

bool isSafeFileNameComponent(const QString& name)
{
    if (name.isEmpty())
        return false;
    bool onlyDotsAndBlanks = true;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == QChar(u'\0'))
            return false;
        if (c != u'.' && c != u' ' && c != u'　')
            onlyDotsAndBlanks = false;
    }
    return !onlyDotsAndBlanks;
}

} // namespace ksrapo
