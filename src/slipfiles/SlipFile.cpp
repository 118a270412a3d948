#include "slipfiles/SlipFile.h"

#include "common/DataLines.h"
#include "common/Formats.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>

namespace ksrapo {

namespace {

using F = SlipField;

constexpr int kLines = SlipDocument::kLines;
constexpr int kOldestFirstLines = 7;

// The five text fields of a line block, in file order. The amount follows quantity and unit
// price, whose change writes quantity × unit price into it, so the stored amount wins.
constexpr F kBlockFields[] = {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou};

// The order of the nine totals in the file: per row tax, before tax, with tax.
constexpr F kTotalsOrder[] = {F::LabelZeikin, F::LabelShoukei, F::LabelGoukei};

const QString kHonorificDefault = QStringLiteral("様");

// ---- Reading -------------------------------------------------------------------------------------

// Stops the reading with an error number; caught at the top of readSlipFile.
struct ReadStop {
    int error;
};

// The lines of a slip file, read from the file at once and decoded in one go (a converter
// for every line would cost more than the reading), handed out one by one as the forms read
// them. LF or CR LF ends a line; a lone CR stays in the line, as every reader of the
// program's files takes it.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes)
    {
        // The lines of bytes are only measured, not copied: a line longer than any the program
        // writes stops the reading when it is reached.
        qsizetype line = 0;
        for (qsizetype start = 0; start < bytes.size(); ++line) {
            qsizetype end = bytes.indexOf('\n', start);
            if (end < 0)
                end = bytes.size();
            qsizetype length = end - start;
            if (length > 0 && bytes.at(end - 1) == '\r')
                --length;
            if (length > kMaxTextLineBytes && m_firstTooLong < 0)
                m_firstTooLong = line;
            start = end + 1;
        }
        m_rawLines = line;
        // Code page 932 never uses the byte of a line feed inside a character, so the decoded
        // text splits into the same lines.
        m_lines = splitTextLines(decodeCp932(bytes));
    }

    QString next()
    {
        if (m_at >= m_rawLines || m_at >= m_lines.size())
            throw ReadStop{SlipReadPastEndOfFile};
        // A line longer than any the program writes is no line of a slip file.
        if (m_at == m_firstTooLong)
            throw ReadStop{SlipReadAccessError};
        return m_lines.at(m_at++);
    }

    void skip() { next(); }
    QString value() { return readValueLine(next()); }
    QString message() { return readMultilineValueLine(next()); }

private:
    qsizetype m_rawLines = 0;
    qsizetype m_firstTooLong = -1;
    QStringList m_lines;
    qsizetype m_at = 0;
};

// The option button chosen by a number line: its numeric reading (the absolute value for the
// layout), rounded to a whole number; a number without a button stops the reading.
int optionIndex(const QString& line, int buttons, bool absolute)
{
    ExactNumber v = exactValue(line);
    if (absolute && v.isNegative())
        v = -v;
    if (v.overflowed())
        throw ReadStop{SlipReadInvalidValue};
    const qint64 n = v.roundedHalfEven();
    if (n < 0 || n >= buttons)
        throw ReadStop{SlipReadInvalidValue};
    return int(n);
}

void setHonorific(SlipDocument& doc, const QString& value)
{
    doc.setText(F::ComboKeisyou, value.isEmpty() ? kHonorificDefault : value);
}

// The box shows the stored number with eight digits; the text as stored is kept for those
// that copy it (the detail rows of the consolidated invoice).
void setSlipNumber(SlipDocument& doc, const QString& value, QString& stored)
{
    stored = value;
    doc.setText(F::TextUserNo, formatSlipNumber(exactValue(value)));
}

void readBlockTexts(SlipDocument& doc, LineReader& in, int i)
{
    for (F f : kBlockFields)
        doc.setText(f, i, in.value());
}

// Empties line i the way a new slip does (the amount last, see kBlockFields).
void clearLine(SlipDocument& doc, int i)
{
    for (F f : kBlockFields)
        doc.setText(f, i, QString());
    doc.setText(F::CheckZei, i, QStringLiteral("0"));
}

void readTaggedForm(SlipDocument& doc, LineReader& in, bool current, SlipReadResult& result)
{
    int& stage = result.stage;
    if (current) {
        doc.setText(F::SlipZei, 0, in.value());
        doc.setText(F::SlipZei, 1, in.value());
    }
    for (int k = 0; k <= 9; ++k)
        doc.setText(F::Text1, k, in.value());
    stage = 12;

    for (int i = 0; i < kLines; ++i) {
        readBlockTexts(doc, in, i);
        doc.setText(F::CheckZei, i, in.value());
        in.skip();
        in.skip();
        in.skip();
    }
    stage = 13;

    doc.setTaxMode(SlipDocument::TaxMode(optionIndex(in.next(), 2, false)));
    stage = 14;

    doc.setText(F::TextDay, in.value());
    in.skip();
    doc.setText(F::ComboDenpyou, in.value());
    setSlipNumber(doc, in.value(), result.storedSlipNumber);
    for (int r = 0; r < SlipDocument::kRows; ++r)
        for (F f : kTotalsOrder)
            doc.setText(f, r, in.value());
    doc.setText(F::TextMss, in.message());
    setHonorific(doc, in.value());
    const QString layoutLine = in.next();
    doc.setText(F::Text1, 10, in.value());
    stage = 15;

    if (!current) {
        doc.setText(F::SlipZei, 0, QStringLiteral("10"));
        doc.setText(F::SlipZei, 1, QStringLiteral("8"));
    }
    doc.ApplySlipDate();
    doc.setLayout(optionIndex(layoutLine, 3, true));
    stage = 16;
}

// The oldest form holds no reduced-rate marks, no standard-rate row, no Text1(10) and, without
// "--ex--", no lines 8 to 28. The marks, the standard-rate row and those lines are given the
// values of a new slip as the reading passes them, so that nothing of the slip shown before
// stays hidden in the opened one (and would be saved and totalled with it). Text1(10) belongs
// to the user's supplier block and is kept, as a new slip keeps it.
void readOldestForm(SlipDocument& doc, LineReader& in, const QString& firstLine, SlipReadResult& result)
{
    int& stage = result.stage;
    doc.setText(F::Text1, 0, readValueLine(firstLine));
    for (int k = 1; k <= 9; ++k)
        doc.setText(F::Text1, k, in.value());
    stage = 2;

    for (int i = 0; i < kOldestFirstLines; ++i) {
        readBlockTexts(doc, in, i);
        doc.setText(F::CheckZei, i, QStringLiteral("0"));
    }
    stage = 3;

    doc.setTaxMode(SlipDocument::TaxMode(optionIndex(in.next(), 2, false)));
    stage = 4;

    doc.setText(F::TextDay, in.value());
    in.skip();
    doc.setText(F::ComboDenpyou, in.value());
    setSlipNumber(doc, in.value(), result.storedSlipNumber);
    for (F f : kTotalsOrder) {
        const QString v = in.value();
        doc.setText(f, 0, QStringLiteral("0"));
        doc.setText(f, 1, v);
        doc.setText(f, 2, v);
    }
    doc.setText(F::TextMss, in.message());
    setHonorific(doc, in.value());
    const QString layoutLine = in.next();
    in.skip();
    stage = 5;

    const bool continued = in.next() == kOldestFormContinuation;
    doc.setLayout(continued ? int(SlipDocument::FullSheet28) : optionIndex(layoutLine, 3, true));
    stage = 6;

    for (int i = kOldestFirstLines; i < kLines; ++i) {
        if (continued) {
            readBlockTexts(doc, in, i);
            doc.setText(F::CheckZei, i, QStringLiteral("0"));
        } else {
            clearLine(doc, i);
        }
    }
}

} // namespace

// ---- Messages ------------------------------------------------------------------------------------

QString slipReadErrorText(int error, int stage)
{
    return QStringLiteral("ファイル読込エラー") + QString::number(error) + QLatin1Char('-') +
           (stage > 0 ? QString::number(stage) : QString());
}

QString SlipReadResult::message() const
{
    return ok() ? QString() : slipReadErrorText(error, stage);
}

// ---- Name ----------------------------------------------------------------------------------------

QString slipFileNameLeavingSlip(const SlipDocument& doc)
{
    QString customer = doc.text(F::Text1, 3);
    customer.replace(QChar(u'，'), QLatin1Char(','));
    return slipFileName(doc.text(F::TextDay), formatSlipNumber(exactValue(doc.text(F::TextUserNo))), customer);
}

QString SlipFileName(SlipDocument& doc)
{
    QString customer = doc.text(F::Text1, 3);
    if (customer.contains(QChar(u'，'))) {
        customer.replace(QChar(u'，'), QLatin1Char(','));
        doc.setText(F::Text1, 3, customer);
    }
    return slipFileNameLeavingSlip(doc);
}

// ---- Writing -------------------------------------------------------------------------------------

QString slipFieldDisplayName(SlipField f, int index)
{
    const QString line = QString::number(index + 1) + QStringLiteral("行目の");
    static const char16_t* const kRows[] = {u"標準税率欄の", u"軽減税率欄の", u"合計欄の"};
    const QString row = index >= 0 && index < 3 ? QString::fromUtf16(kRows[index]) : QString();
    switch (f) {
    case F::ComboDenpyou: return QStringLiteral("伝票名");
    case F::TextUserNo: return QStringLiteral("伝票No");
    case F::TextDay: return QStringLiteral("日付");
    case F::ComboKeisyou: return QStringLiteral("敬称");
    case F::TextMss: return QStringLiteral("メッセージ");
    case F::Text1: {
        static const char16_t* const kCustomer[] = {u"納品先 郵便番号", u"納品先 住所1行目", u"納品先 住所2行目",
                                                     u"納品先 名前", u"納品先 最下行"};
        if (index >= 0 && index <= 4)
            return QString::fromUtf16(kCustomer[index]);
        return QStringLiteral("納品元 ") + QString::number(index - 4) + QStringLiteral("行目");
    }
    case F::TextHinmei: return line + QStringLiteral("品名");
    case F::TextSuu: return line + QStringLiteral("数量");
    case F::TextTanka: return line + QStringLiteral("単価");
    case F::TextKingaku: return line + QStringLiteral("金額");
    case F::TextBikou: return line + QStringLiteral("備考");
    case F::CheckZei: return line + QStringLiteral("軽減税率");
    case F::LabelShoukei: return row + QStringLiteral("本体");
    case F::LabelZeikin: return row + QStringLiteral("消費税額");
    case F::LabelGoukei: return row + QStringLiteral("税込");
    case F::SlipZei: return index == 0 ? QStringLiteral("伝票の標準税率") : QStringLiteral("伝票の軽減税率");
    case F::OptionZ: return QStringLiteral("外税・内税");
    case F::OptionEx: return QStringLiteral("用紙");
    default: return SlipDocument::controlName(f, index);
    }
}

SlipFileText slipFileText(const SlipDocument& doc)
{
    SlipFileText t;
    t.lines.reserve(kSlipFileLines);
    t.fields.reserve(kSlipFileLines);
    auto add = [&t](const QString& line, const QString& field) {
        t.lines << line;
        t.fields << field;
    };
    auto value = [&](F f, int index) { add(valueLine(doc.text(f, index)), slipFieldDisplayName(f, index)); };

    add(kSlipFileTag, QString());
    value(F::SlipZei, 0);
    value(F::SlipZei, 1);
    for (int k = 0; k <= 9; ++k)
        value(F::Text1, k);
    for (int i = 0; i < kLines; ++i) {
        for (F f : kBlockFields)
            value(f, i);
        add(valueLine(doc.markInEffect(i) ? QStringLiteral("1") : QStringLiteral("0")),
            slipFieldDisplayName(F::CheckZei, i));
        for (int e = 0; e < 3; ++e)
            add(QString(), QString());
    }
    add(numberLine(qint64(doc.taxMode() == SlipDocument::InnerTax ? 1 : 0)), slipFieldDisplayName(F::OptionZ, 0));
    value(F::TextDay, 0);
    add(valueLine(QString()), QString());
    value(F::ComboDenpyou, 0);
    value(F::TextUserNo, 0);
    for (int r = 0; r < SlipDocument::kRows; ++r)
        for (F f : kTotalsOrder)
            value(f, r);
    value(F::TextMss, 0);
    value(F::ComboKeisyou, 0);
    add(numberLine(-qint64(doc.layout())), slipFieldDisplayName(F::OptionEx, 0));
    value(F::Text1, 10);
    Q_ASSERT(t.lines.size() == kSlipFileLines);
    return t;
}

// ---- Reading -------------------------------------------------------------------------------------

namespace {

// The file's bytes, or the error that stops the reading before the file is open.
QByteArray slipFileBytes(const QString& path)
{
    QByteArray bytes;
    if (const int error = readSlipFileBytes(path, bytes); error != SlipReadOk)
        throw ReadStop{error};
    return bytes;
}

// Reads the forms from the bytes of an open file (stage 1 on).
void readSlipForms(SlipDocument& doc, const QByteArray& bytes, SlipReadResult& result)
{
    result.stage = 1;
    if (bytes.size() > kMaxTextFileBytes)
        throw ReadStop{SlipReadAccessError};
    LineReader in(bytes);
    const QString first = in.next();
    if (first == kSlipFileTag) {
        result.form = SlipFileForm::Current;
        readTaggedForm(doc, in, true, result);
    } else if (first == kSlipFileTag2019) {
        result.form = SlipFileForm::Ver20191001;
        readTaggedForm(doc, in, false, result);
    } else {
        result.form = SlipFileForm::Oldest;
        readOldestForm(doc, in, first, result);
    }
}

// The steps of the open command around reading: LoadingSlip set while the fields are filled,
// then the no-tax columns and the seal.
SlipReadResult readSlip(SlipDocument& doc, const std::function<QByteArray()>& bytes,
                        const std::function<void()>& loadSeal)
{
    SlipReadResult result;
    doc.setLoadingSlip(true);
    try {
        readSlipForms(doc, bytes(), result);
        if (doc.notZei())
            doc.ApplyNoTaxColumns();
        if (loadSeal)
            loadSeal();
    } catch (const ReadStop& stop) {
        result.error = stop.error;
    }
    doc.setLoadingSlip(false);
    return result;
}

} // namespace

int readSlipFileBytes(const QString& path, QByteArray& bytes)
{
    bytes.clear();
    if (path.isEmpty())
        return SlipReadFileNotFound;
#if defined(Q_OS_UNIX)
    // One open and the questions put to the open file: on a shared folder every look at a
    // file by its name costs a round trip. O_NONBLOCK: a FIFO opens at once instead of waiting
    // for a writer (and is then refused); a regular file reads as it always does.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Whether the name is there at all decides the number, as it does for the open command.
        return QFileInfo::exists(path) ? SlipReadAccessError : SlipReadFileNotFound;
    }
    struct stat st {};
    // A folder, a device or a pipe is no slip file (and a pipe could be read forever), nor is
    // a file far larger than any slip file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxTextFileBytes) {
        ::close(fd);
        return SlipReadAccessError;
    }
    // Read to its end (at most one byte past the limit, which the reading then refuses).
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > kMaxTextFileBytes)
                break;
            bytes.resize(std::min<qsizetype>(got * 2, kMaxTextFileBytes + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            bytes.clear();
            return SlipReadAccessError;
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.truncate(got);
    return SlipReadOk;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return SlipReadFileNotFound;
    if (!info.isFile() || info.size() > kMaxTextFileBytes)
        return SlipReadAccessError;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return SlipReadAccessError;
    // A file that grew past the limit since is refused by the reading (stage 1).
    bytes = file.read(kMaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return SlipReadAccessError;
    }
    return SlipReadOk;
#endif
}

SlipReadResult readSlipFile(SlipDocument& doc, const QString& path, const std::function<void()>& loadSeal)
{
    return readSlip(doc, [&] { return slipFileBytes(path); }, loadSeal);
}

SlipReadResult readSlipBytes(SlipDocument& doc, const QByteArray& bytes, const std::function<void()>& loadSeal)
{
    return readSlip(doc, [&] { return bytes; }, loadSeal);
}

SlipReadResult openSlipFile(SlipDocument& doc, const QString& path, Prompter* prompter,
                            const std::function<void()>& loadSeal)
{
    const SlipReadResult result = readSlipFile(doc, path, loadSeal);
    if (!result.ok() && prompter)
        prompter->inform(result.message(), PromptIcon::None);
    return result;
}

} // namespace ksrapo
