#pragma once
// Characters that Unicode keeps apart from their code page 932 look-alikes. An input method
// on Linux types the wave dash 〜 (U+301C) where a Windows one types ～ (U+FF5E); code page 932
// holds only the latter, and the same goes for six more signs. Every Windows program that
// reads our files reads those bytes as the full-width forms, so they are what we store:
//
//   〜 U+301C → ～ U+FF5E      − U+2212 → － U+FF0D      ‖ U+2016 → ∥ U+2225
//   — U+2014 → ― U+2015      ¢ U+00A2 → ￠ U+FFE0      £ U+00A3 → ￡ U+FFE1
//   ¬ U+00AC → ￢ U+FFE2
//
// Only these seven are mapped, and only on writing; reading decodes the bytes as before, so
// a file written from 〜 reads back as ～.
#include <QString>

namespace ksrapo {

// The text with each of the seven characters replaced by its code page 932 form; any other
// character is left as it is.
QString toCp932Forms(const QString& text);

} // namespace ksrapo
