// A companion text message as it arrives on the channel: code page 932 bytes up to the NUL.
#include "FuzzTarget.h"

#include "common/TextFile.h"
#include "platform/CompanionChannel.h"

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(companion_text)
{
    const qsizetype nul = bytes.indexOf('\0');
    const QString text = decodeCp932(nul < 0 ? bytes : bytes.left(nul));
    const std::optional<CompanionKey> key = parseCompanionText(text);
    KSRAPO_FUZZ_CHECK(!key || text.contains(u'_'), text);
}
