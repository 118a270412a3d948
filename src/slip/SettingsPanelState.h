#pragma once
// The user's options that live on the settings panel and the toolbar (everything kept in
// the settings file apart from the slip's own fields and tax options, which SlipDocument
// holds). The window binds its controls to this object; the settings reader and writer,
// the prints and the command-line tool read and write it. Setters emit changed() only
// when a value really changes.
#include "platform/FormColour.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ksrapo {

constexpr ColorValue kDefaultRuledLineColour = 0xC00000;  // dark blue
constexpr ColorValue kDefaultEcoLineColour = 0x606060;
constexpr ColorValue kWhite = 0xFFFFFF;

class SettingsPanelState;

// The options of one feature that live on the settings panel; a change of any of them is a
// change of the whole panel state (SettingsPanelState::changed).
class SettingsGroup {
public:
    explicit SettingsGroup(SettingsPanelState& panel) : m_panel(panel) {}
    SettingsGroup(const SettingsGroup&) = delete;
    SettingsGroup& operator=(const SettingsGroup&) = delete;

protected:
    template <typename T> void assign(T& field, const T& value);

private:
    SettingsPanelState& m_panel;
};

// The consolidated invoice's: 請求書設定 and the texts of the invoice window.
class InvoiceSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int checkDnoL() const { return m_checkDnoL; }  // 対象伝票Noのリストも印刷する (hidden)
    void setCheckDnoL(int v) { assign(m_checkDnoL, v); }
    int checkSlip() const { return m_checkSlip; }  // 明細を簡略化(伝票番号＋合計金額)
    void setCheckSlip(int v) { assign(m_checkSlip, v); }
    QString message() const { return m_message; }  // TextMss of the invoice window
    void setMessage(const QString& v) { assign(m_message, v); }
    QString title() const { return m_title; }  // TextDenpyou of the invoice window
    void setTitle(const QString& v) { assign(m_title, v); }
    // The four column heads of the invoice's totals (the label file may rename them).
    QString columnHead(int i) const { return m_columnHeads.value(i); }
    void setColumnHead(int i, const QString& v);

private:
    int m_checkDnoL = 0;
    int m_checkSlip = 0;
    QString m_message;
    QString m_title = QStringLiteral("ご請求書");
    QStringList m_columnHeads{QStringLiteral("繰越額"), QStringLiteral("今回お買上額(税込)"),
                              QStringLiteral("(うち消費税)"), QStringLiteral("今回ご請求額")};
};

// The receipt's: 領収証の但し書き.
class ReceiptSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int comboTadashi() const { return m_comboTadashi; }  // 0 空欄, 1 1行目の品名, 2 伝票No., 3 伝票No.＋日付
    void setComboTadashi(int i) { assign(m_comboTadashi, i); }

private:
    int m_comboTadashi = 0;
};

// The product register's: 商品Noを商品名欄に転記しない.
class ProductSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int check1() const { return m_check1; }
    void setCheck1(int v) { assign(m_check1, v); }

private:
    int m_check1 = 0;
};

// The companion exchange's: the slip data sent along, the address book's bottom line.
class ExchangeSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    int checkSendData() const { return m_checkSendData; }
    void setCheckSendData(int v) { assign(m_checkSendData, v); }
    QStringList comboAdd4Items() const { return m_comboAdd4Items; }
    void setComboAdd4Items(const QStringList& items) { assign(m_comboAdd4Items, items); }
    int comboAdd4() const { return m_comboAdd4; }
    void setComboAdd4(int i) { assign(m_comboAdd4, i); }

private:
    int m_checkSendData = 0;
    QStringList m_comboAdd4Items{QStringLiteral("なし")};
    int m_comboAdd4 = 0;
};

// The qualified invoice's, kept in a side file of their own (the settings file keeps its 137
// lines): the check before printing and the folder every print is archived into as a PDF.
class ComplianceSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;
    bool checkBeforePrint() const { return m_checkBeforePrint; }  // 印刷前に適格請求書の記載事項を確認する
    void setCheckBeforePrint(bool on) { assign(m_checkBeforePrint, on); }
    QString archiveFolder() const { return m_archiveFolder; }  // PDFを保存するフォルダ; empty = off
    void setArchiveFolder(const QString& folder) { assign(m_archiveFolder, folder); }

private:
    bool m_checkBeforePrint = false;
    QString m_archiveFolder;
};

class SettingsPanelState : public QObject {
    Q_OBJECT
public:
    explicit SettingsPanelState(QObject* parent = nullptr);

    // The options each feature owns.
    InvoiceSettings& invoice() { return m_invoice; }
    const InvoiceSettings& invoice() const { return m_invoice; }
    ReceiptSettings& receipt() { return m_receipt; }
    const ReceiptSettings& receipt() const { return m_receipt; }
    ProductSettings& products() { return m_products; }
    const ProductSettings& products() const { return m_products; }
    ExchangeSettings& exchange() { return m_exchange; }
    const ExchangeSettings& exchange() const { return m_exchange; }
    ComplianceSettings& compliance() { return m_compliance; }
    const ComplianceSettings& compliance() const { return m_compliance; }
    // Tells the window that an option changed.
    void notifyChanged() { emit changed(); }

    // 印刷設定: print offsets in millimetres (texts as typed), copies and copy titles, row numbers.
    QString textIchi(int i) const { return m_textIchi[i]; }
    void setTextIchi(int i, const QString& v);
    // CheckHikae(i) on the panel and CheckOHikae(i) on the toolbar always show this one value.
    bool copy(int i) const { return m_copy[i]; }
    // A click on either copy box: sets the value and applies the cumulative copy rules
    // (clearing 控１ clears 控２ and 控３, setting 控３ sets 控１ and 控２, …).
    void clickCopy(int i, bool on);
    // Sets one copy box without the cumulative rules (used by the settings reader line by line
    // only through clickCopy; kept for tests and restoring exact states).
    void setCopyRaw(int i, bool on);
    QString textHikae(int i) const { return m_textHikae[i]; }
    void setTextHikae(int i, const QString& v);
    bool checkGNo() const { return m_checkGNo == 1; }
    void setCheckGNo(bool on);
    // 0 unchecked, 1 checked, 2 greyed (kept and shown, counts as unchecked).
    int checkGNoValue() const { return m_checkGNo; }
    void setCheckGNoValue(int v);

    // 伝票設定
    QString textDenName() const { return m_textDenName; }  // extra slip titles, one per line
    void setTextDenName(const QString& v);
    ColorValue ruledLineColour() const { return m_ruledLineColour; }  // white means ECO print
    void setRuledLineColour(ColorValue c);
    ColorValue ecoLineColour() const { return m_ecoLineColour; }
    void setEcoLineColour(ColorValue c);
    bool ecoPrint() const { return m_ruledLineColour == kWhite; }
    // Colours the prints derive: band, line, heading text.
    ColorValue bandColour() const { return m_ruledLineColour; }
    ColorValue lineColour() const { return ecoPrint() ? m_ecoLineColour : m_ruledLineColour; }
    ColorValue headingTextColour() const { return ecoPrint() ? m_ecoLineColour : kWhite; }

    // Hidden options kept in the settings file.
    int checkOld() const { return m_checkOld; }
    void setCheckOld(int v) { m_checkOld = v; }
    int windowState() const { return m_windowState; }  // 0 normal, 1 minimised, 2 maximised
    void setWindowState(int v) { m_windowState = v; }
    QString keptLine96() const { return m_keptLine96; }
    void setKeptLine96(const QString& v) { m_keptLine96 = v; }

    // Captions and texts of the label file.
    QString amountPrefix() const { return m_amountPrefix; }  // printed before amounts with tax
    void setAmountPrefix(const QString& v);
    QString optionZCaption(int i) const { return m_optionZCaption[i]; }
    void setOptionZCaption(int i, const QString& v);
    QString defaultHonorific() const { return m_defaultHonorific; }
    void setDefaultHonorific(const QString& v) { m_defaultHonorific = v; }

signals:
    void changed();

private:
    template <typename T> void assign(T& field, const T& value);

    InvoiceSettings m_invoice{*this};
    ReceiptSettings m_receipt{*this};
    ProductSettings m_products{*this};
    ExchangeSettings m_exchange{*this};
    ComplianceSettings m_compliance{*this};

    QString m_textIchi[2] = {QStringLiteral("0"), QStringLiteral("0")};
    bool m_copy[3] = {true, false, false};
    QString m_textHikae[3];
    int m_checkGNo = 0;
    QString m_textDenName;
    ColorValue m_ruledLineColour = kDefaultRuledLineColour;
    ColorValue m_ecoLineColour = kDefaultEcoLineColour;
    int m_checkOld = 0;
    int m_windowState = 0;
    QString m_keptLine96;
    QString m_amountPrefix = QStringLiteral("\\");
    QString m_optionZCaption[2] = {QStringLiteral("外　　税"), QStringLiteral("内　　税")};
    QString m_defaultHonorific = QStringLiteral("様");
};

template <typename T> void SettingsGroup::assign(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    m_panel.notifyChanged();
}

} // namespace ksrapo
