#pragma once
// The drop-down of known customers under the customer name box Text1(3) of the slip page.
//
// Each edit the user makes in the box offers, in a list under it, the customers of the saved
// slips whose names contain the text (CustomerSuggestions: newest first, at most 20, from the
// list in memory). The box keeps the focus, so typing (an input method included) goes on as
// usual and each further edit offers anew. Down and Up move through the offer; Enter or a
// click on a customer fills the customer block from that customer's latest slip. Escape, a
// blank text, an offer without a customer, or leaving the box closes the list; until a
// customer is chosen nothing on the slip changes.
#include <QListWidget>

class QLineEdit;

namespace ksrapo {

class CustomerSuggestions;
class Prompter;
class SlipPage;

class CustomerPickerList : public QListWidget {
    Q_OBJECT
public:
    CustomerPickerList(CustomerSuggestions& suggestions, SlipPage& page, Prompter* prompter);

    // Offers the customers matching text (hides the list when none match).
    void offer(const QString& text);
    // Fills the customer block from the customer of row, then closes the list.
    void choose(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void placeUnderTheBox();
    void moveCurrent(int step);

    CustomerSuggestions& m_suggestions;
    SlipPage& m_page;
    Prompter* m_prompter = nullptr;
    QLineEdit* m_box = nullptr;
    QList<QString> m_files;  // the latest slip file of each row
};

} // namespace ksrapo
