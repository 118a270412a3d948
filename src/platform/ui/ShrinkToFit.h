#pragma once
// A one-line text box of a form whose text may run longer than the box (an address of the
// supplier block) shows the whole text, drawn smaller, instead of cutting it at the box's
// edge: the print writes the whole line, so the window does too. The text is never changed,
// only the size it is shown in.
class QLineEdit;

namespace ksrapo {

// From now on, whenever the text, the width or the font of `edit` changes, the text is shown
// in the edit's own font reduced just enough for the whole text to fit inside the box, and in
// that font itself when it fits. A font set on the edit later becomes the font it shrinks
// from.
void shrinkTextToFit(QLineEdit* edit);

// The size the edit's font is being shown in (for the tests).
double shownPointSize(const QLineEdit* edit);

} // namespace ksrapo
