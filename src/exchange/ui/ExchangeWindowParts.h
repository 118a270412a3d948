#pragma once
// What the companion exchange shows on the main window: the note of the continuous-print bar
// PictureComR(0) (LabelComR(1)) and the text of the cover over the customer block, and the
// check of a gift order's announced total when the window is activated.
#include <QObject>
#include <QString>

class QLabel;
class QWidget;

namespace ksrapo {

struct AddressGroup;
class ExchangeController;
class Prompter;
class SlipDocument;

// The note of the continuous-print bar, laid into the bar's content area.
class ContinuousPrintNote : public QObject {
    Q_OBJECT
public:
    explicit ContinuousPrintNote(QWidget* barContent);
    QLabel* label() const { return m_label; }
    // The group the bar is about: its folder, its marked entries and its order.
    void show(const AddressGroup& group);
    // The text on the cover that hides the customer block during the continuous print.
    static QString coverText(const AddressGroup& group);

private:
    QLabel* m_label = nullptr;
};

// Watches `window` for its activation: a gift order that announced a total other than the
// slip's grand total LabelGoukei(2) is pointed out once ("合計金額をご確認下さい").
class GiftTotalCheck : public QObject {
    Q_OBJECT
public:
    GiftTotalCheck(QWidget* window, ExchangeController& exchange, const SlipDocument& slip, Prompter* prompter,
                   QObject* parent = nullptr);
    // The check as the activation runs it.
    void check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ExchangeController& m_exchange;
    const SlipDocument& m_slip;
    Prompter* m_prompter = nullptr;
};

} // namespace ksrapo
