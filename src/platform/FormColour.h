#pragma once
// Colours as the forms and their files give them: whole numbers with red in the lowest byte,
// then green, then blue (&H0000FF is red, &HC00000 a dark blue).
#include <QColor>

namespace ksrapo {

using ColorValue = int;

// A colour of the forms as Qt paints it.
QColor toQColor(ColorValue colour);

} // namespace ksrapo
