#pragma once
// The consolidated invoice's options: 請求書設定 and the texts of the invoice window.
#include "common/DataLines.h"
#include "common/SettingsGroup.h"

#include <QString>
#include <QStringList>

namespace ksrapo {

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
    // Lines 104 (the message, a value line that may hold line breaks), 105 (the title; ">"
    // alone is 請求書), 107 (CheckDnoL) and 124 (CheckSlip, check box lines) of rapo7.ini.
    QString settingsFileLine(int line) const override
    {
        switch (line) {
        case 104: return valueLine(m_message);
        case 105: return valueLine(m_title);
        case 107: return QString::number(m_checkDnoL);
        case 124: return QString::number(m_checkSlip);
        default: return {};
        }
    }
    bool readSettingsFileLine(int line, const QString& text) override
    {
        switch (line) {
        case 104: setMessage(readMultilineValueLine(text)); return true;
        case 105: setTitle(text == u">" ? QStringLiteral("請求書") : readValueLine(text)); return true;
        case 107:
        case 124: {
            const std::optional<int> flag = flagLineValue(text);
            if (flag)
                line == 107 ? setCheckDnoL(*flag) : setCheckSlip(*flag);
            return flag.has_value();
        }
        default: return true;
        }
    }

    // The four column heads of the invoice's totals (the label file may rename them).
    QString columnHead(int i) const { return m_columnHeads.value(i); }
    void setColumnHead(int i, const QString& v)
    {
        if (i >= 0 && i < m_columnHeads.size())
            assign(m_columnHeads[i], v);
    }

private:
    int m_checkDnoL = 0;
    int m_checkSlip = 0;
    QString m_message;
    QString m_title = QStringLiteral("ご請求書");
    QStringList m_columnHeads{QStringLiteral("繰越額"), QStringLiteral("今回お買上額(税込)"),
                              QStringLiteral("(うち消費税)"), QStringLiteral("今回ご請求額")};
};

} // namespace ksrapo
