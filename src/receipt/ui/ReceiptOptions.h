#pragma once
// The receipt's option on the settings panel (伝票設定): 領収証の但し書き, ComboTadashi, bound to
// ReceiptSettings both ways. The panel lays the caption and the list into its frame.
#include <QObject>
#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;

namespace ksrapo {

class ReceiptSettings;

class ReceiptOptions : public QObject {
    Q_OBJECT
public:
    ReceiptOptions(ReceiptSettings& settings, QWidget* frame);

    QLabel* caption() const { return m_caption; }
    QComboBox* comboTadashi() const { return m_comboTadashi; }

    // The choices of ComboTadashi: 空欄, 1行目の品名, 伝票No., 伝票No.＋日付.
    static QStringList tadashiChoices();

private:
    void showSettings();

    ReceiptSettings& m_settings;
    QLabel* m_caption = nullptr;
    QComboBox* m_comboTadashi = nullptr;
};

} // namespace ksrapo
