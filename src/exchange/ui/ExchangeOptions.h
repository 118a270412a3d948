#pragma once
// The exchange's options on the settings panel (伝票設定): モルカなどへのデータ送信で伝票データも送る
// (CheckSendData) and モルカから納品先情報最下行 (ComboAdd4, its choices the address book's field
// names), bound to ExchangeSettings both ways. The panel lays them into its frame.
#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace ksrapo {

class ExchangeSettings;

class ExchangeOptions : public QObject {
    Q_OBJECT
public:
    ExchangeOptions(ExchangeSettings& settings, QWidget* frame);

    QCheckBox* checkSendData() const { return m_checkSendData; }
    QLabel* comboAdd4Caption() const { return m_comboAdd4Caption; }
    QComboBox* comboAdd4() const { return m_comboAdd4; }

private:
    void showSettings();

    ExchangeSettings& m_settings;
    QCheckBox* m_checkSendData = nullptr;
    QLabel* m_comboAdd4Caption = nullptr;
    QComboBox* m_comboAdd4 = nullptr;
};

} // namespace ksrapo
