#include "Fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace ksrapo::fonts {

QString msMincho() { return QStringLiteral("ＭＳ 明朝"); }
QString msPMincho() { return QStringLiteral("ＭＳ Ｐ明朝"); }
QString msGothic() { return QStringLiteral("ＭＳ ゴシック"); }
QString msPGothic() { return QStringLiteral("ＭＳ Ｐゴシック"); }

namespace {

struct Substitution {
    const char16_t* formName;
    const char16_t* latinName;  // the same face's Latin name, which other files may use
    QStringList substitutes;
};

const QList<Substitution>& table()
{
    // Each face has two substitutes in order of preference, and resolvedFamily returns the first
    // of them that is installed.
    static const QList<Substitution> t = {
        {u"ＭＳ 明朝", u"MS Mincho", {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")}},
        {u"ＭＳ Ｐ明朝", u"MS PMincho", {QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP")}},
        {u"ＭＳ ゴシック", u"MS Gothic", {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")}},
        {u"ＭＳ Ｐゴシック", u"MS PGothic", {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}},
        // The user-interface face of older forms.
        {u"ＭＳ ＵＩ ゴシック", u"MS UI Gothic", {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}},
    };
    return t;
}

} // namespace

void installFontSubstitutions()
{
    // Later calls return at once, so each face's list is registered a single time.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const Substitution& s : table()) {
        QFont::insertSubstitutions(QString::fromUtf16(s.formName), s.substitutes);
        QFont::insertSubstitutions(QString::fromUtf16(s.latinName), s.substitutes);
    }
}

QFont formFont(const QString& face, double points, bool bold)
{
    installFontSubstitutions();
    QFont f(face);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Mincho and Gothic faces without hinting look closest to paper at small sizes.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QString resolvedFamily(const QString& face)
{
    installFontSubstitutions();
    const QStringList families = QFontDatabase::families();
    // Example: for the Gothic form name with only its second substitute installed, the first is
    // skipped and the second returned; with neither installed, the name itself comes back.
    for (const QString& candidate : QFont::substitutes(face))
        if (families.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    return face;
}

} // namespace ksrapo::fonts
