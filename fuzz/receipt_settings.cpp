// The receipt settings file rapoR.ini. What was read writes a file that reads back the same.
#include "FuzzTarget.h"

#include "receipt/ReceiptForm.h"

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(receipt_settings)
{
    ReceiptForm form;
    form.applySettingsLines(cp932LinesOf(bytes));
    QByteArray file;
    if (!cp932FileBytes(form.settingsLines(), {}, file).ok)
        return;  // the write refuses it and names the mark
    ReceiptForm again;
    again.applySettingsLines(cp932LinesOf(file));
    KSRAPO_FUZZ_CHECK(again.settingsLines() == form.settingsLines(), form.settingsLines().join(u'|'));
}
