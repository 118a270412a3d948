#pragma once
// Slip numbers proposed from the names of the saved slips (never from their contents).
//
// A slip file name is yymmdd "_" eight-digit number "_" customer: the number stands at
// characters 8 to 15 and the customer part starts at character 17. The saved-slip list is
// sorted by name, that is by date, so the last name of a customer is its latest-dated slip.
#include <QString>
#include <QStringList>

namespace ksrapo {

class SlipDocument;

// The customer part of a slip file name (from character 17 on; empty for a shorter name).
QStringView slipNameCustomerPart(const QString& fileName);
// The number part of a slip file name (characters 8 to 15, fewer for a shorter name).
QStringView slipNameNumberPart(const QString& fileName);

// The next slip number, eight digits. customerPart is the safe customer name of the slip, or
// "-" for the sequence over all saved slips:
//   - no saved slips: "00000001";
//   - a customer: the last name of the sorted list whose customer part equals it exactly
//     decides (its number + 1); no such name gives "00000001";
//   - "-": the highest number of all names + 1.
QString nextSlipNumber(const QStringList& sortedNames, const QString& customerPart);

// NextSlipNo(shift): shift is the key's or click's Shift state (1 = Shift alone, which asks for
// the sequence over all slips; Shift with Ctrl or Alt does not count). Every "，" of the
// customer name Text1(3) becomes "," (as saving does); the proposal goes into TextUserNo.
void NextSlipNo(SlipDocument& doc, const QStringList& sortedNames, int shift);

} // namespace ksrapo
