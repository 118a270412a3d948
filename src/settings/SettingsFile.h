#pragma once
// The settings file rapo7.ini: 137 lines, read once at start-up (ReadSettings) and written
// once when the main window closes (WriteSettings). Between the two, every option lives in
// the slip document (supplier block, title, message, tax and layout options, rates) and in
// the option groups of ProgramSettings (the slip's offsets, copies, colours, titles, hidden
// flags …, and the groups of the invoice, the receipt, the products and the exchange, which
// read and write their own lines). Which group keeps which line is one table in
// SettingsFile.cpp (settingsLineOwner).
//
// Line forms: "text" is a value line (">" + the value, commas as "#$%&", line breaks as
// "<CRLF>"); "flag" and "index" are plain decimal digits ("-1" for no selection); the extra
// slip titles are one raw line with "<BR>" between the titles. Lines:
//    1–5  customer block Text1(0..4) (written, never read back)
//   6–10  supplier block Text1(5..9)       11  ComboDenpyou (older files: list position)
//     12  Text1(10)                    13, 14  print offsets TextIchi(0), TextIchi(1)
//  15–94  legacy product block: 40 pairs, always written as the filler of twenty x
//     96  kept line (written back as read)  98  CheckOld
//    100  OptionZ                         101  CheckHikae(0)     102  TextMss
//    103  Check1                          104  invoice message   105  invoice title
//    106  TextHikae(0)                    107  CheckDnoL         108  CheckSendData
//    109  ComboZHashiSuu                  111  CheckGNo          112  window state
//    113  ruled-line colour               114  CheckHikae(1)     115  TextHikae(1)
//    116  layout as a signed number (" 0", "-1", "-2")             117  ECO line colour
//    118  ComboTadashi                    119  TextDenName       121  CheckHikae(2)
//    122  TextHikae(2)                    123  CheckMenzeiKeika  124  CheckSlip
//    125  CheckNotZei                     126  CheckNotRTax
//    127  TextdZei(0)                     128  TextdZei(1)       129  ComboAdd4
//  95, 97, 99, 110, 120 and 130–137 are empty. A file that ends after line 115 is the older
//  form of the file.
#include "settings/SideFiles.h"
#include "startup/Startup.h"
#include "common/TextFile.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>

namespace ksrapo {

class Prompter;
class ProgramSettings;
class SlipDocument;

// What the settings file is read into and written from, and the steps that belong to other
// parts of the program.
struct SettingsBinding {
    SlipDocument* slip = nullptr;
    ProgramSettings* panel = nullptr;  // every option group
    // The start-up context: the title list of ComboDenpyou, the data root (the product
    // register of the legacy block) and the ECO line colour it owns.
    StartupContext* context = nullptr;
    Prompter* prompter = nullptr;  // the reset message and the write failure

    // ApplyRuledLineColour: the ruled-line colour was read; the window colours the page.
    std::function<void()> applyRuledLineColour;
    // The seal picture of the supplier after reading (found by the supplier name Text1(8),
    // or the first *.bmp of ラポタ_Data, then placed). Returns false when a picture could not
    // be loaded, which is reported like any reading error.
    std::function<bool()> loadSealPicture;
    // After writing: the seal picture, when showing and loaded from ラポタ_Data/!.bmp, is
    // saved back into that file.
    std::function<void()> saveSealPicture;
    // The main window's state at the moment of writing: 0 normal, 1 minimised, 2 maximised
    // (windowStateSetting). Without it the panel's stored state is written.
    std::function<int()> windowState;
};

inline constexpr int kSettingsLineCount = 137;
inline constexpr int kOlderSettingsLineCount = 115;

// "設定ファイル読込みで、一部の旧バージョンの設定項目がリセットされます -" + stage.
QString settingsResetMessage(int stage);

struct SettingsReadResult {
    bool complete = false;    // read to its end (stage 9) without an error
    int stage = 0;            // how far reading got
    bool olderForm = false;   // the file ended after line 115
    QStringList legacyProducts;  // register file names made from the legacy block
};

// Reads the settings file into the slip and the panel. Every option is set as a click of
// its control would set it: the tax options recalculate, the layout option lays the page
// out, the copy boxes mirror each other. The first error (a missing line before line 116,
// a value its control refuses, a legacy product that cannot be stored, a seal picture that
// cannot be loaded) stops reading: what was read stays, the rest keeps its default, and
// the reset message with the stage is shown (exclamation, main caption).
SettingsReadResult ReadSettings(const QString& path, const SettingsBinding& binding);
// The same reading of a file already read (readCp932Lines or cp932LinesOf).
SettingsReadResult ReadSettingsFrom(const TextReadResult& file, const SettingsBinding& binding);

// The 137 lines of the settings file from the current state.
QStringList settingsFileLines(const SettingsBinding& binding);

// A short name of what line n (1 to 137) holds, for messages ("メッセージ TextMss").
QString settingsLineName(int line);

// Who keeps line n: the slip (its document and SlipSettings), a feature's group, or nobody
// (an empty line). A feature's lines are read and written by its group.
enum class SettingsLineOwner { Slip, Products, Invoice, Receipt, Exchange, Nobody };
SettingsLineOwner settingsLineOwner(int line);

// Writes the settings file anew (through a temporary file, so an old file stays whole until
// the new one is complete), then lets the seal picture be saved. A file that cannot be
// written is reported through the prompter — for a character code page 932 cannot hold,
// with the setting and the character — and the old file stays as it was. Returns whether
// the file was written.
bool WriteSettings(const QString& path, const SettingsBinding& binding);

// The message of a failed write.
QString settingsWriteFailedMessage(const QString& path, const QString& setting, const QString& character,
                                   const QString& ioError);

// One pair of the legacy product block that is not the filler: the product name (every
// "#$%&" removed, then made file-safe) after the three-digit number k is the new register
// file, holding the price line and four empty lines; the empty product k is removed once
// the new file is complete.
enum class LegacyProductResult { Written, Skipped /* the name cannot be a file name */, Failed };
LegacyProductResult writeLegacyProduct(const QString& registerFolder, int number, const QString& nameLine,
                                       const QString& priceLine, QString* fileName = nullptr);
inline const QString kLegacyProductFiller = QStringLiteral("xxxxxxxxxxxxxxxxxxxx");

// ---- Window state --------------------------------------------------------------------------

// The window state as the settings file keeps it: 1 when minimised, 2 when maximised, else 0.
int windowStateSetting(Qt::WindowStates states);
// The state a window opens in: maximised for 2, normal for everything else (a window closed
// while minimised opens normal-sized).
Qt::WindowState windowStateToRestore(int setting);

// ---- Start-up and shutdown -----------------------------------------------------------------

// Contributes the settings and side-file steps of start-up: readSettings (ReadSettings of the
// context's settings path into the binding, with the start-up context), applyLabelFile
// (ApplyLabelFile) and, when fonts is given, applyFontMarker (ApplyFontMarker). The binding's
// context may be left empty; the step's context is used.
void plugSettingsSteps(StartupStepList& steps, const SettingsBinding& binding, ScreenFonts* fonts);

// Contributes the settings write of shutdown (WriteSettings to the context's settings path).
void plugSettingsShutdown(ShutdownStepList& steps, const SettingsBinding& binding);

} // namespace ksrapo
