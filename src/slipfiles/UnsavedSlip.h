#pragma once
// Whether the slip holds work that was never saved, the question before that work would be
// replaced, and the draft that keeps it through a crash. No widgets.
//
// Changed. The slip is changed when what a save would write (the lines of the slip file,
// slipFileText) differs from what it was right after the last 新規, open or save (markClean).
// A slip that holds nothing of its own (no customer, number or line) and held nothing of its
// own then is not changed by its date or by a setting that the slip file also keeps (rates,
// tax mode, rounding, layout, title, honorific, supplier block, message): nothing would be
// lost, and the settings file keeps the setting. The comparison is made only when something asks (a question, the
// draft timer), never on a keystroke.
//
// Draft. While the slip is changed it is kept in the data folder as "ksrapo.draft", in the
// form of a slip file, through the atomic writer: a single-shot timer started by the first
// change after a write runs the writer at most kDraftDelayMs later, so typing never waits for
// the disk and no change stays unkept longer than that. markClean removes the draft. The draft
// lies outside the slip-files folder and bears no slip file's name, so the open panel, the
// saved-slip list and the consolidated invoice never see it. A draft found at start-up is one
// a run left behind that ended without saving (a crash, a kill, a power cut, a logout that
// could not ask): offerLeftDraft asks whether to restore it.
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace ksrapo {

class Prompter;
struct Prompt;

inline const QString kDraftFileName = QStringLiteral("ksrapo.draft");

// Whether any of lines 8 to 28 holds text in one of its five boxes (what a switch to a 7-line
// layout empties), and the question the window asks before such a switch.
bool linesBeyondSevenHoldText(const SlipDocument& doc);
QString layoutSwitchQuestionText();  // "8行目以降の入力が消えます。切り替えますか？"

class UnsavedSlip : public QObject {
    Q_OBJECT
public:
    // The draft is written at most this long after a change.
    static constexpr int kDraftDelayMs = 1500;

    // Takes the slip as it is now as its clean state.
    explicit UnsavedSlip(SlipDocument& doc, QObject* parent = nullptr);

    // The draft file in a data folder.
    static QString draftPathIn(const QString& dataFolder);
    // Where the draft is kept; empty keeps none (before start-up found the data folder).
    void setDraftPath(const QString& path) { m_draftPath = path; }
    QString draftPath() const { return m_draftPath; }

    // ---- Changed ---------------------------------------------------------------------------
    bool isChanged() const;
    // The slip as it is now becomes the clean state (after 新規, open, save, or an answer that
    // gives the changes up); the draft of this run is removed.
    void markClean();

    // The question before a changed slip is replaced or the program ends:
    // "この伝票は保存されていません。保存しますか？" (Yes/No/Cancel, exclamation, main caption,
    // Yes by default). True when the caller may go on: the slip is unchanged (nothing is asked),
    // or Yes and save() saved it, or No (the changes are given up: markClean). False on Cancel,
    // and on Yes when save() did not save (declined, refused, failed: its own messages said so).
    bool mayLeave(Prompter* prompter, const std::function<bool()>& save);
    static Prompt leaveQuestion();

    // ---- Draft -----------------------------------------------------------------------------
    // Writes the draft now when the slip is changed (removes it when not); the timer does this
    // itself. Returns false after a failed write (reported once through the prompter given).
    bool writeDraftNow();
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    // The timer of the draft writer (single shot, kDraftDelayMs), for checks.
    const QTimer& draftTimer() const { return m_timer; }
    // How many times the draft was written in this run.
    int draftWrites() const { return m_writes; }

    // At start-up: when a draft lies in the draft path, asks "前回保存されていない伝票が
    // あります。復元しますか？" (Yes/No, question, main caption, Yes by default). Yes reads it
    // into the slip as OpenSlip reads a slip file and leaves it a changed slip; No removes the
    // draft. A draft that cannot be restored (empty, damaged, larger than any slip file, or no
    // regular file: a symbolic link is not followed) is not offered: it is renamed beside
    // itself to "ksrapo.draft.yyyyMMdd-HHmmss" (never deleted) and unreadableDraftText says so.
    // Returns whether it was restored.
    bool offerLeftDraft(Prompter* prompter, const std::function<void()>& loadSeal = {});
    static Prompt restoreQuestion();
    // "前回の下書きを読み込めませんでした。" and, when it was kept, the name it was kept under.
    static QString unreadableDraftText(const QString& keptAs);

    // The draft's lines: the slip file's lines, each character that code page 932 cannot hold
    // replaced by "〓" (a save refuses such a slip with a message; the draft keeps the rest).
    QStringList draftLines() const;

signals:
    // The draft was written (its path).
    void draftWritten(const QString& path);

private:
    QStringList currentLines() const;
    // The draft's bytes when it is a slip file of the current form, else nothing.
    QByteArray readableDraftBytes() const;
    // Renames the draft to a dated name beside it; returns that name, or empty when it failed.
    QString setDraftAside();
    // What the user writes into this slip itself, apart from the settings: the date first, then
    // the customer block, the number and the five boxes of every line (the work of its own).
    QStringList ownTexts() const;
    void removeDraft();
    void changeSeen();

    SlipDocument& m_doc;
    QStringList m_clean;
    QStringList m_cleanOwn;
    QString m_draftPath;
    QTimer m_timer;
    Prompter* m_prompter = nullptr;
    bool m_draftOnDisk = false;
    bool m_failureReported = false;
    int m_writes = 0;
};

} // namespace ksrapo
