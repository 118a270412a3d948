#pragma once
// The slip's options that live on the settings panel and the toolbar (print offsets, copies,
// colours, extra titles, hidden flags, captions of the label file), kept in the settings file
// beside the slip's own fields and tax options, which SlipDocument holds. The options of each
// feature are groups of their own in the feature's library; settings/ProgramSettings holds
// them all. The window binds its controls to this object; the prints read it. Setters emit
// changed() only when a value really changes.
#include "common/SettingsGroup.h"
#include "platform/FormColour.h"

#include <QString>
#include <QStringList>

namespace ksrapo {

constexpr ColorValue kDefaultRuledLineColour = 0xC00000;  // dark blue
constexpr ColorValue kDefaultEcoLineColour = 0x606060;
constexpr ColorValue kWhite = 0xFFFFFF;

class SlipSettings : public SettingsGroup {
public:
    using SettingsGroup::SettingsGroup;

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

private:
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

} // namespace ksrapo
