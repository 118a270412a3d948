/*
 * Unpacks the low three bytes as red, green and blue; higher bits are ignored.
 */
#include "FormColour.h"

namespace ksrapo {

QColor toQColor(ColorValue colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace ksrapo
