#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ksrapo {

namespace {

// The Microsoft form of Shift_JIS (NEC and IBM extensions, ～ as U+FF5E, ￥ as U+FFE5),
// provided by ICU inside Qt.
constexpr const char* kCodec = "windows-31j";

bool isLoneSurrogateAt(const QString& text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    return c.isLowSurrogate();
}

} // namespace

QString decodeCp932(const QByteArray& bytes, bool* malformed)
{
    QStringDecoder decoder(kCodec, QStringConverter::Flag::Stateless);
    // A NUL sentinel makes a lead byte cut off at the very end show up as an invalid
    // character instead of vanishing; the sentinel itself always decodes to one U+0000.
    QByteArray input = bytes;
    input.append('\0');
    QString text = decoder.decode(input);
    if (!text.isEmpty() && text.back() == QChar(u'\0'))
        text.chop(1);
    if (malformed)
        *malformed = decoder.hasError();
    return text;
}

QByteArray encodeCp932(const QString& text, bool* ok)
{
    QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (ok) {
        bool good = !encoder.hasError();
        // The encoder drops a lone surrogate without reporting it.
        for (qsizetype i = 0; good && i < text.size(); ++i)
            if (isLoneSurrogateAt(text, i))
                good = false;
        *ok = good;
    }
    return bytes;
}

QString firstUnencodableCp932(const QString& text)
{
    bool ok = true;
    const QByteArray whole = encodeCp932(text, &ok);
    if (ok)
        return {};
    // Slow path only for text known to hold such a character: test one code point at a time.
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const QString ch = text.mid(i, len);
        if (isLoneSurrogateAt(text, i))
            return ch;
        QStringEncoder encoder(kCodec, QStringConverter::Flag::Stateless);
        // The result of encode() is lazy: it has to become a QByteArray for the check to run.
        const QByteArray probe = encoder.encode(ch);
        if (encoder.hasError())
            return ch;
        i += len;
    }
    return {};
}

QStringList splitTextLines(const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    lines = text.split(QLatin1Char('\n'));
    // A trailing line ending ends the last line; it does not start an empty one.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

TextReadResult readCp932Lines(const QString& path)
{
    TextReadResult result;
    QFile file(path);
    if (!file.exists()) {
        result.error = QStringLiteral("ファイルがありません: ") + path;
        return result;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("ファイルを読めません: ") + path;
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = QStringLiteral("ファイルを読めません: ") + path;
        return result;
    }
    result.lines = splitTextLines(decodeCp932(bytes, &result.malformed));
    result.ok = true;
    return result;
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("ファイルを書き込めません: ") + path + QStringLiteral(" (") +
               file.errorString() + QLatin1Char(')');
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return QStringLiteral("ファイルを書き込めません: ") + path + QStringLiteral(" (") + why +
               QLatin1Char(')');
    }
    if (!file.commit())
        return QStringLiteral("ファイルを書き込めません: ") + path + QStringLiteral(" (") +
               file.errorString() + QLatin1Char(')');
    return {};
}

TextWriteResult writeCp932Lines(const QString& path, const QStringList& lines, const QStringList& fields)
{
    TextWriteResult result;
    QByteArray bytes;
    for (int i = 0; i < lines.size(); ++i) {
        bool ok = true;
        const QByteArray encoded = encodeCp932(lines.at(i), &ok);
        if (!ok) {
            result.line = i;
            result.character = firstUnencodableCp932(lines.at(i));
            if (i < fields.size())
                result.field = fields.at(i);
            result.error = QStringLiteral("保存できない文字「") + result.character +
                           QStringLiteral("」があります");
            return result;
        }
        // A line break inside a line (a message in a text export) is written as CR LF too,
        // so that every line of the file ends alike. Data files escape their line breaks
        // (valueLine), so this never splits one of their lines.
        QByteArray normalized = encoded;
        if (normalized.contains('\n') || normalized.contains('\r')) {
            normalized.replace("\r\n", "\n");
            normalized.replace('\r', '\n');
            normalized.replace("\n", "\r\n");
        }
        bytes += normalized;
        bytes += "\r\n";
    }
    result.error = writeFileAtomically(path, bytes);
    result.ok = result.error.isEmpty();
    return result;
}

// "「😀」(U+1F600)": the character and its code, since some characters cannot be seen.
QString describeCharacter(const QString& ch)
{
    QString codes;
    for (const uint cp : ch.toUcs4())
        codes += (codes.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("U+") +
                 QString::number(cp, 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("「") + ch + QStringLiteral("」(") + codes + QLatin1Char(')');
}

} // namespace ksrapo
