#pragma once
// Qt's own dialogs (message-box buttons, file and print dialogs) in Japanese, whatever the
// system's language: the whole interface of the programs is Japanese.

namespace ksrapo {

// Loads Qt's Japanese translation (qtbase_ja, from Qt's translations folder) into the running
// application once. Returns whether it is installed; without it the dialogs keep Qt's English.
bool installJapaneseQtTranslation();

} // namespace ksrapo
