#pragma once
// The product picker of the slip lines, without widgets: the one list of all products shared by
// the 28 lines (a snapshot of the register, read at start-up and after the register changed),
// its target line and selection, the typed product number, PickProduct and the word search.
//
// The window shows entries() in its drop-down list, places and shows it on listShown, hides it
// on listHidden, follows selectionMoved, moves the focus on focusQuantity / focusName, and
// tells the picker when the list lost the focus (setListVisible(false)). Picking writes the
// line through the slip's setters, so the line's usual reactions follow.
#include <QObject>
#include <QString>
#include <QStringList>

namespace ksrapo {

class ProductRegister;
class Prompter;
class SlipDocument;

class ProductPicker : public QObject {
    Q_OBJECT
public:
    ProductPicker(SlipDocument& slip, const ProductRegister& reg, Prompter* prompter = nullptr,
                  QObject* parent = nullptr);

    void setPrompter(Prompter* p) { m_prompter = p; }
    // Check1 "商品Noを商品名欄に転記しない".
    void setOmitNumber(bool on) { m_omitNumber = on; }
    bool omitNumber() const { return m_omitNumber; }

    // Takes the register's list as it is now (start-up, closing the settings panel after a
    // registration) and reads every product file once, by the bounded reader (only regular
    // files of a text file's size), for the prices the list shows and the texts the search
    // looks through. Between two reloads the list shows the register as it was then, and
    // neither the search nor the list touches a file.
    void reload();
    const QStringList& entries() const { return m_entries; }
    // Beside each entry its price as the list shows it ("120円"; empty for an empty product).
    const QStringList& entryPrices() const { return m_prices; }

    int targetLine() const { return m_target; }
    int selected() const { return m_selected; }  // -1 = none
    void select(int index);
    bool listVisible() const { return m_visible; }
    void setListVisible(bool on);

    // ▼ of line i, Up/Down in TextHinmei(i): hides a visible list; otherwise selects the product
    // whose number the name field begins with (000 for any other name), makes i the target line
    // and shows the list.
    void OpenProductList(int line);
    // F3 in TextHinmei(i): only for a non-empty name; opens the list and searches for the name.
    void searchFromNameField(int line);
    // F3 in the list: searches the target line's name again from the current entry.
    void searchAgain();

    // TextHinmei(i) lost the focus: nothing while the list is visible; otherwise the CR and LF
    // are removed from the name (written back) and a three-character product number picks that
    // product. Returns whether a product was picked.
    bool nameLeft(int line);

    // Fills the target line from the selected entry. A line stays as it is when nothing is
    // selected, the target line does not exist, the slip date is no date, or the product file
    // cannot be read. Returns whether the line was filled.
    bool PickProduct();

    enum class SearchOutcome { Found, Finished, Empty, NoText };
    // Moves the selection to the next product after the selected one whose number, name, mark,
    // price or remark holds one spelling of each of the (at most two) words of text. Searches
    // the texts read at the last reload; no file is opened.
    SearchOutcome SearchProduct(const QString& text);

    // Every product the search finds for the name of `line`, in the order F3 reaches them: F3 in
    // the name field, then F3 in the list until a product comes round again or the search ends.
    QList<int> searchHits(int line);

    // The eight spellings of a search word: half-width, lower case, upper case, hiragana,
    // katakana, full-width, proper case, unchanged.
    static QStringList spellings(const QString& word);
    // The two words of a search text (the same word twice when it holds no blank).
    static QPair<QString, QString> searchWords(const QString& text);

signals:
    void listShown(int line, int selected);
    void listHidden();
    void selectionMoved(int index);
    void focusQuantity(int line);
    void focusName(int line);
    void beep();

private:
    SlipDocument& m_slip;
    const ProductRegister& m_register;
    Prompter* m_prompter = nullptr;
    QStringList m_entries;
    QStringList m_prices;
    QStringList m_searched;  // per entry: the file name and the file's text, without blanks
    int m_target = 0;
    int m_selected = -1;
    bool m_visible = false;
    bool m_omitNumber = false;
};

} // namespace ksrapo
