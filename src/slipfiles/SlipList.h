#pragma once
// The saved-slip list FileRireki and the search list ComboKensaku of the open panel, without
// widgets.
//
// FileRireki holds the names of all files of the slip-files folder, sorted by name (that is by
// date, then number, then customer); at most one entry is selected. The folder is read at the
// start and at each opening of the open panel, once each, on a thread of its own
// (reloadInBackground), and after a delete (reload); a save puts
// the name it wrote into the list without reading the folder (insertName), so that a save costs
// the same in a folder of ten years' slips as in an empty one. Slips that other PCs save into a
// shared folder appear at the next reading. Selecting, searching and proposing numbers work on
// the names in memory.
//
// ComboKensaku's drop-down list holds customer names (the text after the last "_" of a file
// name), newest first; it grows while the program runs. CommandKensaku's caption is empty until
// the list has been built once and reads "検索" from then on; the caption is also the record
// that the first full build is done.
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <future>

namespace ksrapo {

class SlipList : public QObject {
    Q_OBJECT
public:
    explicit SlipList(QObject* parent = nullptr);

    // The names of the files (not folders, not hidden files) of a folder, sorted by name. A
    // missing or unreadable folder gives no names. One listing of the folder.
    static QStringList readFolder(const QString& folder);
    // The customer name of a file name: the text after its last "_" (the whole name without one).
    static QString customerOfName(const QString& fileName);

    // The folder shown; setting it does not read it (a reading under way is taken in first).
    void setFolder(const QString& folder)
    {
        settle();
        m_folder = folder;
    }
    QString folder() const { return m_folder; }
    // The path of an entry of the folder.
    QString pathOf(const QString& name) const;

    // Reads the folder again (one listing). The selected entry stays selected when its file is
    // still there; otherwise nothing is selected. namesReset is signalled only when the names
    // differ from those held.
    void reload();
    // Reads the folder on a thread of its own (one listing), so that the window can show itself
    // meanwhile: the start of a window whose folder holds ten years' slips, or lies on a network
    // share, does not wait for it. The names are taken in as soon as the reading is done (on
    // this object's thread, by a queued call), or earlier by any call that needs them, which
    // waits for the reading; with selectLast the last entry is then selected.
    //
    // While a reading is under way, the list shows and selects among the names held before it
    // (heldNames, the selection, indexOf); the selected entry stays selected by its name when the
    // new names come in. What depends on the folder's contents (names, count, a save's
    // insertName, numbering, searching, the customer names) waits for the reading.
    void reloadInBackground(bool selectLast);
    // Takes in the names of a reading under way, waiting for it; nothing without one.
    void settle() const
    {
        if (m_pending.valid())
            const_cast<SlipList*>(this)->takeReading();
    }
    // Whether a reading is under way (not taken in yet).
    bool reading() const { return m_pending.valid(); }
    // How many times this list has read its folder (either reading): an operation reads it at
    // most once.
    int folderReads() const { return m_folderReads; }
    // Puts a name this program has just written into the folder into the list, at its sorted
    // place, without reading the folder; a name already listed changes nothing. The selected
    // entry stays selected. Returns the name's index.
    int insertName(const QString& name);
    // Replaces the names (sorted here), with the same selection rule as reload().
    void setNames(QStringList names);

    const QStringList& names() const
    {
        settle();
        return m_names;
    }
    int count() const { return int(names().size()); }
    bool isEmpty() const { return names().isEmpty(); }
    // The names held now, without waiting for a reading under way (what the open panel shows).
    const QStringList& heldNames() const { return m_names; }
    // Index of a name among the names held now, or -1.
    int indexOf(const QString& name) const;

    // The selection, among the names held now (heldNames).
    int selectedIndex() const { return m_selected; }
    bool hasSelection() const { return selectedIndex() >= 0; }
    QString selectedName() const;
    // Selects entry index (-1 or an index outside the list selects nothing).
    void select(int index);
    // Selects the entry of that name: at once when it is the last entry, else by a search.
    bool selectName(const QString& name);
    void selectLast();

    // ---- ComboKensaku ----------------------------------------------------------------------
    const QStringList& customerNames() const { return m_customers; }
    bool customerNamesBuilt() const { return m_built; }
    // The caption of CommandKensaku: "" before the first build, then "検索".
    QString kensakuCaption() const;
    // Adds the customers of the list, visiting the entries from the last to the first: a name
    // not yet in the drop-down list is inserted at the top (in the order found, so the newest
    // comes first, above the names of earlier builds); a name already there is skipped during
    // the first build and ends the visit in every later build. Returns the number added.
    int addCustomerNames();
    // The same once the names of a reading under way are in (at once without one): the open
    // panel shows itself without waiting for its reading.
    void addCustomerNamesWhenRead();

    // ---- Search ------------------------------------------------------------------------------
    // The entry that a search for text from entry `from` finds: the entries other than `from`
    // are tried once each, starting with its neighbour toward later entries (downward) or
    // toward earlier ones, wrapping at the ends; an entry matches when text occurs in its name,
    // letter case ignored. -1 when nothing matches.
    int findFrom(int from, const QString& text, bool downward) const;

signals:
    // The names were replaced (reload, setNames); the selection may have changed with them.
    void namesReset();
    // One name was put into the list at index (insertName); the entries from index on moved one
    // place down, the selected entry with them.
    void nameInserted(int index);
    void selectionChanged(int index);
    void customerNamesChanged();

private:
    void replaceNames(QStringList names);
    void takeReading();

    QString m_folder;
    QStringList m_names;
    int m_selected = -1;
    int m_folderReads = 0;
    std::future<QStringList> m_pending;  // a reading under way
    bool m_selectLastAfterReading = false;
    bool m_addCustomersAfterReading = false;
    QStringList m_customers;
    QSet<QString> m_customerSet;
    bool m_built = false;
};

} // namespace ksrapo
