#pragma once
// The font faces that the slip forms name, and where they come from on this machine.
//
// The forms are written in the Japanese faces ＭＳ 明朝, ＭＳ Ｐ明朝, ＭＳ ゴシック and
// ＭＳ Ｐゴシック. installFontSubstitutions() registers the IPA fonts (fonts-ipafont) under
// those names, with the Noto CJK fonts as fallback, so that the window and every print can
// ask for the face by the name the form uses and get the metric-compatible stand-in.
#include <QFont>
#include <QString>

namespace ksrapo::fonts {

// The face names as the forms write them (full-width letters and blank).
QString msMincho();    // ＭＳ 明朝      fixed pitch, serif
QString msPMincho();   // ＭＳ Ｐ明朝    proportional, serif
QString msGothic();    // ＭＳ ゴシック  fixed pitch, sans serif
QString msPGothic();   // ＭＳ Ｐゴシック proportional, sans serif

// Registers the substitutions (idempotent; needs a QGuiApplication for the font database
// only when the fonts are used, not when the table is installed).
void installFontSubstitutions();

// The font of a form's field: face by the form's name, size in points, weight.
QFont formFont(const QString& face, double points, bool bold = false);

// The face a form name resolves to on this machine (the first installed substitute), for
// tests and diagnostics; the name itself when nothing is substituted for it.
QString resolvedFamily(const QString& face);

} // namespace ksrapo::fonts
