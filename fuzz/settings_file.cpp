// The settings file rapo7.ini, as start-up reads it. A file read to its end must write a file
// that reads back to the same lines.
#include "FuzzTarget.h"

#include "platform/Prompter.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

using namespace ksrapo;

namespace {

struct Settings {
    ScriptedPrompter prompter;
    SlipDocument slip{&prompter};
    ProgramSettings panel;
    SettingsBinding binding() { return SettingsBinding{&slip, &panel, nullptr, &prompter, {}, {}, {}, {}}; }
};

} // namespace

KSRAPO_FUZZ_TARGET(settings_file)
{
    Settings first;
    const SettingsReadResult read = ReadSettingsFrom(cp932LinesOf(bytes), first.binding());
    KSRAPO_FUZZ_CHECK(read.complete || !first.prompter.prompts().isEmpty(), QString::number(read.stage));
    if (!read.complete)
        return;
    const QStringList lines = settingsFileLines(first.binding());
    KSRAPO_FUZZ_CHECK(lines.size() == kSettingsLineCount, QString::number(lines.size()));
    QByteArray file;
    if (!cp932FileBytes(lines, {}, file).ok)
        return;  // the write refuses it and names the setting
    Settings second;
    const SettingsReadResult again = ReadSettingsFrom(cp932LinesOf(file), second.binding());
    KSRAPO_FUZZ_CHECK(again.complete, QString::number(again.stage));
    QStringList rewritten = settingsFileLines(second.binding());
    // The one change a reading makes on purpose: an empty invoice title (">") reads as 請求書.
    constexpr int kInvoiceTitle = 104;
    if (lines.at(kInvoiceTitle) == u">" && rewritten.at(kInvoiceTitle) == u">請求書")
        rewritten[kInvoiceTitle] = lines.at(kInvoiceTitle);
    for (int i = 0; i < kSettingsLineCount; ++i)
        KSRAPO_FUZZ_CHECK(rewritten.at(i) == lines.at(i),
                          QStringLiteral("line %1: %2 / %3").arg(i + 1).arg(lines.at(i), rewritten.at(i)));
}
