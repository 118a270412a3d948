#include "slipfiles/UnsavedSlip.h"

#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ksrapo {

namespace {

// The text with every character that code page 932 cannot hold replaced by the geta mark.
QString encodableText(const QString& text)
{
    if (firstUnencodableCp932(text).isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString ch = text.mid(i, n);
        out += firstUnencodableCp932(ch).isEmpty() ? ch : QStringLiteral("〓");
        i += n;
    }
    return out;
}

} // namespace

bool linesBeyondSevenHoldText(const SlipDocument& doc)
{
    using F = SlipField;
    for (int i = SlipDocument::kShortLayoutLines; i < SlipDocument::kLines; ++i)
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou})
            if (!doc.text(f, i).isEmpty())
                return true;
    return false;
}

QString layoutSwitchQuestionText()
{
    return QStringLiteral("8行目以降の入力が消えます。切り替えますか？");
}

UnsavedSlip::UnsavedSlip(SlipDocument& doc, QObject* parent) : QObject(parent), m_doc(doc)
{
    m_clean = currentLines();
    m_cleanOwn = ownTexts();
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDraftDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { writeDraftNow(); });
    // A keystroke only starts the timer (when it is not running yet): no comparison, no file.
    connect(&m_doc, &SlipDocument::changed, this, &UnsavedSlip::changeSeen);
}

QString UnsavedSlip::draftPathIn(const QString& dataFolder)
{
    return dataFolder.isEmpty() ? QString() : joinPath(dataFolder, kDraftFileName);
}

QStringList UnsavedSlip::currentLines() const
{
    return slipFileText(m_doc).lines;
}

void UnsavedSlip::changeSeen()
{
    if (!m_timer.isActive())
        m_timer.start();
}

QStringList UnsavedSlip::ownTexts() const
{
    using F = SlipField;
    QStringList texts{m_doc.text(F::TextDay)};
    for (int k = 0; k <= 4; ++k)
        texts << m_doc.text(F::Text1, k);
    texts << m_doc.text(F::TextUserNo);
    for (int i = 0; i < SlipDocument::kLines; ++i)
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou})
            texts << m_doc.text(f, i);
    return texts;
}

namespace {

// Whether the own texts hold anything besides the date.
bool holdsWork(const QStringList& own)
{
    for (qsizetype i = 1; i < own.size(); ++i)
        if (!own.at(i).isEmpty())
            return true;
    return false;
}

} // namespace

bool UnsavedSlip::isChanged() const
{
    if (currentLines() == m_clean)
        return false;
    // A slip that neither holds nor held work of its own followed a setting or its date
    // only: nothing would be lost.
    return holdsWork(ownTexts()) || holdsWork(m_cleanOwn);
}

void UnsavedSlip::markClean()
{
    m_clean = currentLines();
    m_cleanOwn = ownTexts();
    m_timer.stop();
    removeDraft();
}

void UnsavedSlip::removeDraft()
{
    if (!m_draftOnDisk || m_draftPath.isEmpty())
        return;
    // A draft that is already gone counts as removed.
    if (QFile::remove(m_draftPath) || !QFileInfo::exists(m_draftPath))
        m_draftOnDisk = false;
}

Prompt UnsavedSlip::leaveQuestion()
{
    return Prompt{QStringLiteral("この伝票は保存されていません。保存しますか？"), mainCaption(), PromptButtons::YesNoCancel,
                  PromptIcon::Exclamation, PromptAnswer::Yes};
}

Prompt UnsavedSlip::restoreQuestion()
{
    return Prompt{QStringLiteral("前回保存されていない伝票があります。復元しますか？"), mainCaption(), PromptButtons::YesNo,
                  PromptIcon::Question, PromptAnswer::Yes};
}

bool UnsavedSlip::mayLeave(Prompter* prompter, const std::function<bool()>& save)
{
    if (!isChanged())
        return true;
    const PromptAnswer answer = prompter ? prompter->ask(leaveQuestion()) : leaveQuestion().defaultAnswer;
    switch (answer) {
    case PromptAnswer::Yes:
        // A save marks the slip clean through the save signal; a save that did not happen keeps
        // the user where he was.
        if (!save || !save())
            return false;
        markClean();
        return true;
    case PromptAnswer::No:
        markClean();
        return true;
    default:
        return false;
    }
}

QStringList UnsavedSlip::draftLines() const
{
    QStringList lines = currentLines();
    for (QString& line : lines)
        line = encodableText(line);
    return lines;
}

bool UnsavedSlip::writeDraftNow()
{
    m_timer.stop();
    if (m_draftPath.isEmpty())
        return true;
    if (!isChanged()) {
        removeDraft();
        return true;
    }
    // The writer never writes through a symbolic link; one in the draft's place is no draft of
    // ours, and the link (never what it points to) gives way to the draft.
    if (QFileInfo(m_draftPath).isSymLink())
        QFile::remove(m_draftPath);
    const TextWriteResult written = writeCp932Lines(m_draftPath, draftLines());
    if (!written.ok) {
        // Said once: the next change tries again, without a message on every pause in typing.
        if (!m_failureReported && m_prompter)
            m_prompter->warn(QStringLiteral("入力中の伝票を一時保存できませんでした。\n") + written.error);
        m_failureReported = true;
        return false;
    }
    m_failureReported = false;
    m_draftOnDisk = true;
    ++m_writes;
    emit draftWritten(m_draftPath);
    return true;
}

QString UnsavedSlip::unreadableDraftText(const QString& keptAs)
{
    QString text = QStringLiteral("前回の下書きを読み込めませんでした。");
    if (!keptAs.isEmpty())
        text += QStringLiteral("\n下書きは「") + keptAs + QStringLiteral("」として残してあります。");
    return text;
}

QByteArray UnsavedSlip::readableDraftBytes() const
{
    // Only a regular file of its own: a link is not followed out of the data folder, and a
    // FIFO or a device is never opened.
    const QFileInfo info(m_draftPath);
    if (info.isSymLink() || !info.isFile() || info.size() == 0 || info.size() > kMaxTextFileBytes)
        return {};
    QFile file(m_draftPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(kMaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxTextFileBytes)
        return {};
    // A draft is always written in the current form; read into a slip of its own first, so
    // that a damaged one is found before anything is asked or changed.
    SlipDocument trial;
    const SlipReadResult read = readSlipBytes(trial, bytes);
    return read.ok() && read.form == SlipFileForm::Current ? bytes : QByteArray();
}

QString UnsavedSlip::setDraftAside()
{
    const QFileInfo info(m_draftPath);
    const QString stem = info.fileName() + QLatin1Char('.') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QString aside = info.dir().filePath(name);
        const QFileInfo taken(aside);
        if (taken.exists() || taken.isSymLink())
            continue;
        // A rename moves the file (or the link itself); nothing is deleted.
        return QFile::rename(m_draftPath, aside) ? name : QString();
    }
    return {};
}

bool UnsavedSlip::offerLeftDraft(Prompter* prompter, const std::function<void()>& loadSeal)
{
    if (m_draftPath.isEmpty())
        return false;
    const QFileInfo info(m_draftPath);
    if (!info.exists() && !info.isSymLink())
        return false;
    const QByteArray bytes = readableDraftBytes();
    if (bytes.isEmpty()) {
        // An empty, damaged or oversized draft, or none that is a file: no question that could
        // only end in a read error. It is kept beside, under a dated name, for whoever wants it.
        const QString keptAs = setDraftAside();
        if (prompter)
            prompter->warn(unreadableDraftText(keptAs));
        return false;
    }
    // The draft on disk is this run's from now on: restored it is rewritten, declined removed.
    m_draftOnDisk = true;
    const PromptAnswer answer = prompter ? prompter->ask(restoreQuestion()) : restoreQuestion().defaultAnswer;
    if (answer != PromptAnswer::Yes) {
        removeDraft();
        return false;
    }
    const SlipReadResult read = readSlipBytes(m_doc, bytes, loadSeal);
    // The number comes back as it was typed (opening a saved slip shows it with eight digits,
    // which would turn an empty number into 00000000).
    if (read.ok())
        m_doc.setText(SlipField::TextUserNo, read.storedSlipNumber);
    else if (prompter)
        prompter->inform(read.message(), PromptIcon::None);
    return true;
}

} // namespace ksrapo
