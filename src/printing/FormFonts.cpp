/*
 * Turns a print font into a QFont with a positive size and no kerning.
 */
#include "printing/FormFonts.h"

namespace ksrapo {

QFont qFontFor(const PrintFont& font)
{
    QFont f = fonts::formFont(font.face, font.points > 0 ? font.points : 1.0, font.bold);
    f.setKerning(false);
    return f;
}

} // namespace ksrapo
