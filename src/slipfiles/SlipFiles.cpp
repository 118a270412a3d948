#include "slipfiles/SlipFiles.h"

#include "common/DataRootLock.h"
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "slip/EntryRules.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipNumbering.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace ksrapo {

namespace {

const QString kNoFileText = QStringLiteral("ファイルを選択してください");

} // namespace

SlipFiles::SlipFiles(SlipDocument& doc, Prompter* prompter, const QString& folder, QObject* parent)
    : QObject(parent), m_doc(doc), m_prompter(prompter)
{
    m_list.setFolder(folder);
    connect(&m_doc, &SlipDocument::renewed, this, [this] { m_ownName.clear(); });
}

void SlipFiles::pointAtFolder(const QString& folder)
{
    m_list.setFolder(folder);
    // The window shows itself while the folder is read; its last entry is selected then.
    m_list.reloadInBackground(true);
}

void SlipFiles::warn(const QString& text, const QString& title)
{
    if (m_prompter)
        m_prompter->warn(text, title);
}

QString SlipFiles::saveQuestionText(const QString& name)
{
    return QStringLiteral("ファイル名 ") + name + QStringLiteral("\n          として保存します");
}

QString SlipFiles::overwriteQuestionText()
{
    return QStringLiteral("同じ名前の伝票がすでにあります。上書きしますか？");
}

QString SlipFiles::deleteQuestionText(const QString& name)
{
    return QStringLiteral("ファイル ") + name + QStringLiteral(" を削除しますか？");
}

// ---- Saving ----------------------------------------------------------------------------------------

SaveSlipResult SlipFiles::SaveSlip(bool confirm, Replace replace)
{
    entry::settleTypedBoxes(m_doc);
    SaveSlipResult result;
    result.name = SlipFileName(m_doc);
    const SlipFileText text = slipFileText(m_doc);

    // Checked before the question: a slip that cannot be written is not offered for saving.
    for (int i = 0; i < text.lines.size(); ++i) {
        const QString ch = firstUnencodableCp932(text.lines.at(i));
        if (ch.isEmpty())
            continue;
        result.status = SaveSlipResult::Refused;
        warn(text.fields.at(i) + QStringLiteral("に保存できない文字") + describeCharacter(ch) +
             QStringLiteral("があります。\nこの文字を別の文字に直してから保存してください。") +
             QStringLiteral("\n（伝票は保存されていません）"));
        return result;
    }
    if (!isSafeFileNameComponent(result.name)) {
        result.status = SaveSlipResult::Refused;
        warn(QStringLiteral("ファイル名 ") + result.name +
             QStringLiteral(" はファイル名として使えない文字を含むため保存できません。\n納品先の名前を直してください。"));
        return result;
    }

    // A file system takes names of at most 255 bytes; a longer customer name would only end in
    // the system's own words after the question.
    if (QFile::encodeName(result.name).size() > kMaxSlipFileNameBytes) {
        result.status = SaveSlipResult::Refused;
        warn(QStringLiteral("納品先の名前が長すぎるため、ファイル名にできません（ファイル名は %1 バイトまで）。\n")
                 .arg(kMaxSlipFileNameBytes) +
             QStringLiteral("納品先の名前を短くしてから保存してください。\n（伝票は保存されていません）"));
        return result;
    }

    // Without a folder the name alone would be a path relative to wherever the program runs.
    if (folder().isEmpty()) {
        result.status = SaveSlipResult::Failed;
        warn(QStringLiteral("ファイル ") + result.name + QStringLiteral(" を保存できませんでした。\n") +
             QStringLiteral("伝票ファイルの保存先フォルダが決まっていません"));
        return result;
    }
    const QString path = m_list.pathOf(result.name);
    const auto takenByAnother = [&] {
        const QFileInfo info(path);
        return result.name != m_ownName && (info.exists() || info.isSymLink());
    };

    // The questions come first, without the lock: a question may stay on screen for minutes.
    // agreed: the user let this save replace a file that is not the slip's own.
    bool agreed = replace == ReplaceExisting;
    const bool taken = !agreed && takenByAnother();
    if (taken && !m_prompter) {
        result.status = SaveSlipResult::Declined;  // the default answer いいえ
        return result;
    }
    // A question about replacing another slip's file has いいえ as its default button.
    const auto answeredYes = [this](const QString& text, bool replacing) {
        const Prompt question{text, mainCaption(), PromptButtons::YesNo, PromptIcon::None,
                              replacing ? PromptAnswer::No : PromptAnswer::Yes};
        return m_prompter && m_prompter->ask(question) == PromptAnswer::Yes;
    };
    if ((confirm || taken) && m_prompter) {
        const QString asked = !confirm ? overwriteQuestionText()
                              : taken  ? saveQuestionText(result.name) + QLatin1Char('\n') + overwriteQuestionText()
                                       : saveQuestionText(result.name);
        if (!answeredYes(asked, taken)) {
            result.status = SaveSlipResult::Declined;
            return result;
        }
        agreed = agreed || taken;
    }

    TextWriteResult written;
    for (;;) {
        DataRootLock lock(folder());
        if (!lock.held()) {
            // Never written without the lock: another copy may be saving the same name.
            result.status = lock.busy() ? SaveSlipResult::Busy : SaveSlipResult::Failed;
            warn(lock.busy() ? lock.message()
                             : QStringLiteral("ファイル ") + result.name + QStringLiteral(" を保存できませんでした。\n") +
                                   lock.message());
            return result;
        }
        // Checked again under the lock: a file of the name may have appeared since the answer
        // (another PC saved the same customer, day and number).
        if (agreed || !takenByAnother()) {
            written = writeCp932Lines(path, text.lines, text.fields);
            break;
        }
        lock.release();
        if (!answeredYes(overwriteQuestionText(), true)) {
            result.status = SaveSlipResult::Declined;
            return result;
        }
        agreed = true;
    }
    if (!written.ok) {
        result.status = SaveSlipResult::Failed;
        warn(QStringLiteral("ファイル ") + result.name + QStringLiteral(" を保存できませんでした。\n") + written.error);
        return result;
    }
    m_ownName = result.name;
    result.status = SaveSlipResult::Saved;
    // The name written goes into the list; the folder is not read again (the open panel reads
    // it when it opens).
    m_list.insertName(result.name);
    m_list.selectName(result.name);
    emit slipSaved(result.name);
    return result;
}

// ---- Opening ---------------------------------------------------------------------------------------

OpenOutcome SlipFiles::OpenSlip()
{
    const QString name = m_list.selectedName();
    SlipReadResult r;
    if (name.isEmpty())
        r.error = SlipReadFileNotFound;
    else if (!isSafeFileNameComponent(name))
        r.error = SlipReadAccessError;
    if (!r.ok()) {
        if (m_prompter)
            m_prompter->inform(r.message(), PromptIcon::None);
        return OpenOutcome::ReadError;
    }
    r = openSlipFile(m_doc, m_list.pathOf(name), m_prompter, m_loadSeal);
    if (!r.ok())
        return OpenOutcome::ReadError;
    m_ownName = name;
    emit slipOpened(name);
    return OpenOutcome::Opened;
}

OpenOutcome SlipFiles::openWithTitle(const QString& title)
{
    if (!m_list.hasSelection()) {
        warn(kNoFileText, title);
        return OpenOutcome::NoSelection;
    }
    return OpenSlip();
}

OpenOutcome SlipFiles::openSelected()
{
    return openWithTitle(QStringLiteral("開く"));
}

OpenOutcome SlipFiles::openForCalculation()
{
    return openWithTitle(QStringLiteral("計算"));
}

OpenOutcome SlipFiles::copyAsNew(const QDate& today)
{
    const OpenOutcome outcome = openSelected();
    // After a read error the slip holds part of the file and part of the slip before; it is not
    // turned into a new slip on top of that.
    if (outcome != OpenOutcome::Opened)
        return outcome;
    // The copy is a new slip: the file it was read from is another slip's, so saving the copy
    // under that name again asks before replacing it, as it does after 新規.
    m_ownName.clear();
    NextSlipNo(0);
    m_doc.setText(SlipField::TextDay, entry::formatSlipDate(today));
    return outcome;
}

// ---- Numbering -------------------------------------------------------------------------------------

void SlipFiles::NextSlipNo(int shift)
{
    entry::settleTypedBoxes(m_doc);
    ksrapo::NextSlipNo(m_doc, m_list.names(), shift);
}

// ---- Delete and search -----------------------------------------------------------------------------

void SlipFiles::deleteSelected()
{
    const QString title = QStringLiteral("ファイル削除");
    if (!m_list.hasSelection()) {
        warn(QStringLiteral("削除するファイルを選択してください"), title);
    } else {
        const QString name = m_list.selectedName();
        const Prompt question{deleteQuestionText(name), title, PromptButtons::YesNo, PromptIcon::Exclamation,
                              PromptAnswer::Yes};
        if (m_prompter && m_prompter->ask(question) == PromptAnswer::Yes) {
            const QString path = m_list.pathOf(name);
            // A file that is already gone counts as deleted; one that stays is reported.
            if (!isSafeFileNameComponent(name) || (!QFile::remove(path) && QFileInfo::exists(path)))
                warn(QStringLiteral("ファイル ") + name + QStringLiteral(" を削除できませんでした"), title);
        }
    }
    m_list.reload();
}

void SlipFiles::SearchSlipList(int shift, const QString& text)
{
    if (m_list.isEmpty())
        return;
    if (!m_list.hasSelection())
        m_list.selectLast();
    const int found = m_list.findFrom(m_list.selectedIndex(), text, shift == 1);
    if (found >= 0) {
        m_list.select(found);
        return;
    }
    if (m_prompter)
        m_prompter->inform(QStringLiteral("検索しましたが、見つかりませんでした"), PromptIcon::Information,
                           QStringLiteral("検索"));
}

} // namespace ksrapo
