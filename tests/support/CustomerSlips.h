#pragma once
// A slip of the customer 山田商店 as the invoice tests type it: outer tax, its date and number,
// one line of one piece at price. The caller saves it, or adds to it first.
#include "slip/SlipDocument.h"

namespace ksrapo::test {

inline void typeYamadaSlip(SlipDocument& doc, const char* day, const char* number, const char* price)
{
    doc.NewSlip();
    doc.setTaxMode(SlipDocument::OuterTax);
    doc.setText(SlipField::TextDay, QString::fromLatin1(day));
    doc.setText(SlipField::TextUserNo, QString::fromLatin1(number));
    doc.setText(SlipField::Text1, 3, QStringLiteral("山田商店"));
    doc.setText(SlipField::TextSuu, 0, QStringLiteral("1"));
    doc.setText(SlipField::TextTanka, 0, QString::fromLatin1(price));
}

} // namespace ksrapo::test
