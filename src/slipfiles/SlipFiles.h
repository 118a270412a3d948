#pragma once
// The slip-file commands of the main window, without widgets: saving and opening the slip,
// proposing slip numbers, and the commands of the open panel (list, search, delete, open,
// copy as new). The window (Form1) and its dispatcher call these; the open panel (OpenPanel)
// shows the list and calls the search.
//
// Every question and message goes through the Prompter. The slip-files folder is read once
// per operation that needs a fresh listing (start-up, each opening of the open panel, after a
// delete); a save puts the name it wrote into the list without reading the folder. Numbering
// and searching work on the list in memory, so no key press touches the disk.
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipList.h"

#include <QObject>
#include <QString>
#include <functional>

namespace ksrapo {

class Prompter;
class SlipDocument;

struct SaveSlipResult {
    enum Status {
        Saved,      // the file was written (and selected in the list)
        Declined,   // the user answered No; nothing was written
        Refused,    // a character the file cannot hold, or a name that cannot be used; nothing written
        Failed,     // the file system refused the write; an existing file is unchanged
        Busy,       // another copy on the shared data root held its lock for the whole wait;
                    // nothing was written, the slip stays as it is
    };
    Status status = Declined;
    QString name;  // the slip file name
    bool saved() const { return status == Saved; }
};

// What an open-type command did; the window hides the open panel unless NoSelection.
enum class OpenOutcome {
    NoSelection,  // no entry selected: the message was shown, nothing else happened
    Opened,       // the slip was read into the editor
    ReadError,    // the read-error message was shown; the fields read so far were set
};

class SlipFiles : public QObject {
    Q_OBJECT
public:
    SlipFiles(SlipDocument& doc, Prompter* prompter, const QString& folder, QObject* parent = nullptr);

    SlipDocument& document() { return m_doc; }
    Prompter* prompter() const { return m_prompter; }
    void setPrompter(Prompter* p) { m_prompter = p; }
    SlipList& list() { return m_list; }
    const SlipList& list() const { return m_list; }
    QString folder() const { return m_list.folder(); }

    // Start-up: point the list at the slip-files folder, read it (on a thread of its own while
    // the window shows itself; see SlipList::reloadInBackground), select its last entry.
    void pointAtFolder(const QString& folder);

    // The seal step of opening (LoadSeal): called after a slip file has been read completely,
    // before LoadingSlip is cleared; never after a read error.
    void setLoadSeal(std::function<void()> loadSeal) { m_loadSeal = std::move(loadSeal); }

    // ---- Saving (toolbar 保存 with confirm; before printing without) --------------------------
    // Forms the name (the customer's "，" become ","), checks that every field can be written
    // in code page 932 and that the name stays inside the folder, asks "ファイル名 " + name +
    // line break + "          として保存します" (Yes/No, no icon, main caption) when confirm,
    // writes the 283 lines (all or nothing), puts the name into the list (the folder is not read)
    // and selects the saved file.
    // A refusal or a failed write is reported with a message and writes nothing.
    //
    // No silent overwrite: when a file of the name exists and is not this slip's own file (the
    // one it was opened from or last saved as), the question gains a line break and
    // overwriteQuestionText() and its default button becomes いいえ; without confirm that
    // sentence alone is asked. Without a prompter the default answer counts (nothing written).
    // The existence check, the write and the rename run under the data root's lock
    // (DataRootLock), never while a question is on screen: the questions come first; a file of
    // the name that appeared in the meantime is asked about once more, without the lock.
    // A lock that stays taken gives Busy with the lock's message (DataRootLock::message());
    // a lock that cannot be made at all gives Failed with its message: nothing is written
    // without the lock.
    // ReplaceExisting (ksrapo-cli save --replace) replaces any file of the name without asking.
    enum Replace { AskBeforeReplacing, ReplaceExisting };
    SaveSlipResult SaveSlip(bool confirm, Replace replace = AskBeforeReplacing);

    // The file this slip was opened from or last saved as (empty for a new slip): saving
    // under this name replaces it without the overwrite question.
    QString ownFileName() const { return m_ownName; }

    // ---- Opening -------------------------------------------------------------------------------
    // Reads the selected entry into the slip (the caller has made sure that one is selected;
    // with none this is a read error without a stage). Shows "ファイル読込エラー…" on failure.
    OpenOutcome OpenSlip();

    // ---- Numbering (F5 in TextUserNo or Text1(3), double click on TextUserNo, page button 13) -
    void NextSlipNo(int shift);

    // ---- Open panel commands --------------------------------------------------------------------
    // Toolbar 開く (8), before the panel is shown: reads the folder, once for this opening, so
    // that the slips saved since (by other PCs on a shared folder too) are listed. The panel
    // shows the list it has at once; the reading runs on a thread of its own and its names come
    // in when it is done (a command that needs them first waits for them).
    void readListForOpening() { m_list.reloadInBackground(false); }
    // Toolbar 開く (8), after the panel is shown: adds the new customer names to ComboKensaku.
    int addSearchNames() { return m_list.addCustomerNames(); }
    // The same for the window's 開く, once the names of the opening's reading are in.
    void addSearchNamesWhenRead() { m_list.addCustomerNamesWhenRead(); }
    // 削除 (10): "削除するファイルを選択してください" without a selection; else asks
    // "ファイル " + name + " を削除しますか？" (Yes/No, exclamation, title "ファイル削除") and
    // deletes on Yes. The list is read again in every case.
    void deleteSelected();
    // 開く (12) and a double click on an entry: "ファイルを選択してください" (exclamation, title
    // "開く") without a selection, else OpenSlip.
    OpenOutcome openSelected();
    // 計算 (21): the same check with the title "計算", then OpenSlip; the window then starts the
    // consolidated invoice.
    OpenOutcome openForCalculation();
    // Ctrl alone held while pressing a mouse button in the list: open the selected slip as 開く
    // does; when it was read, propose the next number of its customer (NextSlipNo without Shift)
    // and put today's date into TextDay. The copy is a new slip: the source is not its own
    // file, so a save under the source's name asks the overwrite question. The window hides
    // the panel, and leaves the focus in TextDay.
    OpenOutcome copyAsNew(const QDate& today);
    // Enter in ComboKensaku or a press on CommandKensaku: searches the list for text, with the
    // Shift state of the key or press (1 = downward, anything else upward). Without a match:
    // "検索しましたが、見つかりませんでした" (information, title "検索").
    void SearchSlipList(int shift, const QString& text);

    // Texts of the messages.
    static QString saveQuestionText(const QString& name);
    static QString deleteQuestionText(const QString& name);
    static QString overwriteQuestionText();

signals:
    // A slip file was read completely (after the seal step).
    void slipOpened(const QString& name);
    // The slip was saved under name.
    void slipSaved(const QString& name);

private:
    OpenOutcome openWithTitle(const QString& title);
    void warn(const QString& text, const QString& title = {});

    SlipDocument& m_doc;
    Prompter* m_prompter = nullptr;
    SlipList m_list;
    std::function<void()> m_loadSeal;
    QString m_ownName;
};

} // namespace ksrapo
