#pragma once
// The customers of the saved slips, offered under the customer name box Text1(3) while it is
// typed in: most users have no address book, and a known customer's block would otherwise be
// typed again for every slip.
//
// The offer comes from the saved-slip list in memory (SlipList): the customer of a slip file is
// the part of its name after the second "_" (the slip number never holds one, the customer may),
// and the list is sorted by date and number, so its last entries are the newest. The customers
// are gathered once each time the list is read again (the start, an opening of the open panel, a
// delete); a save brings its one customer up to the top without a pass over the list. A
// keystroke only looks through them and opens no file. Choosing a customer reads that one customer's latest
// slip file and copies its customer block into the slip.
#include <QList>
#include <QObject>
#include <QString>

namespace ksrapo {

class Prompter;
class SlipDocument;
class SlipList;

class CustomerSuggestions : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxOffered = 20;

    struct Customer {
        QString name;        // as the file name holds it
        QString latestFile;  // the name of the customer's newest slip file
        bool operator==(const Customer&) const = default;
    };

    CustomerSuggestions(const SlipList& list, QObject* parent = nullptr);

    // The customers whose name contains text, letter case (and the width of Latin letters)
    // ignored, newest first, at most kMaxOffered. Blank text offers nothing.
    QList<Customer> matching(const QString& text) const;
    // How many different customers the saved slips have.
    int customerCount() const { return int(m_customers.size()); }

    // Copies the customer block of the customer's latest slip into doc: postal code, the two
    // address lines, the name, the bottom line (Text1(0..4)) and the honorific. The file is
    // read into a slip of its own first, so that a file that cannot be read changes nothing in
    // doc; then the message "ファイル読込エラー…" goes through the prompter and false comes back.
    bool fillCustomerBlock(SlipDocument& doc, const Customer& customer, Prompter* prompter) const;

    // Gathers the customers from the list again (done by itself whenever the list is reread).
    void rebuild();

private:
    // The list gained the name at index: its customer's latest slip may now be that one.
    void nameInserted(int index);

    struct Entry {
        QString folded;  // the name as matching compares it
        Customer customer;
    };
    const SlipList& m_list;
    QList<Entry> m_customers;  // newest first
};

} // namespace ksrapo
