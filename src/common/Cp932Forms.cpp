#include "common/Cp932Forms.h"

namespace ksrapo {

namespace {

char16_t cp932FormOf(char16_t c)
{
    switch (c) {
    case u'\u301C': return u'\uFF5E';  // 〜 WAVE DASH → ～ FULLWIDTH TILDE
    case u'\u2212': return u'\uFF0D';  // − MINUS SIGN → － FULLWIDTH HYPHEN-MINUS
    case u'\u2016': return u'\u2225';  // ‖ DOUBLE VERTICAL LINE → ∥ PARALLEL TO
    case u'\u2014': return u'\u2015';  // — EM DASH → ― HORIZONTAL BAR
    case u'\u00A2': return u'\uFFE0';  // ¢ → ￠
    case u'\u00A3': return u'\uFFE1';  // £ → ￡
    case u'\u00AC': return u'\uFFE2';  // ¬ → ￢
    default: return c;
    }
}

} // namespace

QString toCp932Forms(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t mapped = cp932FormOf(c);
        if (mapped == c)
            continue;
        if (out.isNull())
            out = text;  // copied only when a character changes
        out[i] = QChar(mapped);
    }
    return out.isNull() ? text : out;
}

} // namespace ksrapo
