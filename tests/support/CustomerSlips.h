#pragma once
// The slips the tests type: what a user would type into the slip's fields, one helper for all.
#include "slip/SlipDocument.h"

namespace ksrapo::test {

// The fields typed, in this order; a field left null is not typed at all. The first line
// (line 0) takes the item, the quantity and the price.
struct TypedSlip {
    const char* day = nullptr;       // 2024/05/01
    const char* number = nullptr;    // 00000001
    const char* customer = "山田商店";
    const char* item = nullptr;
    const char* quantity = nullptr;
    const char* price = nullptr;
};

inline void typeSlip(SlipDocument& doc, const TypedSlip& slip)
{
    const auto put = [&doc](SlipField field, int index, const char* text) {
        if (text)
            doc.setText(field, index, QString::fromUtf8(text));
    };
    put(SlipField::TextDay, 0, slip.day);
    put(SlipField::TextUserNo, 0, slip.number);
    put(SlipField::Text1, 3, slip.customer);
    put(SlipField::TextHinmei, 0, slip.item);
    put(SlipField::TextSuu, 0, slip.quantity);
    put(SlipField::TextTanka, 0, slip.price);
}

// A new slip of 山田商店 in outer tax, as the invoice tests gather them: its date and number,
// one line of one piece at price. The caller saves it, or adds to it first.
inline void typeYamadaSlip(SlipDocument& doc, const char* day, const char* number, const char* price)
{
    doc.NewSlip();
    doc.setTaxMode(SlipDocument::OuterTax);
    typeSlip(doc, {.day = day, .number = number, .quantity = "1", .price = price});
}

} // namespace ksrapo::test
