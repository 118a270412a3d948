#pragma once
// Named supplier profiles: whole supplier blocks (Text1(5) … Text1(10)) saved under a name in
// the supplier-profile folder Add_Data/ラポタ_納品元 and recalled into the slip; the seal of a
// profile lives beside them in はんこ/<name>.bmp.
//
// Profile file: no extension, code page 932, CR LF, 13 lines, values as they are (no comma
// escape): lines 1 and 2 empty, lines 3 to 8 Text1(5) … Text1(10), lines 9 to 13 empty.
// Only lines 3 to 8 are read. A file shorter than 8 lines (written by something else) fills
// the supplier lines it has and empties the others, so that a recall never leaves lines of
// the previous supplier behind.
//
// Every message goes through the Prompter; without one the operations run silently and
// questions count as No.
#include "platform/Prompter.h"

#include <QString>
#include <QStringList>

namespace ksrapo {

class SlipDocument;
class SealState;

constexpr int kSupplierProfileLines = 13;

// The 13 lines of the profile file for the slip's supplier block. A line break inside a line
// (possible only in text set from outside) is dropped, so that every value stays on its line.
QStringList supplierProfileFileLines(const SlipDocument& slip);

// The profile names in a folder: its files (not sub-folders, not hidden files), listed once,
// ordered by name with letters compared without regard to case, ties by code point.
QStringList supplierProfileNames(const QString& profileFolder);

// The name the save panel proposes: Text1(8) without surrounding blanks, or "無題".
QString proposedProfileName(const SlipDocument& slip);

// The title band of the panel: "　納品元情報".
QString supplierPanelTitle();

struct ProfileOutcome {
    enum Status {
        Done,         // saved / recalled / deleted
        Declined,     // the user answered No
        Refused,      // the name cannot be used; a message was shown
        Missing,      // no such profile (recall: message shown; delete: silent)
        NotSelected,  // delete without a selected list entry; a message was shown
        Failed,       // unencodable character, or the file system refused; a message was shown
    };
    Status status = Done;
    QString name;  // the profile name after MakeNameFileSafe (what the name box shows afterwards)
};

// Saves the supplier block under MakeNameFileSafe(name):
//   - a name that still could not stay inside the folder (empty, dots or blanks alone) or that
//     names a sub-folder is refused: "この名前では保存できません「name」" (exclamation, "保存");
//   - a supplier line code page 932 cannot hold is reported before anything is asked;
//   - an existing profile: name + " は既に存在します。上書き保存しますか？" (exclamation, Yes/No,
//     "保存"); No ends;
//   - the file is written all at once; a write failure is reported. The seal is not saved.
ProfileOutcome SaveSupplierProfile(const SlipDocument& slip, const QString& name, const QString& dataRoot,
                                   Prompter* prompter);

// Recalls the profile `name` into Text1(5) … Text1(10) (through setText, as typed), then
// LoadSeal for the new Text1(8). No such file: "ファイルがありません" (exclamation, "開く").
ProfileOutcome RecallSupplierProfile(SlipDocument& slip, SealState& seal, const QString& name,
                                     const QString& dataRoot, Prompter* prompter);

// Deletes the profile `name` and its seal はんこ/<name>.bmp:
//   - no list entry selected: "削除するファイルを選択してから[削除]をクリックして下さい" (OK);
//   - no such profile: nothing;
//   - asks name + " を削除しますか？" (exclamation, Yes/No, "削除"); No ends;
//   - deletes the seal when it exists, then the profile; a file that stays is reported.
ProfileOutcome DeleteSupplierProfile(const QString& name, bool entrySelected, const QString& dataRoot,
                                     Prompter* prompter);

// ---- Opening the panel ------------------------------------------------------------------------

// The address book's program in the program folder: ksmoru (ksmoru.exe on Windows).
QString addressBookProgramName();

// The panel opens only when the supplier-profile folder exists and the address book's program
// is installed in the program folder.
bool supplierProfilePanelAvailable(const QString& programFolder, const QString& dataRoot);

// The question shown instead (Yes: open the maker's home page as the home-page command does):
// "この機能を使用するには モルカ をインストールする必要があります" + line break +
// "インストール後に一度起動して下さい" + empty line + "Kobaluホームページへアクセスしますか？",
// Yes/No, information icon, title "[Kobaluアプリ]".
QString supplierProfilePanelRefusalText();
Prompt supplierProfilePanelRefusalPrompt();

} // namespace ksrapo
