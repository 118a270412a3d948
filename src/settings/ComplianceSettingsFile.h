#pragma once
// The side file of the qualified-invoice options, rapoQI.ini beside the settings file. The
// settings file keeps its 137 lines and their meaning; these options live here instead:
//
//   印刷前確認=1                 印刷前に適格請求書の記載事項を確認する (0 or 1)
//   PDF保存フォルダ=/home/…/控え  PDFを保存するフォルダ (empty = no archive)
//
// code page 932, CR LF. A missing file, an unreadable one or a missing line leaves the option
// at its default (off, no folder); unknown lines are ignored. The file is read at start-up
// (whether the settings file exists or not) and written at shutdown after the settings file
// — only once it exists or an option differs from its default, so that a user who never
// touches them gets no new file.
#include <QString>

namespace ksrapo {

class ComplianceSettings;
class Prompter;
template <typename Step> class StepList;
enum class StartupStep;
enum class ShutdownStep;

inline const QString kComplianceSettingsFileName = QStringLiteral("rapoQI.ini");

// The side file beside a settings file.
QString complianceSettingsPath(const QString& settingsPath);

void readComplianceSettings(const QString& path, ComplianceSettings& settings);
// Writes the file; returns an empty text or the message of the failure (the old file stays).
QString writeComplianceSettings(const QString& path, const ComplianceSettings& settings);

// Start-up reads the side file right after the settings file was read (or found missing);
// shutdown writes it right after the settings file, a failure reported through the prompter.
void plugComplianceSettingsRead(StepList<StartupStep>& steps, ComplianceSettings& settings);
void plugComplianceSettingsWrite(StepList<ShutdownStep>& steps, const ComplianceSettings& settings, Prompter* prompter);

} // namespace ksrapo
