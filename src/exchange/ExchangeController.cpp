/*
 * Connects the slip editor to a family of companion programs through exchange files in the data
 * folder. Commands and keys registered here write the current slip as CP932 lines and start a
 * companion, or read what a companion left behind (postal result, address-book hand-over, gift
 * order) and copy it into the slip. An address-book hand-over in a group mode stores the group in
 * m_group; printGroupSlips then walks its entries in a checked order, loading each addressee into
 * the shared slip, saving, printing and archiving it. Until setSources is called, folders fall
 * back to located defaults and settings-dependent steps act as if nothing were chosen.
 */
#include "exchange/ExchangeController.h"

#include "common/Folders.h"
#include "common/Formats.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "platform/CompanionChannel.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "exchange/ExchangeSettings.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "printing/PdfArchive.h"
#include "printing/PrintSurface.h"
#include "slip/QualifiedInvoice.h"
#include "startup/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace ksrapo {

using F = SlipField;
using namespace exchange;

namespace companions {
// The third value is the caption that CompanionChannel waits for and sends to; the two companions
// with an empty one are only started, never waited for or messaged.
Companion transferForm() { return {QStringLiteral("ゼフト"), QStringLiteral("kszefu"), QString()}; }
Companion bookkeeping() { return {QStringLiteral("ビネト"), QStringLiteral("ksbine"), QStringLiteral("ビネト[Kobaluアプリ]")}; }
Companion addressBook() { return {QStringLiteral("モルカ"), QStringLiteral("ksmoru"), QStringLiteral("モルカ[Kobaluアプリ]")}; }
Companion postalSearch() { return {QStringLiteral("タピエ"), QStringLiteral("kstapi"), QString()}; }
} // namespace companions

namespace {

// The customer block and the slip number as they are, put back when the keeper goes: the
// preview and the archive of a continuous print load other addressees only for a moment.
class AddresseeKeeper {
public:
    // Takes the snapshot at construction and writes it back in the destructor, so any break or
    // early exit inside the keeper's scope still restores Text1 rows 0 to 4 and the slip number;
    // copying is deleted so one snapshot is restored once.
    explicit AddresseeKeeper(SlipDocument& slip) : m_slip(slip)
    {
        for (int k = 0; k <= 4; ++k)
            m_block[k] = slip.text(F::Text1, k);
        m_number = slip.text(F::TextUserNo);
    }
    ~AddresseeKeeper()
    {
        for (int k = 0; k <= 4; ++k)
            m_slip.setText(F::Text1, k, m_block[k]);
        m_slip.setText(F::TextUserNo, m_number);
    }
    AddresseeKeeper(const AddresseeKeeper&) = delete;
    AddresseeKeeper& operator=(const AddresseeKeeper&) = delete;

private:
    SlipDocument& m_slip;
    QString m_block[5];
    QString m_number;
};

// Used both in the not-installed message and to pick the address-book version file, so the two
// always name the same major version.
constexpr int kMajorVersion = StartupContext::kVersionMajor;

// Compares base names only, so a companion is recognised by its executable name whatever its
// display name or caption.
bool speaksAsMainWindow(const Companion& c)
{
    // ゼフト and ビネト speak in the main window's name; the others as the family's apps.
    return c.baseName == companions::transferForm().baseName || c.baseName == companions::bookkeeping().baseName;
}

} // namespace

// ---- Wiring ----------------------------------------------------------------------------------

void ExchangeController::registerCommands(CommandRegistry& registry)
{
    // F9 takes over the postal search result and asks before replacing a longer address; the
    // search command with shift takes it over without asking.
    registry.on(Command::HandToTransferForm, [this](const CommandEvent&) { handSlipToTransferForm(); });
    registry.on(Command::HandToBookkeeping, [this](const CommandEvent&) { handSlipToBookkeeping(); });
    registry.on(Command::SendToAddressBook, [this](const CommandEvent&) { sendCustomerToAddressBook(); });
    registry.on(Command::SearchPostalCode, [this](const CommandEvent& e) { searchPostalCode(e); });
    registry.on(Command::PrintGroupSlips, [this](const CommandEvent&) { printGroupSlips(); });
    registry.onKey(WindowKey::F12, [this] { importAddressBookData(); });
    registry.onKey(WindowKey::F11, [this] { importGiftOrder(); });
    registry.onKey(WindowKey::F9, [this] { takeOverPostalCode(true); });
}

void ExchangeController::contributeStartupSteps(StartupStepList& steps)
{
    steps.add(StartupStep::ExchangeDefaults, [this](StartupContext&) {
        // The field list is reset to the single "なし" item before fillAddressFieldList appends to
        // it, so index 0 stays "no extra field" and a repeated run does not append twice.
        if (m_settings) {
            m_settings->setComboAdd4Items({QStringLiteral("なし")});
            m_settings->setComboAdd4(0);
        }
        fillAddressFieldList();
    });
    steps.add(StartupStep::ImportAddressBookData, [this](StartupContext&) { importAddressBookData(); });
    steps.add(StartupStep::ImportGiftOrder, [this](StartupContext&) { importGiftOrder(); });
}

QString ExchangeController::takeGiftTotalMismatch(const QString& grandTotalText)
{
    // Read-once: the expected total is cleared whatever the outcome, so a mismatch is reported a
    // single time. Zero means no gift order set a total. Example: expected 5400 and grand total
    // "5300" gives the message ending in 5400; "5400" gives an empty string.
    const qint64 expected = m_expectedGiftTotal;
    m_expectedGiftTotal = 0;
    if (expected == 0 || exactValue(grandTotalText) == ExactNumber(expected))
        return {};
    return QStringLiteral("合計金額をご確認下さい\n 伝票の合計金額 = ") + plainNumberText(expected);
}

void ExchangeController::setSources(StartupContext& context, ExchangeSettings& settings,
                                    const ComplianceSettings& compliance, SlipFiles* files)
{
    // Only pointers are kept, so the caller keeps context, settings and compliance alive as long
    // as this controller; files may be null, and then every continuous-print save counts as
    // failed.
    m_context = &context;
    m_settings = &settings;
    m_compliance = &compliance;
    m_files = files;
}

QString ExchangeController::dataFolder() const
{
    // An empty folder in the context counts as unset, and the located default is used instead.
    return m_context && !m_context->dataFolder.isEmpty() ? m_context->dataFolder : locateDataFolder();
}

QString ExchangeController::dataRoot() const
{
    return m_context && !m_context->dataRoot.isEmpty() ? m_context->dataRoot : locateDataRoot();
}

QString ExchangeController::programFolder() const
{
    return m_context && !m_context->programFolder.isEmpty() ? m_context->programFolder : ksrapo::programFolder();
}

QString ExchangeController::exchangeFilePath(const QString& name) const
{
    return joinPath(dataFolder(), name);
}

void ExchangeController::warn(const QString& text, const QString& title)
{
    // Without a prompter, warnings are dropped silently.
    if (m_prompter)
        m_prompter->warn(text, title);
}

int ExchangeController::fieldChoice() const
{
    // Index into the field list built by fillAddressFieldList; 0 ("なし") without settings.
    return m_settings ? m_settings->comboAdd4() : 0;
}

QString ExchangeController::homePageAddress()
{
    return makerHomePage();
}

// ---- Writing and starting --------------------------------------------------------------------

QString ExchangeController::writeExchangeFile(const QString& name, const QStringList& lines)
{
    const QString path = exchangeFilePath(name);
    // The data folder is created first so the first write on a fresh data root does not fail.
    QDir().mkpath(dataFolder());
    const TextWriteResult written = writeCp932Lines(path, lines);
    if (written.ok)
        return path;
    // A character CP932 cannot hold is named together with the line that contains it; lines.value
    // yields an empty string if the reported line index is out of range.
    if (!written.character.isEmpty())
        warn(describeCharacter(written.character) + QStringLiteral(" は送信できない文字です\n") + name +
             QStringLiteral(" を書き込めませんでした\n") + lines.value(written.line));
    else
        warn(written.error.isEmpty() ? QStringLiteral("ファイルを書き込めません: ") + path : written.error);
    // Callers treat an empty path as "not written" and stop before starting any companion.
    return {};
}

bool ExchangeController::sendSlipData() const
{
    return m_settings && m_settings->checkSendData() != 0;
}

QString ExchangeController::writeTransferFormFile()
{
    return writeExchangeFile(kTransferFormFile, transferFormLines(m_slip, sendSlipData()));
}

QString ExchangeController::writeBookkeepingFile()
{
    return writeExchangeFile(kBookkeepingFile, bookkeepingLines(m_slip));
}

QString ExchangeController::writeAddressBookFile()
{
    return writeExchangeFile(kAddressBookFile, addressBookLines(m_slip, sendSlipData()));
}

QString ExchangeController::missingCompanionText(const Companion& companion)
{
    // The caption and icon come from missingCompanion; only the text is shared.
    return companion.name + QStringLiteral("Ver") + QString::number(kMajorVersion) +
           QStringLiteral(" がインストールされていません\nKobaluホームページからダウンロードしていただけます\n"
                          "Kobaluホームページへアクセスしますか？");
}

void ExchangeController::missingCompanion(const Companion& companion)
{
    // Yes is the default answer; Yes opens the home page, and only when a launcher is set.
    if (!m_prompter)
        return;
    Prompt prompt;
    prompt.text = missingCompanionText(companion);
    prompt.buttons = PromptButtons::YesNo;
    prompt.defaultAnswer = PromptAnswer::Yes;
    if (speaksAsMainWindow(companion)) {
        prompt.title = mainCaption();
        prompt.icon = PromptIcon::None;
    } else {
        prompt.title = QStringLiteral("[Kobaluアプリ]");
        prompt.icon = PromptIcon::Exclamation;
    }
    if (m_prompter->ask(prompt) == PromptAnswer::Yes && m_launcher)
        m_launcher->openWithAssociatedProgram(homePageAddress());
}

QString ExchangeController::companionPath(const Companion& companion) const
{
    QString program = joinPath(programFolder(), companion.baseName);
#ifdef Q_OS_WIN
    // On Windows the executable suffix is added; elsewhere the base name is used as is.
    program += QStringLiteral(".exe");
#endif
    return program;
}

bool ExchangeController::companionInstalled(const Companion& companion) const
{
    return QFileInfo(companionPath(companion)).isFile();
}

QString ExchangeController::companionProgram(const Companion& companion)
{
    // An empty result means the user has already been offered the download, so callers just stop.
    if (!companionInstalled(companion)) {
        missingCompanion(companion);
        return {};
    }
    return companionPath(companion);
}

bool ExchangeController::launchCompanion(const Companion& companion, const QStringList& arguments)
{
    const QString program = companionProgram(companion);
    if (program.isEmpty())
        return false;
    // A missing launcher is reported the same way as a failed start.
    if (m_launcher && m_launcher->startProgram(program, arguments))
        return true;
    warn(companion.name + QStringLiteral(" を起動できませんでした\n") + program);
    return false;
}

bool ExchangeController::handSlipToTransferForm()
{
    // Returns true once the file is written even if the start fails, since launchCompanion has
    // already warned about that.
    if (writeTransferFormFile().isEmpty())
        return false;
    launchCompanion(companions::transferForm(), {QStringLiteral("kapp5a")});
    return true;
}

bool ExchangeController::handSlipToBookkeeping()
{
    if (writeBookkeepingFile().isEmpty())
        return false;
    const Companion bine = companions::bookkeeping();
    // The bookkeeping program comes up on its own; waiting for its window keeps the user
    // from working on in this one meanwhile, as before. The wait ends in any case.
    if (launchCompanion(bine, {}) && m_launcher->startsPrograms())
        CompanionChannel::waitForReceiver(bine.caption, kCompanionStartWaitMs);
    return true;
}

bool ExchangeController::sendCustomerToAddressBook()
{
    if (writeAddressBookFile().isEmpty())
        return false;
    const Companion moru = companions::addressBook();
    // When the companion could not be started, or the launcher does not start programs, the file
    // is still written, so the call counts as done.
    if (!launchCompanion(moru, {QStringLiteral("kapp5")}) || !m_launcher->startsPrograms())
        return true;
    // The address book reads add5r.sys when it is told "123_1"; a copy that is already
    // running is told at once, a new one once its window is up.
    if (CompanionChannel::waitForReceiver(moru.caption, kCompanionStartWaitMs)
        && CompanionChannel::send(moru.caption, QStringLiteral("123_1"), kCompanionReplyWaitMs) == CompanionSend::NotHandled)
        warn(moru.name + QStringLiteral("から応答がありませんでした"));
    return true;
}

void ExchangeController::searchPostalCode(const CommandEvent& event)
{
    // Shift takes over the last search result instead of starting a new search.
    if (event.shift == 1) {
        takeOverPostalCode(false);
        return;
    }
    if (m_hooks.focusField)
        m_hooks.focusField({F::Text1, 0});
    // The postal code goes as part of one argument: whatever the user typed stays data.
    QString argument = mainCaption();
    // Only a click with mouse button 1 passes the typed postal code, after ">>>" and the main
    // caption.
    if (event.mouseButton == 1)
        argument += QStringLiteral(">>>") + m_slip.text(F::Text1, 0);
    launchCompanion(companions::postalSearch(), {argument});
}

// ---- Taking over -------------------------------------------------------------------------------

void ExchangeController::takeOverPostalCode(bool ask)
{
    const QString path = exchangeFilePath(kPostalResultFile);
    // Without a result file there is nothing to take over, and nothing is said.
    if (!QFileInfo::exists(path))
        return;
    const TextReadResult read = readCp932Lines(path);
    if (!read.ok) {
        warn(QStringLiteral("タピエの検索結果を読み込めません\n") + read.error);
        return;
    }
    const PostalResult result = readPostalResult(read.lines);
    if (result.droppedCharacters)
        warn(droppedCharactersText(path));
    // Without a postal code the address is not taken either, so the slip stays untouched.
    if (result.postalCode.isEmpty())
        return;
    m_slip.setText(F::Text1, 0, result.postalCode);
    if (!result.address.isEmpty()) {
        const QString current = m_slip.text(F::Text1, 1);
        bool replace = true;
        // The user is asked only when the current address contains the found one and is longer.
        // Example: current "A町1-2", found "A町" asks with No as default; an empty current address,
        // or one not containing the found one, is replaced without asking, as it always is when
        // ask is false.
        if (ask && !current.isEmpty() && current.contains(result.address) && current != result.address && m_prompter) {
            Prompt prompt;
            prompt.text = QStringLiteral("すでに住所が入力されています\n\n") + current + QStringLiteral("\n を\n") +
                          result.address + QStringLiteral("\n に置き換えますか？");
            prompt.title = QStringLiteral("タピエ検索-住所自動入力機能");
            prompt.buttons = PromptButtons::YesNo;
            prompt.icon = PromptIcon::Question;
            prompt.defaultAnswer = PromptAnswer::No;
            replace = m_prompter->ask(prompt) == PromptAnswer::Yes;
        }
        if (replace)
            m_slip.setText(F::Text1, 1, result.address);
    }
    // Focus goes to the address row after the takeover, whether or not the address was replaced.
    if (m_hooks.focusField)
        m_hooks.focusField({F::Text1, 1});
}

void ExchangeController::fillAddressFieldList()
{
    if (!m_settings)
        return;
    const QString path = exchangeFilePath(kAddressFieldsFile);
    if (!QFileInfo::exists(path))
        return;
    const TextReadResult read = readCp932Lines(path);
    if (!read.ok)
        return;
    QStringList items = m_settings->comboAdd4Items();
    // Appended after the existing items, so fieldChoice index 1 is the phone number and the names
    // read from the file follow from index 2.
    items << QStringLiteral("電話番号") << addressFieldNames(read.lines);
    m_settings->setComboAdd4Items(items);
}

void ExchangeController::applyAddressRecord(const AddressRecord& record)
{
    // Rows 0 to 3 are always overwritten, with empty values too; row 4 only when the record
    // carries a bottom line.
    m_slip.setText(F::Text1, 0, record.postalCode);
    m_slip.setText(F::Text1, 1, record.address1);
    m_slip.setText(F::Text1, 2, record.address2);
    m_slip.setText(F::Text1, 3, record.name);
    if (record.bottomLine)
        m_slip.setText(F::Text1, 4, *record.bottomLine);
}

void ExchangeController::importAddressBookData()
{
    // The address book is taken to be the matching version only if its version file for this major
    // version exists in the data folder.
    const QString versionFile = addressBookVersionFile(kMajorVersion);
    if (!QFileInfo::exists(exchangeFilePath(versionFile))) {
        // Without the address book its version file is missing too; "another version" would
        // send the user looking for the wrong thing, and ending the program would help nothing.
        // It is said not to be installed, as every command that needs it says, and the
        // program goes on.
        if (!companionInstalled(companions::addressBook())) {
            missingCompanion(companions::addressBook());
            return;
        }
        if (m_prompter) {
            Prompt prompt;
            prompt.text = QStringLiteral("モルカのバージョンが違います\nモルカ Ver") + QString::number(kMajorVersion) +
                          QStringLiteral(" をインストールする必要があります\nKobaluホームページへアクセスしますか？");
            prompt.title = QStringLiteral("Kobalu");
            prompt.buttons = PromptButtons::YesNo;
            prompt.icon = PromptIcon::Information;
            prompt.defaultAnswer = PromptAnswer::Yes;
            if (m_prompter->ask(prompt) == PromptAnswer::Yes && m_launcher)
                m_launcher->openWithAssociatedProgram(homePageAddress());
        }
        // After a version mismatch the program is ended through the hook, when one is set.
        if (m_hooks.endProgram)
            m_hooks.endProgram();
        return;
    }

    const QString path = exchangeFilePath(kTransferFormFile);
    const TextReadResult read = readCp932Lines(path);
    if (!read.ok) {
        warn(QStringLiteral("モルカのデータを読み込めません\n") + read.error);
        return;
    }
    const AddressBookHandOver handOver = readAddressBookHandOver(read.lines, fieldChoice());
    // An unknown mode refuses the whole hand-over before anything reaches the slip.
    if (!handOver.modeValid) {
        warn(QStringLiteral("モルカのデータを読み込めません\n") + path);
        return;
    }

    // The group of a continuous print; a group number that names no folder is refused
    // before anything of the hand-over is taken.
    AddressGroup group;
    group.mode = handOver.mode;
    if (handOver.mode != 0) {
        const std::optional<QString> folder = groupFolder(dataRoot(), handOver.groupNumber);
        if (!folder) {
            warn(QStringLiteral("モルカのグループ番号が正しくありません\n") + path);
            return;
        }
        group.folder = *folder;
        // Entries are listed by name order and filtered again by prefix and file-name safety, so
        // readEntryFile only ever sees names it would accept.
        const QStringList names =
            QDir(group.folder).entryList({QString(kGroupEntryMark) + u'*'}, QDir::Files, QDir::Name);
        for (const QString& name : names)
            if (name.startsWith(kGroupEntryMark) && isSafeFileNameComponent(name))
                group.entries << name;
        // Only mode 2 reads an order file; if it cannot be read, the order stays empty and
        // groupPrintOrder later refuses a nonempty group.
        if (handOver.mode == 2 && !group.entries.isEmpty()) {
            const TextReadResult order = readCp932Lines(exchangeFilePath(kAddressOrderFile));
            if (order.ok)
                group.order = addressOrderNames(order.lines, int(group.entries.size()));
        }
    }

    if (handOver.record.droppedCharacters)
        warn(droppedCharactersText(path));
    applyAddressRecord(handOver.record);
    m_slip.setText(F::ComboKeisyou, handOver.honorific);
    // Mode 0 returns before m_group is replaced, so a group set earlier stays as it was.
    if (handOver.mode == 0)
        return;

    // Continuous-print mode: the customer block comes from each entry as it is printed.
    group.continuousPrint = true;
    m_group = group;
    // In a group mode only the honorific survives from the hand-over; the customer rows applied
    // above are cleared, since each entry brings its own.
    for (int k = 0; k <= 4; ++k)
        m_slip.setText(F::Text1, k, QString());
    if (m_hooks.enterContinuousPrintMode)
        m_hooks.enterContinuousPrintMode(m_group);
}

std::optional<QStringList> ExchangeController::readEntryFile(const QString& name)
{
    // A missing group folder or an unsafe name is refused with the same warning as an unreadable
    // file, so each failure is reported once, here.
    if (m_group.folder.isEmpty() || !isSafeFileNameComponent(name)) {
        warn(QStringLiteral("モルカの登録を読み込めません\n") + name);
        return std::nullopt;
    }
    const TextReadResult read = readCp932Lines(joinPath(m_group.folder, name));
    if (!read.ok) {
        warn(QStringLiteral("モルカの登録を読み込めません\n") + read.error);
        return std::nullopt;
    }
    return read.lines;
}

bool ExchangeController::loadAddressEntry(const QString& name)
{
    const std::optional<QStringList> lines = readEntryFile(name);
    if (!lines)
        return false;
    // Dropped characters are reported, but the record is still applied; false comes only from an
    // unreadable entry.
    const AddressRecord record = addressRecordFrom(*lines, 1, fieldChoice());
    if (record.droppedCharacters)
        warn(droppedCharactersText(joinPath(m_group.folder, name)));
    applyAddressRecord(record);
    return true;
}

void ExchangeController::importGiftOrder()
{
    const QString slipPath = exchangeFilePath(kGiftSlipFile);
    // The gift slip file is required; the order file is optional.
    if (!QFileInfo::exists(slipPath)) {
        warn(QStringLiteral("ギフト注文のデータがありません\n") + slipPath);
        return;
    }
    const TextReadResult slipRead = readCp932Lines(slipPath);
    if (!slipRead.ok) {
        warn(QStringLiteral("ギフト注文のデータを読み込めません\n") + slipRead.error);
        return;
    }
    // The order file is taken whole or not at all: a short file may still be being written.
    const QString orderPath = exchangeFilePath(kGiftOrderFile);
    const bool hasOrder = QFileInfo::exists(orderPath);
    GiftOrder order;
    if (hasOrder) {
        const TextReadResult orderRead = readCp932Lines(orderPath);
        // A failed read names the error; a file that reads but does not parse as a whole order
        // names the path.
        if (!orderRead.ok || !readGiftOrder(orderRead.lines, order)) {
            warn(QStringLiteral("ギフト注文のデータを読み込めません\n") +
                 (orderRead.ok ? orderPath : orderRead.error));
            return;
        }
    }

    // The hook may refuse a new slip after both files were read but before the slip changes; then
    // nothing is consumed and the order file stays.
    if (m_hooks.mayStartNewSlip && !m_hooks.mayStartNewSlip())
        return;
    // The slip starts in inner tax; outer tax is set only when a complete order asks for it.
    m_slip.setTaxMode(SlipDocument::InnerTax);
    const GiftSlip gift = readGiftSlip(slipRead.lines);
    // kingakuKeyReleased is called once per row, after all four values of that row are set.
    const auto fillLine = [this](int i, const GiftLine& line, bool withRemark) {
        m_slip.setText(F::TextHinmei, i, line.hinmei);
        m_slip.setText(F::TextSuu, i, line.suu);
        m_slip.setText(F::TextTanka, i, line.tanka);
        m_slip.setText(F::TextKingaku, i, line.kingaku);
        m_slip.kingakuKeyReleased(i);
        if (withRemark)
            m_slip.setText(F::TextBikou, i, line.bikou);
    };
    // Rows 0 and 1 keep the gift slip's remarks even when the order later overwrites their other
    // values without remarks.
    for (int i = 0; i < 2; ++i)
        fillLine(i, gift.lines[i], true);
    m_slip.setText(F::TextDay, gift.date);
    for (int k = 0; k < 5; ++k)
        m_slip.setText(F::Text1, k, gift.customer[k]);
    if (!hasOrder)
        return;

    for (int i = 0; i < 6; ++i)
        fillLine(i, order.items[i], false);
    if (order.outerTax)
        m_slip.setTaxMode(SlipDocument::OuterTax);
    // Line 7: the shipping fee, without its tax when the tax is added on top.
    QString fee = order.shippingFee;
    if (order.outerTax) {
        const std::optional<qint64> date = SlipDocument::slipDateNumber(m_slip.text(F::TextDay));
        // A date that cannot be read as a number falls to the fixed rate, as does one not above
        // 20191000; otherwise the slip's own first rate is used.
        const QString rate = date && *date > 20191000 ? m_slip.slipZei(0) : QStringLiteral("8");
        fee = plainNumberText(netShippingFee(order.shippingFee, rate));
    }
    // Row 6 holds the shipping fee as quantity 1 with the same unit price and amount, and no
    // remark.
    fillLine(6, GiftLine{QStringLiteral("送料"), QStringLiteral("1"), fee, fee, QString()}, false);
    // Set only when an order was read whole; takeGiftTotalMismatch consumes it once.
    m_expectedGiftTotal = order.expectedTotal;
    // Consumed once, and only now that it was read whole.
    QFile::remove(orderPath);
}

// ---- Continuous print --------------------------------------------------------------------------

std::optional<QStringList> ExchangeController::groupPrintOrder()
{
    // Mode 1 prints in name order; other modes follow the order file. Only as many positions as
    // there are entries are walked, so extra order names are never looked at.
    const QStringList& walk = m_group.mode == 1 ? m_group.entries : m_group.order;
    QStringList order;
    for (int i = 0; i < m_group.entries.size(); ++i) {
        const QString name = walk.value(i);
        if (name.startsWith(kGroupEntryMark))
            order << name;
    }
    // Every entry of the group exactly once: an order list that misses one, repeats one or
    // names one the group does not hold would skip an addressee or print one twice.
    const QSet<QString> inGroup(m_group.entries.cbegin(), m_group.entries.cend());
    const QSet<QString> inOrder(order.cbegin(), order.cend());
    // Example: entries {a,b,c} with order {a,a,c} gives 2 distinct names for 3 walked, and is
    // refused; order {a,b} walks an empty third name, collects {a,b} and is refused as a different
    // set.
    if (inOrder.size() != order.size() || inOrder != inGroup) {
        warn(QStringLiteral("モルカの並び順がグループの登録と合いません\nモルカでグループの並び順を確かめてください"));
        return std::nullopt;
    }
    return order;
}

void ExchangeController::printGroupSlips()
{
    if (m_group.entries.isEmpty()) {
        if (m_prompter)
            m_prompter->inform(QStringLiteral("このグループには登録がありません"));
        return;
    }
    const std::optional<QStringList> order = groupPrintOrder();
    // Both the print job and the slip painter hooks are needed; without either nothing is printed
    // or said.
    if (!order || !m_hooks.runPrintJob || !m_hooks.printSlip)
        return;
    // With the check before printing on, the slip is checked as every addressee shares it:
    // the customer's name comes with each entry.
    if (m_compliance && m_compliance->checkBeforePrint()) {
        QList<ComplianceGap> gaps = slipComplianceGaps(m_slip);
        gaps.removeIf([](const ComplianceGap& g) { return g.field == compliance::kCustomerField; });
        if (!confirmPrintDespiteGaps(gaps, m_prompter))
            return;
    }

    // Example: slip number "0" or empty is set to 1 by startNumber, and nextNumber advances it
    // after each slip, so three addressees get 1, 2 and 3.
    const auto slipNumber = [this] { return exactValue(m_slip.text(F::TextUserNo)); };
    const auto nextNumber = [this, &slipNumber] {
        m_slip.setText(F::TextUserNo, formatSlipNumber(slipNumber() + ExactNumber(1)));
    };
    const auto startNumber = [this, &slipNumber] {
        if (slipNumber() < ExactNumber(1))
            m_slip.setText(F::TextUserNo, formatSlipNumber(1));
    };

    // The preview shows every addressee as it will be printed and leaves the slip as it was.
    const SlipRenderer preview = [&](PrintSurface& surface) {
        // Preview reads entries without reporting dropped characters and stops at the first
        // unreadable one; the keeper then restores the addressee and the slip number.
        const AddresseeKeeper keeper(m_slip);
        startNumber();
        bool first = true;
        for (const QString& name : *order) {
            const std::optional<QStringList> lines = readEntryFile(name);
            if (!lines)
                break;
            applyAddressRecord(addressRecordFrom(*lines, 1, fieldChoice()));
            if (!first)
                surface.newPage();
            first = false;
            m_hooks.printSlip(surface);
            nextNumber();
        }
    };

    // The entries printed and their slip numbers, for the PDF archive.
    QList<std::pair<QString, QString>> printedSlips;
    // Printing has no keeper: the slip ends at the last saved addressee, with its number advanced
    // past the last printed slip.
    const SlipRenderer print = [&](PrintSurface& surface) {
        startNumber();
        int printed = 0;
        for (const QString& name : *order) {
            if (!loadAddressEntry(name))
                break;
            const QString addressee = m_slip.text(F::Text1, 3);
            // Every printed slip is also a slip file: a save that did not happen (refused, failed,
            // いいえ to the overwrite question, the shared data root busy) ends the run here, and
            // the slips printed so far stay printed.
            const SaveSlipResult::Status status = m_files ? m_files->SaveSlip(false).status : SaveSlipResult::Failed;
            if (status != SaveSlipResult::Saved) {
                const QString notSaved = status == SaveSlipResult::Declined ? QStringLiteral(" 様の伝票は保存しませんでした")
                                                                            : QStringLiteral(" 様の伝票を保存できませんでした");
                warn(addressee + notSaved + QStringLiteral("\n連続印刷をここで止めます（印刷済み ") +
                     QString::number(printed) + QStringLiteral(" 件）"));
                break;
            }
            if (printed > 0)
                surface.newPage();
            m_hooks.printSlip(surface);
            // Name and number are recorded before nextNumber, so each pair is the number on that
            // printed slip.
            printedSlips.append({name, m_slip.text(F::TextUserNo)});
            ++printed;
            nextNumber();
        }
    };
    // Archiving follows only when the print job reports success, and uses just the slips this
    // print renderer got through.
    if (m_hooks.runPrintJob(print, preview, QStringLiteral("連続印刷")))
        archiveGroupSlips(printedSlips);
}

void ExchangeController::archiveGroupSlips(const QList<std::pair<QString, QString>>& printed)
{
    const QString folder = m_compliance ? m_compliance->archiveFolder() : QString();
    if (folder.isEmpty() || printed.isEmpty())
        return;
    // Each slip of the group is archived as the slip it is, one PDF per addressee; the slip
    // is left as the run left it.
    QList<RenderedPdf> pdfs;
    {
        // Each entry is reloaded and given its recorded number, so each PDF matches its printed
        // slip; entries that no longer read are skipped, and the keeper restores the state the
        // print run left.
        const AddresseeKeeper keeper(m_slip);
        for (const auto& [name, number] : printed) {
            if (!loadAddressEntry(name))
                continue;
            m_slip.setText(F::TextUserNo, number);
            pdfs << renderArchivePdf(slipArchiveFacts(m_slip), m_hooks.printSlip);
        }
    }
    // Each failed PDF write gets its own warning; without a prompter failures go unreported.
    for (const ArchiveResult& r : writeArchivePdfs(folder, pdfs))
        if (!r.ok() && m_prompter)
            m_prompter->warn(archiveFailedText(r.error), archiveFailedTitle());
}

} // namespace ksrapo
