/*
 * Reads and writes the qualified-invoice side file as key=value lines and plugs both into start-up
 * and shutdown. Reading sets only the options whose key it meets, so the others keep their values.
 * Writing sends both lines through the code-page-932 writer and turns its failure into a message.
 * The shutdown step skips the write while both options are at their defaults and no side file
 * exists yet, and warns through the prompter on failure.
 */
#include "settings/ComplianceSettingsFile.h"

#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "printing/ComplianceSettings.h"
#include "startup/Startup.h"

#include <QDir>
#include <QFileInfo>

namespace ksrapo {

namespace {

const QString kCheckKey = QStringLiteral("印刷前確認");
const QString kFolderKey = QStringLiteral("PDF保存フォルダ");

// Default means the check is off and no archive folder is set; the shutdown step uses this to
// avoid creating a file.
bool isDefault(const ComplianceSettings& settings)
{
    return !settings.checkBeforePrint() && settings.archiveFolder().isEmpty();
}

} // namespace

QString complianceSettingsPath(const QString& settingsPath)
{
    // The side file sits in the absolute directory of the settings file, e.g. /a/b/rapo7.ini gives
    // /a/b/rapoQI.ini.
    return QFileInfo(settingsPath).absoluteDir().filePath(kComplianceSettingsFileName);
}

void readComplianceSettings(const QString& path, ComplianceSettings& settings)
{
    const TextReadResult read = readCp932Lines(path);
    if (!read.ok)
        return;
    for (const QString& line : read.lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' are skipped, as are lines holding the character 0x1A when the reader
        // flagged the file as malformed.
        if (eq < 0 || (read.malformed && line.contains(QChar(0x1A))))
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (key == kCheckKey)
            settings.setCheckBeforePrint(value.trimmed() == QLatin1String("1"));
        else if (key == kFolderKey)
            settings.setArchiveFolder(value.trimmed());
    }
}

QString writeComplianceSettings(const QString& path, const ComplianceSettings& settings)
{
    const TextWriteResult written =
        writeCp932Lines(path,
                        {kCheckKey + QLatin1Char('=') + (settings.checkBeforePrint() ? QLatin1Char('1') : QLatin1Char('0')),
                         kFolderKey + QLatin1Char('=') + settings.archiveFolder()},
                        {QStringLiteral("印刷前に適格請求書の記載事項を確認する"), QStringLiteral("PDFを保存するフォルダ")});
    if (written.ok)
        return {};
    if (!written.character.isEmpty())
        return written.field + QStringLiteral(" に保存できない文字") + describeCharacter(written.character) +
               QStringLiteral("があります");
    return written.error;
}

void plugComplianceSettingsRead(StartupStepList& steps, ComplianceSettings& settings)
{
    steps.add(StartupStep::ReadComplianceSettings, [&settings](StartupContext& ctx) {
        readComplianceSettings(complianceSettingsPath(ctx.settingsPath), settings);
    });
}

void plugComplianceSettingsWrite(ShutdownStepList& steps, const ComplianceSettings& settings, Prompter* prompter)
{
    steps.add(ShutdownStep::WriteComplianceSettings, [&settings, prompter](StartupContext& ctx) {
        const QString sidePath = complianceSettingsPath(ctx.settingsPath);
        if (isDefault(settings) && !QFileInfo::exists(sidePath))
            return;
        const QString error = writeComplianceSettings(sidePath, settings);
        if (!error.isEmpty() && prompter)
            prompter->warn(QStringLiteral("適格請求書の設定を保存できませんでした。\n") + error);
    });
}

} // namespace ksrapo
