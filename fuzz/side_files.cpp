// rapolbl.txt and 伝票名.txt: the same bytes as the label file and as the title file.
#include "FuzzTarget.h"

#include "settings/ProgramSettings.h"
#include "settings/SideFiles.h"
#include "startup/Startup.h"

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(side_files)
{
    const TextReadResult read = cp932LinesOf(bytes);

    SlipDocument slip;
    ProgramSettings panel;
    ApplyLabelLines(read, slip, panel);
    KSRAPO_FUZZ_CHECK(!slip.text(SlipField::ComboKeisyou).isEmpty(), QString());

    const QStringList fixed = fixedSlipTitles();
    const QStringList titles = slipTitlesFrom(read);
    KSRAPO_FUZZ_CHECK(titles.mid(0, fixed.size()) == fixed, titles.join(u'|'));
    // Reading stops at the first line with bytes that are not code page 932.
    for (const QString& title : titles)
        KSRAPO_FUZZ_CHECK(!title.isEmpty() && !(read.malformed && title.contains(QChar(0x1A))), title);
}
