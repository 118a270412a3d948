// The files the companion programs leave for this one (add5.sys, an address-book entry,
// add13.ini, ksAddNList.sys, ynoC.sys, fromKV.sys, rp_gift.sys): every reader over the same
// lines. Whatever they hold, a group number names a folder inside the data root or none.
#include "FuzzTarget.h"

#include "common/TextFile.h"
#include "exchange/ExchangeFiles.h"

using namespace ksrapo;
using namespace ksrapo::exchange;

KSRAPO_FUZZ_TARGET(exchange_files)
{
    const TextReadResult read = cp932LinesOf(bytes);
    const QStringList& lines = read.lines;
    for (int choice : {0, 1, 2, 11, 12}) {
        const AddressBookHandOver h = readAddressBookHandOver(lines, choice);
        KSRAPO_FUZZ_CHECK(!h.modeValid || (h.mode >= 0 && h.mode <= 255), QString::number(h.mode));
        for (const QChar c : h.groupNumber)
            KSRAPO_FUZZ_CHECK(c >= u'0' && c <= u'9', h.groupNumber);
        KSRAPO_FUZZ_CHECK(choice >= 1 && choice <= 11 ? h.record.bottomLine.has_value() : !h.record.bottomLine,
                          QString::number(choice));
        addressRecordFrom(lines, 1, choice);
    }
    KSRAPO_FUZZ_CHECK(addressFieldNames(lines).size() <= 10, QString());
    KSRAPO_FUZZ_CHECK(addressOrderNames(lines, 3).size() <= 3, QString());
    readPostalResult(lines);
    const GiftSlip slip = readGiftSlip(lines);
    GiftOrder order;
    const bool whole = readGiftOrder(lines, order);
    KSRAPO_FUZZ_CHECK(whole == (lines.size() >= kGiftOrderLines), QString::number(lines.size()));
    if (whole)
        netShippingFee(order.shippingFee, slip.lines[0].suu);
}
