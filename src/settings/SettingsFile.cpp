#include "settings/SettingsFile.h"

#include "common/DataLines.h"
#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "products/core/ProductRegister.h"
#include "settings/ProgramSettings.h"
#include "slip/SlipDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ksrapo {

namespace {

constexpr int kLegacyPairs = 40;
constexpr int kCopies = 3;
constexpr int kRoundingModes = 3;
constexpr ColorValue kLargestColour = 0xFFFFFF;

// rapo7.ini line by line, in file order: the one table of the file, each line with its name
// (for messages; "%1" takes the index of Text1) and the group that keeps it. The lines of the
// feature groups are read and written by the groups themselves (readSettingsFileLine,
// settingsFileLine); the slip's by this file.
struct SettingsLineEntry {
    int first;
    int last;
    const char16_t* name;
    SettingsLineOwner owner;
};
using O = SettingsLineOwner;
constexpr SettingsLineEntry kSettingsLines[] = {
    {1, 5, u"納品先 Text1(%1)", O::Slip},  // written, never read back
    {6, 10, u"納品元 Text1(%1)", O::Slip},
    {11, 11, u"伝票名 ComboDenpyou", O::Slip},
    {12, 12, u"納品元 Text1(10)", O::Slip},
    {13, 13, u"印刷位置調節 上(-)下(+) TextIchi(0)", O::Slip},
    {14, 14, u"印刷位置調節 左(-)右(+) TextIchi(1)", O::Slip},
    {15, 94, u"旧商品データ", O::Slip},  // always the filler; older files' products go into the register
    {95, 95, u"空行", O::Nobody},
    {96, 96, u"保持行", O::Slip},
    {97, 97, u"空行", O::Nobody},
    {98, 98, u"CheckOld", O::Slip},
    {99, 99, u"空行", O::Nobody},
    {100, 100, u"外税/内税 OptionZ", O::Slip},
    {101, 101, u"控１を印刷する CheckHikae(0)", O::Slip},
    {102, 102, u"メッセージ TextMss", O::Slip},
    {103, 103, u"商品Noを商品名欄に転記しない Check1", O::Products},
    {104, 104, u"合計請求書のメッセージ", O::Invoice},
    {105, 105, u"合計請求書の伝票名", O::Invoice},
    {106, 106, u"控１の伝票名 TextHikae(0)", O::Slip},
    {107, 107, u"CheckDnoL", O::Invoice},
    {108, 108, u"モルカなどへのデータ送信で伝票データも送る CheckSendData", O::Exchange},
    {109, 109, u"端数処理 ComboZHashiSuu", O::Slip},
    {110, 110, u"空行", O::Nobody},
    {111, 111, u"行番号を印刷する CheckGNo", O::Slip},
    {112, 112, u"ウィンドウの状態", O::Slip},
    {113, 113, u"罫線の色", O::Slip},
    {114, 114, u"控２を印刷する CheckHikae(1)", O::Slip},
    {115, 115, u"控２の伝票名 TextHikae(1)", O::Slip},
    {116, 116, u"伝票の大きさ OptionEx", O::Slip},
    {117, 117, u"ECOプリントの色", O::Slip},
    {118, 118, u"領収証の但し書き ComboTadashi", O::Receipt},
    {119, 119, u"伝票名登録 TextDenName", O::Slip},
    {120, 120, u"空行", O::Nobody},
    {121, 121, u"控３を印刷する CheckHikae(2)", O::Slip},
    {122, 122, u"控３の伝票名 TextHikae(2)", O::Slip},
    {123, 123, u"免税事業者 経過措置 CheckMenzeiKeika", O::Slip},
    {124, 124, u"明細を簡略化(伝票番号＋合計金額) CheckSlip", O::Invoice},
    {125, 125, u"消費税欄を印刷しない CheckNotZei", O::Slip},
    {126, 126, u"軽減税率を扱わない CheckNotRTax", O::Slip},
    {127, 127, u"消費税率 TextdZei(0)", O::Slip},
    {128, 128, u"軽減税率 TextdZei(1)", O::Slip},
    {129, 129, u"モルカから納品先情報最下行 ComboAdd4", O::Exchange},
    {130, kSettingsLineCount, u"空行", O::Nobody},
};

const SettingsLineEntry* settingsLineEntry(int line)
{
    for (const SettingsLineEntry& entry : kSettingsLines)
        if (line >= entry.first && line <= entry.last)
            return &entry;
    return nullptr;
}

// The feature group that keeps line n, or none for the slip's lines and the empty ones.
SettingsGroup* ownerGroup(ProgramSettings& settings, int line)
{
    switch (settingsLineOwner(line)) {
    case O::Products: return &settings.products();
    case O::Invoice: return &settings.invoice();
    case O::Receipt: return &settings.receipt();
    case O::Exchange: return &settings.exchange();
    default: return nullptr;
    }
}

// The lines of the file in order; a missing line is an error of the reader.
class LineCursor {
public:
    explicit LineCursor(const QStringList& lines) : m_lines(lines) {}
    bool next(QString& line)
    {
        if (m_pos >= m_lines.size())
            return false;
        line = m_lines.at(m_pos++);
        return true;
    }
    bool skip(int count = 1)
    {
        QString ignored;
        for (int i = 0; i < count; ++i)
            if (!next(ignored))
                return false;
        return true;
    }
    bool atEnd() const { return m_pos >= m_lines.size(); }

private:
    const QStringList& m_lines;
    qsizetype m_pos = 0;
};

// Flags and indexes: the numeric value of the line as a whole number, halves to even.
qint64 wholeValue(const QString& line)
{
    return exactValue(line).roundedHalfEven();
}

// The same for the lines read as an absolute value. The value is made positive before it is
// rounded, so that no value (the smallest whole number, an overflowed one) has no absolute.
qint64 absoluteWholeValue(const QString& line)
{
    ExactNumber v = exactValue(line);
    if (v.isNegative())
        v = -v;
    return v.roundedHalfEven();
}

// A check box takes 0 (unchecked), 1 (checked) or 2 (greyed) and refuses anything else.
bool readFlag(const QString& line, int* value)
{
    const qint64 v = wholeValue(line);
    if (v < 0 || v > 2)
        return false;
    *value = int(v);
    return true;
}

bool readColour(const QString& line, ColorValue* colour)
{
    const qint64 v = wholeValue(line);
    if (v < 0 || v > kLargestColour)
        return false;
    *colour = ColorValue(v);
    return true;
}

QString flagLine(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString settingsResetMessage(int stage)
{
    return QStringLiteral("設定ファイル読込みで、一部の旧バージョンの設定項目がリセットされます -") + QString::number(stage);
}

// ---- Legacy products ---------------------------------------------------------------------------

LegacyProductResult writeLegacyProduct(const QString& registerFolder, int number, const QString& nameLine,
                                       const QString& priceLine, QString* fileName)
{
    QString name = nameLine;
    name.remove(kCommaEscape.toString());
    const QString number3 = productNumberText(number);
    const QString file = number3 + makeNameFileSafe(name);
    if (fileName)
        *fileName = file;
    // The name must be a product file name the register can hold.
    if (!productFileNameProblem(file).isEmpty())
        return LegacyProductResult::Skipped;
    const QDir folder(registerFolder);
    if (registerFolder.isEmpty() || !folder.exists())
        return LegacyProductResult::Failed;
    const QString path = folder.filePath(file);
    if (QFileInfo(path).absoluteDir() != QDir(folder.absolutePath()))
        return LegacyProductResult::Skipped;
    if (!writeCp932Lines(path, {priceLine, QString(), QString(), QString(), QString()}).ok)
        return LegacyProductResult::Failed;
    // The empty product of this number gives way once the new file is complete.
    if (file != number3) {
        const QString empty = folder.filePath(number3);
        if (QFileInfo(empty).isFile() && !QFile::remove(empty))
            return LegacyProductResult::Failed;
    }
    return LegacyProductResult::Written;
}

// ---- Reading -----------------------------------------------------------------------------------

SettingsReadResult ReadSettings(const QString& path, const SettingsBinding& binding)
{
    return ReadSettingsFrom(readCp932Lines(path), binding);
}

namespace {

// The reading of the settings file, one method per stage of the file. Each method reads its
// lines into the slip and the panel and returns false at the first line that is missing or
// that its control refuses; what was read before stays.
class SettingsReader {
public:
    SettingsReader(const QStringList& lines, SlipDocument& slip, ProgramSettings& settings,
                   const SettingsBinding& binding)
        : m_in(lines), m_slip(slip), m_settings(settings), m_panel(settings.slip()), m_ctx(binding.context), m_binding(binding)
    {
    }

    // Lines 1 to 10: the customer block (not restored) and the supplier block.
    bool supplierBlock()
    {
        if (!m_in.skip(5))
            return false;
        for (int k = 5; k <= 9; ++k) {
            if (!m_in.next(m_line))
                return false;
            m_slip.setText(SlipField::Text1, k, readValueLine(m_line));
        }
        return true;
    }

    // The slip title (older files hold the list position), Text1(10) and the print offsets.
    bool titleAndOffsets()
    {
        if (!m_in.next(m_line))
            return false;
        if (m_line == u" 0" || m_line == u" 1" || m_line == u"0" || m_line == u"1") {
            const QStringList titles = m_ctx ? m_ctx->slipTitles : fixedSlipTitles();
            m_slip.setText(SlipField::ComboDenpyou, titles.value(int(wholeValue(m_line))));
        } else {
            m_slip.setText(SlipField::ComboDenpyou, readValueLine(m_line));
        }
        if (!m_in.next(m_line))
            return false;
        m_slip.setText(SlipField::Text1, 10, readValueLine(m_line));
        for (int i = 0; i < 2; ++i) {
            if (!m_in.next(m_line))
                return false;
            m_panel.setTextIchi(i, readValueLine(m_line));
        }
        return true;
    }

    // The legacy product block: each pair still named becomes a product file.
    bool legacyProducts(QStringList& written)
    {
        const QString registerFolder = m_ctx ? productRegisterFolder(m_ctx->dataRoot) : QString();
        for (int k = 0; k < kLegacyPairs; ++k) {
            QString name, price;
            if (!m_in.next(name) || !m_in.next(price))
                return false;
            if (name == kLegacyProductFiller)
                continue;
            QString fileName;
            switch (writeLegacyProduct(registerFolder, k, name, price, &fileName)) {
            case LegacyProductResult::Written:
                written.append(fileName);
                break;
            case LegacyProductResult::Skipped:
                break;
            case LegacyProductResult::Failed:
                return false;
            }
        }
        return true;
    }

    // Lines 95 to 103: the kept line, CheckOld, the tax mode, the first copy, the message,
    // the register's always-check flag.
    bool slipOptions()
    {
        if (!m_in.skip() || !m_in.next(m_line))
            return false;
        m_panel.setKeptLine96(m_line);
        if (!m_in.skip() || !flag())
            return false;
        m_panel.setCheckOld(m_flag);
        if (!m_in.skip() || !m_in.next(m_line))
            return false;
        const qint64 mode = wholeValue(m_line);
        if (mode != int(SlipDocument::OuterTax) && mode != int(SlipDocument::InnerTax))
            return false;
        m_slip.setText(SlipField::OptionZ, int(mode), QStringLiteral("1"));
        if (!flag())
            return false;
        m_panel.clickCopy(0, m_flag == 1);
        if (!m_in.next(m_line))
            return false;
        m_slip.setText(SlipField::TextMss, readMultilineValueLine(m_line));
        return owned(103);
    }

    // The invoice window's message and title, the first copy title, CheckDnoL.
    bool invoiceTexts()
    {
        if (!owned(104) || !owned(105))
            return false;
        if (!m_in.next(m_line))
            return false;
        m_panel.setTextHikae(0, readValueLine(m_line));
        return owned(107);
    }

    // CheckSendData, the rounding mode (its absolute value), line 110.
    bool sendDataAndRounding()
    {
        if (!owned(108))
            return false;
        if (!m_in.next(m_line))
            return false;
        const qint64 mode = absoluteWholeValue(m_line);
        if (mode >= kRoundingModes)
            return false;
        m_slip.setRoundingMode(tax::Rounding(mode));
        return m_in.skip();
    }

    // Row numbers, window state, ruled-line colour, the second copy.
    bool windowAndSecondCopy()
    {
        if (!flag())
            return false;
        m_panel.setCheckGNoValue(m_flag);
        if (!m_in.next(m_line))
            return false;
        const qint64 state = wholeValue(m_line);
        if (state < 0 || state > 2)
            return false;
        m_panel.setWindowState(state == 1 ? 0 : int(state));  // never opens minimised
        if (!m_in.next(m_line))
            return false;
        if (!m_line.isEmpty()) {
            ColorValue colour = 0;
            if (!readColour(m_line, &colour))
                return false;
            m_panel.setRuledLineColour(colour);
        }
        applyRuledLineColour();
        if (!flag())
            return false;
        m_panel.clickCopy(1, m_flag == 1);
        if (!m_in.next(m_line))
            return false;
        m_panel.setTextHikae(1, readValueLine(m_line));
        return true;
    }

    bool atEnd() const { return m_in.atEnd(); }

    // Lines 116 to 129 of the current form: layout, ECO colour, receipt note, slip titles,
    // the third copy, the tax options, the rates and the address book's choice.
    bool currentFormLines()
    {
        if (!m_in.next(m_line))
            return false;
        const qint64 layout = absoluteWholeValue(m_line);
        if (layout > SlipDocument::ThirdSheet7)
            return false;
        m_slip.setLayout(int(layout));
        if (!m_in.next(m_line))
            return false;
        ColorValue eco = 0;
        if (!readColour(m_line, &eco))
            return false;
        m_panel.setEcoLineColour(eco);
        if (m_ctx)
            m_ctx->ecoLineColour = eco;
        if (!owned(118))
            return false;
        if (!m_in.next(m_line))
            return false;
        if (!m_line.isEmpty()) {
            m_panel.setTextDenName(readTitleListLine(m_line, u"\n"));
            if (m_ctx)
                RebuildSlipTitleList(*m_ctx, m_panel);
        } else {
            m_panel.setTextDenName(QString());
        }
        if (!m_in.skip() || !flag())
            return false;
        m_panel.clickCopy(2, m_flag == 1);
        if (!m_in.next(m_line))
            return false;
        m_panel.setTextHikae(2, readValueLine(m_line));
        return taxOptions() && rates() && addressBookChoice();
    }

    void applyRuledLineColour()
    {
        if (m_binding.applyRuledLineColour)
            m_binding.applyRuledLineColour();
    }

private:
    bool flag() { return m_in.next(m_line) && readFlag(m_line, &m_flag); }
    // The next line, read by the feature group that keeps it.
    bool owned(int line)
    {
        SettingsGroup* group = ownerGroup(m_settings, line);
        return group && m_in.next(m_line) && group->readSettingsFileLine(line, m_line);
    }

    bool taxOptions()
    {
        if (!flag())
            return false;
        m_slip.setOptionBoxValue(SlipField::CheckMenzeiKeika, m_flag);
        if (!owned(124))
            return false;
        if (!flag())
            return false;
        m_slip.setOptionBoxValue(SlipField::CheckNotZei, m_flag);
        if (!flag())
            return false;
        m_slip.setOptionBoxValue(SlipField::CheckNotRTax, m_flag);
        m_slip.ApplyNoReducedRate();
        return true;
    }

    bool rates()
    {
        for (int k = 0; k < 2; ++k) {
            if (!m_in.next(m_line))
                return false;
            // A line of blanks alone (a stray CR, a full-width blank) names no rate: the
            // default rate stays, instead of a rate that reads as none.
            if (m_line.trimmed().isEmpty())
                continue;
            m_slip.setText(SlipField::TextdZei, k, m_line);
            m_slip.setText(SlipField::SlipZei, k, m_line);
            if (m_ctx) {
                m_ctx->textdZei[k] = m_line;
                m_ctx->slipZei[k] = m_line;
            }
        }
        return true;
    }

    bool addressBookChoice()
    {
        if (!owned(129))
            return false;
        m_slip.ApplySlipDate();
        return true;
    }

    LineCursor m_in;
    SlipDocument& m_slip;
    ProgramSettings& m_settings;
    SlipSettings& m_panel;
    StartupContext* m_ctx;
    const SettingsBinding& m_binding;
    QString m_line;
    int m_flag = 0;
};

} // namespace

SettingsReadResult ReadSettingsFrom(const TextReadResult& file, const SettingsBinding& binding)
{
    SettingsReadResult result;
    SlipDocument* slipPtr = binding.slip ? binding.slip : (binding.context ? binding.context->slip : nullptr);
    if (!slipPtr || !binding.panel)
        return result;

    auto fail = [&]() {
        if (binding.prompter)
            binding.prompter->warn(settingsResetMessage(result.stage));
        return result;
    };
    if (!file.ok)
        return fail();
    result.stage = 1;

    SettingsReader reader(file.lines, *slipPtr, *binding.panel, binding);
    // Each stage that completes raises the stage number the reset message names.
    const std::function<bool()> stages[] = {
        [&] { return reader.supplierBlock(); },
        [&] { return reader.titleAndOffsets(); },
        [&] { return reader.legacyProducts(result.legacyProducts); },
        [&] { return reader.slipOptions(); },
        [&] { return reader.invoiceTexts(); },
        [&] { return reader.sendDataAndRounding(); },
        [&] { return reader.windowAndSecondCopy(); },
    };
    for (const auto& stage : stages) {
        if (!stage())
            return fail();
        ++result.stage;
    }

    if (reader.atEnd()) {
        // The older form of the file ends after the second copy.
        result.olderForm = true;
        slipPtr->setLayout(SlipDocument::HalfSheet7);
    } else if (!reader.currentFormLines()) {
        return fail();
    }
    result.stage = 9;
    reader.applyRuledLineColour();

    // The seal picture of the supplier.
    if (binding.loadSealPicture && !binding.loadSealPicture())
        return fail();
    result.complete = true;
    return result;
}

// ---- Writing -----------------------------------------------------------------------------------

QStringList settingsFileLines(const SettingsBinding& binding)
{
    const SlipDocument* slipPtr = binding.slip ? binding.slip : (binding.context ? binding.context->slip : nullptr);
    if (!slipPtr || !binding.panel)
        return {};
    const SlipDocument& slip = *slipPtr;
    const ProgramSettings& settings = *binding.panel;
    const SlipSettings& panel = settings.slip();
    ProgramSettings& groups = *binding.panel;
    const auto owned = [&groups](int line) { return ownerGroup(groups, line)->settingsFileLine(line); };
    const int windowState = binding.windowState ? binding.windowState() : panel.windowState();

    QStringList lines;
    lines.reserve(kSettingsLineCount);
    for (int k = 0; k <= 9; ++k)                                                  // 1–10
        lines << valueLine(slip.text(SlipField::Text1, k));
    lines << valueLine(slip.text(SlipField::ComboDenpyou));                       // 11
    lines << valueLine(slip.text(SlipField::Text1, 10));                          // 12
    lines << valueLine(panel.textIchi(0)) << valueLine(panel.textIchi(1));        // 13, 14
    for (int i = 0; i < 2 * kLegacyPairs; ++i)                                    // 15–94
        lines << kLegacyProductFiller;
    lines << QString() << rawLine(panel.keptLine96()) << QString();               // 95–97
    lines << QString::number(panel.checkOld()) << QString();                      // 98, 99
    lines << QString::number(int(slip.taxMode()));                                   // 100
    lines << flagLine(panel.copy(0));                                             // 101
    lines << valueLine(slip.text(SlipField::TextMss));                            // 102
    lines << owned(103) << owned(104) << owned(105);                              // 103–105
    lines << valueLine(panel.textHikae(0));                                       // 106
    lines << owned(107) << owned(108);                                            // 107, 108
    lines << QString::number(int(slip.roundingMode())) << QString();              // 109, 110
    lines << QString::number(panel.checkGNoValue());                              // 111
    lines << QString::number(windowState);                                        // 112
    lines << QString::number(panel.ruledLineColour());                            // 113
    lines << flagLine(panel.copy(1)) << valueLine(panel.textHikae(1));            // 114, 115
    lines << numberLine(-qint64(slip.layout()));                                  // 116
    lines << QString::number(panel.ecoLineColour());                              // 117
    lines << owned(118);                                                          // 118
    lines << titleListLine(panel.textDenName()) << QString();                     // 119, 120
    lines << flagLine(panel.copy(2)) << valueLine(panel.textHikae(2));            // 121, 122
    lines << QString::number(slip.optionBoxValue(SlipField::CheckMenzeiKeika))    // 123
          << owned(124);                                                          // 124
    lines << QString::number(slip.optionBoxValue(SlipField::CheckNotZei))         // 125
          << QString::number(slip.optionBoxValue(SlipField::CheckNotRTax));       // 126
    lines << rawLine(slip.textdZei(0)) << rawLine(slip.textdZei(1));              // 127, 128
    lines << owned(129);                                                          // 129
    while (lines.size() < kSettingsLineCount)                                     // 130–137
        lines << QString();
    return lines;
}

QString settingsLineName(int line)
{
    const SettingsLineEntry* entry = settingsLineEntry(line);
    if (!entry)
        return QStringLiteral("空行");
    const QString name = QString::fromUtf16(entry->name);
    return name.contains(QLatin1String("%1")) ? name.arg(line - 1) : name;
}

SettingsLineOwner settingsLineOwner(int line)
{
    const SettingsLineEntry* entry = settingsLineEntry(line);
    return entry ? entry->owner : SettingsLineOwner::Nobody;
}

QString settingsWriteFailedMessage(const QString& path, const QString& setting, const QString& character,
                                   const QString& ioError)
{
    QString text = QStringLiteral("設定ファイルを保存できませんでした\n") + QDir::toNativeSeparators(path);
    if (!character.isEmpty())
        text += QStringLiteral("\n「") + setting + QStringLiteral("」に保存できない文字「") + character
            + QStringLiteral("」があります");
    else if (!ioError.isEmpty())
        text += QLatin1Char('\n') + ioError;
    return text;
}

bool WriteSettings(const QString& path, const SettingsBinding& binding)
{
    const SlipDocument* slip = binding.slip ? binding.slip : (binding.context ? binding.context->slip : nullptr);
    if (!slip || !binding.panel)
        return false;

    QStringList names;
    for (int n = 1; n <= kSettingsLineCount; ++n)
        names << settingsLineName(n);
    const TextWriteResult written = writeCp932Lines(path, settingsFileLines(binding), names);
    if (!written.ok && binding.prompter)
        binding.prompter->warn(settingsWriteFailedMessage(path, written.field, written.character, written.error));

    // The seal picture is a file of its own; it is saved whether or not the settings were.
    if (binding.saveSealPicture)
        binding.saveSealPicture();
    return written.ok;
}

// ---- Window state --------------------------------------------------------------------------------

int windowStateSetting(Qt::WindowStates states)
{
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return 2;
    return 0;
}

Qt::WindowState windowStateToRestore(int setting)
{
    return setting == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
}

// ---- Start-up and shutdown -------------------------------------------------------------------

void plugSettingsSteps(StartupStepList& steps, const SettingsBinding& binding, ScreenFonts* fonts)
{
    steps.add(StartupStep::ReadSettings, [binding](StartupContext& ctx) {
        SettingsBinding b = binding;
        b.context = &ctx;
        ReadSettings(ctx.settingsPath, b);
    });
    steps.add(StartupStep::ApplyLabelFile, [binding](StartupContext& ctx) {
        SlipDocument* slip = binding.slip ? binding.slip : ctx.slip;
        if (slip && binding.panel)
            ApplyLabelFile(ctx.labelFilePath(), *slip, *binding.panel);
    });
    if (fonts)
        steps.add(StartupStep::ApplyFontMarker, [fonts](StartupContext&) { ApplyFontMarker(*fonts); });
}

void plugSettingsShutdown(ShutdownStepList& steps, const SettingsBinding& binding)
{
    steps.add(ShutdownStep::WriteSettingsFile, [binding](StartupContext& ctx) {
        SettingsBinding b = binding;
        b.context = &ctx;
        WriteSettings(ctx.settingsPath, b);
    });
}

} // namespace ksrapo
