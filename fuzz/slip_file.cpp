// A slip file of any of the three forms, as the open command reads it. What was read must save
// as a file that opens again to the same file: saving and reopening loses nothing.
#include "FuzzTarget.h"

#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "slipfiles/SlipFile.h"

using namespace ksrapo;

KSRAPO_FUZZ_TARGET(slip_file)
{
    ScriptedPrompter prompter;
    SlipDocument doc(&prompter);
    const SlipReadResult read = readSlipBytes(doc, bytes);
    KSRAPO_FUZZ_CHECK(!doc.loadingSlip(), QString());
    if (!read.ok()) {
        KSRAPO_FUZZ_CHECK(read.message().startsWith(QStringLiteral("ファイル読込エラー")), read.message());
        return;
    }
    const SlipFileText saved = slipFileText(doc);
    KSRAPO_FUZZ_CHECK(saved.lines.size() == kSlipFileLines, QString::number(saved.lines.size()));
    QByteArray file;
    if (!cp932FileBytes(saved.lines, saved.fields, file).ok)
        return;  // the save refuses the slip and says which field holds what
    SlipDocument reopened(&prompter);
    const SlipReadResult again = readSlipBytes(reopened, file);
    KSRAPO_FUZZ_CHECK(again.ok(), again.message());
    const QStringList resaved = slipFileText(reopened).lines;
    for (int i = 0; i < kSlipFileLines; ++i)
        KSRAPO_FUZZ_CHECK(resaved.at(i) == saved.lines.at(i),
                          QStringLiteral("line %1: %2 / %3").arg(i + 1).arg(saved.lines.at(i), resaved.at(i)));
}
