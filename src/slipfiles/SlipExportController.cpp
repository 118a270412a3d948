/*
 * Runs export and line-import commands against one slip held by reference, with the prompter,
 * launcher, clipboard source and new-slip check injected through setters. An export settles the
 * typed boxes, rewrites the customer's "，", builds the desktop path, asks when a prompter is set,
 * writes through writeSlipExport and opens the file. Both imports end in fillLinesFromRows after
 * the mayStart check. Without a prompter, warnings go unshown and exports proceed unasked.
 */
#include "slipfiles/SlipExportController.h"

#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "slip/EntryRules.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace ksrapo {

QString writeSlipExport(const SlipDocument& doc, SlipExportKind kind, const QString& path)
{
    const SlipFileText text = slipExportText(doc, kind);
    for (int i = 0; i < text.lines.size(); ++i) {
        // Every line is checked before anything is written; the first unencodable character in
        // file order stops the export, named with its field.
        const QString ch = firstUnencodableCp932(text.lines.at(i));
        if (!ch.isEmpty())
            return text.fields.at(i) + QStringLiteral("に出力できない文字") + describeCharacter(ch) +
                   QStringLiteral("があります。\nこの文字を別の文字に直してから出力してください。");
    }
    const TextWriteResult written = writeCp932Lines(path, text.lines, text.fields);
    return written.ok ? QString() : written.error;
}

SlipExportController::SlipExportController(SlipDocument& slip)
    : m_slip(slip), m_clipboardText([] {
          // The default source reads the application clipboard at each call, giving empty text
          // when there is none.
          const QClipboard* clipboard = QGuiApplication::clipboard();
          return clipboard ? clipboard->text() : QString();
      })
{
}

void SlipExportController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::ExportSlipText, [this](const CommandEvent&) { exportSlipText(); });
    registry.on(Command::ExportSlipCsv, [this](const CommandEvent&) { exportSlipCsv(); });
    registry.onKey(WindowKey::F7, [this] { pasteLines(); });
}

void SlipExportController::warn(const QString& text, const QString& title)
{
    // With no prompter set, the warning is dropped.
    if (m_prompter)
        m_prompter->warn(text, title);
}

QString SlipExportController::exportSlip(SlipExportKind kind)
{
    // The date and name boxes may still hold their text as typed: the name of the file carries
    // the date it will read, the lines the names as they will be kept.
    entry::settleTypedBoxes(m_slip);
    // As saving does, the customer's name takes "," for every "，" in the field itself.
    QString customer = m_slip.text(SlipField::Text1, 3);
    // The field is rewritten only when it holds a "，".
    if (customer.contains(QChar(u'，')))
        m_slip.setText(SlipField::Text1, 3, customer.replace(QChar(u'，'), QLatin1Char(',')));
    const QString name = slipExportFileName(m_slip, kind);
    const QString path = joinPath(desktopFolder(), name);
    const QString title = slipExportTitle(kind);
    if (m_prompter) {
        // The question adds the overwrite line when the file already exists; Yes is the default,
        // and any other answer returns an empty path.
        const Prompt question{slipExportQuestion(name, QFileInfo::exists(path)), title, PromptButtons::YesNo,
                              PromptIcon::None, PromptAnswer::Yes};
        if (m_prompter->ask(question) != PromptAnswer::Yes)
            return {};
    }
    const QString error = writeSlipExport(m_slip, kind, path);
    if (!error.isEmpty()) {
        warn(QStringLiteral("ファイル ") + name + QStringLiteral(" を出力できませんでした。\n") + error, title);
        return {};
    }
    // An injected launcher takes precedence over the application's.
    Launcher& launcher = m_launcher ? *m_launcher : applicationLauncher();
    launcher.openWithAssociatedProgram(path);
    return path;
}

void SlipExportController::pasteLines()
{
    // A missing clipboard source reads as empty text and so ends in the warning.
    const QStringList rows = clipboardRows(m_clipboardText ? m_clipboardText() : QString());
    // Nothing to fill lines with: the slip the user was writing stays, and the user learns why
    // nothing happened.
    if (!rowsHoldText(rows)) {
        warn(nothingToPasteText());
        return;
    }
    // A refusal leaves the slip unchanged and says nothing.
    if (m_mayStart && !m_mayStart())
        return;
    fillLinesFromRows(m_slip, rows, QLatin1Char('\t'));
}

QString SlipExportController::nothingToPasteText()
{
    return QStringLiteral("クリップボードに貼り付けられる行がありません。\n"
                          "品名・数量・単価・金額・備考をタブで区切った行（表計算ソフトのセル）をコピーしてから\n"
                          "Shift+F7 を押してください。伝票はそのままです。");
}

void SlipExportController::loadLinesFromFile(const QString& path)
{
    const LinesFileResult r = loadLinesFile(m_slip, path, m_mayStart);
    // A declined import is silent; any other failure shows the loader's message with no title.
    if (!r.ok && !r.declined)
        warn(r.error);
}

} // namespace ksrapo
