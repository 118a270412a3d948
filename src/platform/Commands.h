#pragma once
// The commands of the main window by name, and the registry through which the features hand
// the window their work.
//
// A picture button carries its command as its index (Image1(n) runs command n); the window's
// dispatcher does the window's own part of a command (panels, focus) and runs what a feature
// registered for it. The window keys are the key codes that the window itself acts on with
// Shift held, whether typed or sent by a companion program.
#include <QHash>
#include <functional>
#include <optional>

namespace ksrapo {

enum class Command : int {
    NewSlip = 0,                 // 新規
    HandToTransferForm = 1,      // the postal transfer-form printer
    HandToBookkeeping = 2,       // the bookkeeping program
    SendToAddressBook = 3,       // the customer block to the address book
    OpenProductRegister = 4,     // 登録商品設定: the settings panel with the register list
    CloseSettingsPanel = 5,      // 閉じる of the settings panel (the register's closing step)
    SearchPostalCode = 6,        // the postal-code search (mouse button and Shift count)
    ExportSlipText = 7,          // テキスト出力
    ShowOpenPanel = 8,           // 開く on the toolbar
    HideOpenPanel = 9,           // 閉じる of the open panel
    DeleteSlip = 10,             // 削除 in the open panel
    PrintSlip = 11,              // 印刷
    OpenSelectedSlip = 12,       // 開く in the open panel
    NextSlipNo = 13,             // 伝票No取得
    Today = 14,                  // 今日の日付
    Manual = 15,                 // the manual
    HomePage = 16,               // the maker's home page
    ExportSlipCsv = 17,          // CSV出力
    SaveSlip = 20,               // 保存
    GatherCustomerSlips = 21,    // 計算 in the open panel: the closing-period panel
    HideClosingPanel = 22,       // 戻る of the closing-period panel
    HandOverToInvoice = 23,      // 次へ: the consolidated-invoice window
    SelectAllClosingSlips = 24,  // every candidate of the closing period
    ResetCarriedOver = 25,       // the carried-over amount back to 0
    HandOverToReceipt = 26,      // the receipt button beside the grand total
    PrintGroupSlips = 30,        // 連続印刷開始 of the continuous-print bar
    HideSupplierPanel = 31,      // 閉じる of the supplier-profile panel
    ExportDigitalInvoice = 33,   // 電子インボイス: the slip as a JP PINT file
};

// The command of picture button `index`, or nothing for an index that runs no command.
std::optional<Command> commandOfButton(int index);

// Windows key codes of the keys the window acts on (with Shift alone).
enum class WindowKey : int {
    F7 = 118,   // lines from the clipboard
    F9 = 120,   // the postal code from the postal-code search
    F11 = 122,  // a gift order (also the command line "Kovrel")
    F12 = 123,  // the address book's data (also the command line "kapp5")
};

std::optional<WindowKey> windowKeyOf(int keyCode);

// How a picture button was released: mouse button code (1 left, 2 right, 4 middle) and shift
// state (1 Shift, 2 Ctrl, 4 Alt).
struct CommandEvent {
    int mouseButton = 1;
    int shift = 0;
};

// The work that features register for commands and window keys. One handler per command or
// key; a later registration replaces an earlier one. Running a command nobody registered
// does nothing.
class CommandRegistry {
public:
    using Handler = std::function<void(const CommandEvent&)>;
    using KeyHandler = std::function<void()>;

    void on(Command command, Handler handler) { m_commands.insert(int(command), std::move(handler)); }
    // Adds work that runs after what is registered for the command so far.
    void then(Command command, Handler handler)
    {
        Handler first = m_commands.value(int(command));
        on(command, [first = std::move(first), handler = std::move(handler)](const CommandEvent& event) {
            if (first)
                first(event);
            handler(event);
        });
    }
    void onKey(WindowKey key, KeyHandler handler) { m_keys.insert(int(key), std::move(handler)); }
    bool has(Command command) const { return m_commands.contains(int(command)); }
    bool hasKey(WindowKey key) const { return m_keys.contains(int(key)); }

    // Runs the registered work; false when there is none.
    bool run(Command command, const CommandEvent& event = {}) const;
    bool runKey(WindowKey key) const;

private:
    QHash<int, Handler> m_commands;
    QHash<int, KeyHandler> m_keys;
};

} // namespace ksrapo
