/*
 * Keeps the Peppol address book file of a data root. read parses the file into m_entries, keyed by
 * the kind letter plus the name, and keeps m_order in first-seen order so rewrites keep the lines
 * where they were; find looks a name up through key. remember takes the folder and the data root's
 * lock, reads the file again, sets or drops the one entry and writes every entry back in order,
 * returning an empty text on success or a message for the user.
 */
#include "pint/PeppolAddressBook.h"

#include "common/DataLines.h"
#include "common/DataRootLock.h"
#include "common/Folders.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace ksrapo::pint {

namespace {

// The first line that remember writes; read skips this line wherever it appears rather than
// requiring it first.
const QString kHeader = QStringLiteral("[ksrapo-peppol]");

// Customer gives "C" and Supplier gives "S"; the letter starts both the map key and the file line.
QString prefix(PeppolAddressBook::Kind kind)
{
    return kind == PeppolAddressBook::Kind::Customer ? QStringLiteral("C") : QStringLiteral("S");
}

} // namespace

QString PeppolAddressBook::fileName() { return QStringLiteral("ksrapo-peppol.txt"); }

QString PeppolAddressBook::pathFor(const QString& dataRoot) { return joinPath(rapoDataFolder(dataRoot), fileName()); }

// Line breaks are removed, not replaced, so "AB\nC" keys as "ABC"; blanks inside the name are
// kept.
QString PeppolAddressBook::key(const QString& name)
{
    QString t = name;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t.trimmed();
}

PeppolAddressBook PeppolAddressBook::read(const QString& dataRoot, QString* error)
{
    PeppolAddressBook book;
    const QString path = pathFor(dataRoot);
    // A missing file is not an error: error stays untouched, and the empty book is where a first
    // remember starts.
    if (!QFileInfo::exists(path))
        return book;
    const TextReadResult r = readCp932Lines(path);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return book;
    }
    for (const QString& line : r.lines) {
        if (line == kHeader)
            continue;
        // The kind must be the one character before the first comma, and a later comma must exist.
        // The name is everything between the first and the last comma, and the address everything
        // after the last, so the address itself cannot hold a comma. Lines of any other shape are
        // skipped silently.
        const qsizetype first = line.indexOf(QLatin1Char(','));
        const qsizetype last = line.lastIndexOf(QLatin1Char(','));
        if (first != 1 || last <= first)
            continue;
        const QString kind = line.left(1);
        if (kind != QStringLiteral("C") && kind != QStringLiteral("S"))
            continue;
        // The name is used as the file has it; remember writes only names already passed through
        // key, so find's keyed lookups match them.
        const QString name = unescapeCommas(line.mid(first + 1, last - first - 1));
        const auto endpoint = parseEndpoint(line.mid(last + 1));
        if (!endpoint || name.isEmpty())
            continue;
        // A repeated kind and name keeps its first place in m_order, but the later line's address
        // wins.
        const QString k = kind + name;
        if (!book.m_entries.contains(k))
            book.m_order << k;
        book.m_entries.insert(k, *endpoint);
    }
    return book;
}

std::optional<Endpoint> PeppolAddressBook::find(Kind kind, const QString& name) const
{
    const auto it = m_entries.constFind(prefix(kind) + key(name));
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

QString PeppolAddressBook::remember(const QString& dataRoot, Kind kind, const QString& name, const Endpoint& endpoint)
{
    const QString k = key(name);
    if (k.isEmpty())
        return QStringLiteral("名前がないため、アドレスを覚えられません");
    const QString path = pathFor(dataRoot);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("フォルダ %1 を作れません").arg(QFileInfo(path).absolutePath());
    // The lock lives until the function returns, so it covers the re-read and the write together.
    DataRootLock lock(path);
    if (lock.busy())
        return DataRootLock::busyText();
    QString error;
    // Reading again under the lock picks up addresses another PC wrote meanwhile. A read error
    // stops here, so a file that could not be read is never overwritten with a partial book.
    PeppolAddressBook book = read(dataRoot, &error);
    if (!error.isEmpty())
        return error;
    const QString full = prefix(kind) + k;
    // An empty endpoint forgets the name. A new name is appended at the end, and an existing one
    // keeps its place with the new address.
    if (endpoint.isEmpty()) {
        book.m_entries.remove(full);
        book.m_order.removeAll(full);
    } else {
        if (!book.m_entries.contains(full))
            book.m_order << full;
        book.m_entries.insert(full, endpoint);
    }
    QStringList lines{kHeader};
    for (const QString& e : std::as_const(book.m_order)) {
        const Endpoint& ep = book.m_entries.value(e);
        lines << e.left(1) + QLatin1Char(',') + escapeCommas(e.mid(1)) + QLatin1Char(',') + ep.text();
    }
    const TextWriteResult written = writeCp932Lines(path, lines);
    if (!written.ok) {
        // When the writer reports a character that it cannot store, the message names that
        // character; otherwise it shows the writer's error, or a general text when that is empty.
        if (!written.character.isEmpty())
            return QStringLiteral("名前の文字 %1 はファイルに書けません").arg(describeCharacter(written.character));
        return written.error.isEmpty() ? QStringLiteral("アドレスのファイルを書けません") : written.error;
    }
    return {};
}

} // namespace ksrapo::pint
