#pragma once
// The fonts of the prints. The forms name the classic Japanese faces (ＭＳ 明朝, ＭＳ Ｐ明朝,
// ＭＳ ゴシック, ＭＳ Ｐゴシック); platform/Fonts registers the installed stand-ins under those
// names, so the prints ask for the face the form names and the recording keeps that name.
#include "platform/Fonts.h"
#include "printing/PrintSurface.h"

#include <QFont>
#include <QString>

namespace ksrapo {

inline const QString kFaceMincho = fonts::msMincho();
inline const QString kFacePMincho = fonts::msPMincho();
inline const QString kFaceGothic = fonts::msGothic();
inline const QString kFacePGothic = fonts::msPGothic();

inline void installFormFontSubstitutions() { fonts::installFontSubstitutions(); }

// The QFont of a print font: the form's face through the substitution, the size in points,
// bold, without hinting or kerning, so that widths scale exactly with the size and a run of
// blanks and digits keeps the fixed pitch of the Mincho and Gothic faces.
QFont qFontFor(const PrintFont& font);

} // namespace ksrapo
