#pragma once
// The exchange files traded with the companion programs, without widgets: what the main
// program writes for the transfer-form printer (add5.sys), the address book (add5r.sys) and
// the bookkeeping program (ntok.sys), and what it reads back from the address book (add5.sys,
// the group folders, ksAddNList.sys, add13.ini), the postal-code search (ynoC.sys) and the
// gift-order program (fromKV.sys, rp_gift.sys).
//
// All of them are code page 932 text with CR LF line ends, in the data folder; values carry
// the comma escape where the companions expect it. Readers take whole files of the size
// limits of common/TextFile and never fail on short or odd content: a missing line reads as
// empty.
#include <QString>
#include <QStringList>
#include <optional>

namespace ksrapo {

class SlipDocument;

namespace exchange {

inline const QString kTransferFormFile = QStringLiteral("add5.sys");   // also the address book's hand-over
inline const QString kAddressBookFile = QStringLiteral("add5r.sys");
inline const QString kBookkeepingFile = QStringLiteral("ntok.sys");
inline const QString kPostalResultFile = QStringLiteral("ynoC.sys");
inline const QString kAddressOrderFile = QStringLiteral("ksAddNList.sys");
inline const QString kGiftSlipFile = QStringLiteral("fromKV.sys");
inline const QString kGiftOrderFile = QStringLiteral("rp_gift.sys");
inline const QString kAddressFieldsFile = QStringLiteral("add13.ini");
inline const QString kTextEndTag = QStringLiteral("[TextEnd]");
inline const QString kSendDataTag = QStringLiteral("[SendData]");
// The first character of an address-book entry file that takes part in a group.
inline constexpr QChar kGroupEntryMark = QChar(0x25A0);  // ■

// The address book's version file: "add" + major version + "L.ini" (add28L.ini).
QString addressBookVersionFile(int majorVersion);

// The block written for the companions: the customer block, fourteen empty lines, the grand
// total and the slip text (with the slip's lines when sendSlipData), ending with "[TextEnd]".
QStringList slipExchangeBlock(const SlipDocument& slip, bool sendSlipData);
// add5.sys for the transfer-form printer: "0", "0" and the block.
QStringList transferFormLines(const SlipDocument& slip, bool sendSlipData);
// add5r.sys for the address book: "[SendData]" and the block.
QStringList addressBookLines(const SlipDocument& slip, bool sendSlipData);
// ntok.sys for the bookkeeping program: date, "00" for a receipt title else "08", "40",
// "＃" + slip number + customer, grand total.
QStringList bookkeepingLines(const SlipDocument& slip);

// The numbers of the slip text: "#,##0.##" with the point a whole number leaves removed.
QString exchangeAmountText(const QString& numberText);

// ---- Reading -----------------------------------------------------------------------------------

// The customer block as an address-book record gives it: postal code, two address lines, the
// name, and the bottom line chosen by the address-book field choice (entry 0 "なし" gives
// none: the bottom line is left as it is).
struct AddressRecord {
    QString postalCode;
    QString address1;
    QString address2;
    QString name;
    std::optional<QString> bottomLine;
    // Control characters (a damaged file's unreadable bytes read as one) were left out of the
    // values: they have no place in the customer block.
    bool droppedCharacters = false;
};

// Lines of an address-book record, starting at its postal-code line (line 3 of add5.sys,
// line 1 of an entry file); fieldChoice is the index of the bottom-line choice (0 none,
// 1 telephone, 2…11 the further fields).
AddressRecord addressRecordFrom(const QStringList& lines, int first, int fieldChoice);

// add5.sys as the address book writes it.
struct AddressBookHandOver {
    int mode = 0;               // 0 one customer, 1 the group in folder order, 2 in list order
    bool modeValid = true;      // false for a mode line outside 0…255
    QString groupNumber;        // the group number as plain decimal text; empty when none can be used
    AddressRecord record;
    QString honorific;          // "様" when the line is missing or empty, "" for "-"
};
AddressBookHandOver readAddressBookHandOver(const QStringList& lines, int fieldChoice);

// The message when a file's values held control characters that were left out.
QString droppedCharactersText(const QString& path);

// The names of add13.ini's lines 13 to 22, each without its first character; empty when the
// file has fewer than 13 lines.
QStringList addressFieldNames(const QStringList& lines);

// The order list: as many names as the group has entries, from ksAddNList.sys.
QStringList addressOrderNames(const QStringList& lines, int count);

// ynoC.sys: the postal code and the address.
struct PostalResult {
    QString postalCode;
    QString address;
    bool droppedCharacters = false;  // control characters were left out, as in AddressRecord
};
PostalResult readPostalResult(const QStringList& lines);

// fromKV.sys: two slip lines, the date and the customer block.
struct GiftLine {
    QString hinmei, suu, tanka, kingaku, bikou;
};
struct GiftSlip {
    GiftLine lines[2];
    QString date;
    QString customer[5];
};
GiftSlip readGiftSlip(const QStringList& lines);

// rp_gift.sys: six items, the tax mode, the shipping fee (tax included) and the order's total.
struct GiftOrder {
    GiftLine items[6];
    bool outerTax = false;
    QString shippingFee;
    qint64 expectedTotal = 0;
};
inline constexpr int kGiftOrderLines = 34;
// False when the file is shorter than its 34 lines (a file still being written).
bool readGiftOrder(const QStringList& lines, GiftOrder& order);

// The net shipping fee of an order with outer tax: fee / (1 + rate / 100), rounded to a
// whole number with halves to even.
qint64 netShippingFee(const QString& feeText, const QString& ratePercentText);

} // namespace exchange
} // namespace ksrapo
