#include "slipfiles/SlipList.h"

#include "common/Folders.h"

#include <QDirIterator>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(Q_OS_UNIX)
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace ksrapo {

SlipList::SlipList(QObject* parent) : QObject(parent) {}

QStringList SlipList::readFolder(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
#if defined(Q_OS_UNIX)
    // One pass over the folder with the system's own calls: a folder of ten years' slips holds a
    // hundred thousand names, and a look at each file, or a path object made for each, would
    // cost more than the listing itself. The file system says what each entry is; only a link
    // (or a file system that does not say) is looked at. Hidden names (".…") are no slips.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    const int dirFd = ::dirfd(dir);
    std::vector<char> bytes;  // the names one after another
    struct Name {
        std::size_t at;
        std::size_t size;
    };
    std::vector<Name> found;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.')
            continue;
        bool file = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            file = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!file)
            continue;
        const std::size_t size = std::strlen(name);
        found.push_back(Name{bytes.size(), size});
        bytes.insert(bytes.end(), name, name + size);
    }
    ::closedir(dir);
    // Sorted on the bytes, then turned into text once each. UTF-8's byte order is the order of
    // the characters; text compares UTF-16 units, whose order differs only for characters
    // beyond U+FFFF among those from U+E000 on: such a list is sorted once more as text.
    const char* base = bytes.data();
    std::sort(found.begin(), found.end(), [base](const Name& a, const Name& b) {
        const int c = std::memcmp(base + a.at, base + b.at, std::min(a.size, b.size));
        return c != 0 ? c < 0 : a.size < b.size;
    });
    names.reserve(qsizetype(found.size()));
    for (const Name& n : found)
        names.append(QFile::decodeName(QByteArray::fromRawData(base + n.at, qsizetype(n.size))));
    if (!std::is_sorted(names.cbegin(), names.cend()))
        std::sort(names.begin(), names.end());
#else
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    std::sort(names.begin(), names.end());
#endif
    return names;
}

QString SlipList::customerOfName(const QString& fileName)
{
    const qsizetype at = fileName.lastIndexOf(QLatin1Char('_'));
    return at < 0 ? fileName : fileName.mid(at + 1);
}

QString SlipList::pathOf(const QString& name) const
{
    return joinPath(m_folder, name);
}

void SlipList::reloadInBackground(bool selectLast)
{
    settle();  // one reading at a time
    ++m_folderReads;
    m_selectLastAfterReading = selectLast;
    const QString folder = m_folder;
    m_pending = std::async(std::launch::async, [this, folder] {
        QStringList names = readFolder(folder);
        // Taken in on this object's thread; a list destroyed before waits for this reading
        // (the future's end), and its queued call is dropped with it.
        QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
        return names;
    });
}

void SlipList::takeReading()
{
    QStringList names = m_pending.get();
    const bool selectLastNow = m_selectLastAfterReading;
    m_selectLastAfterReading = false;
    if (names != m_names)
        replaceNames(std::move(names));
    if (selectLastNow)
        selectLast();
    if (m_addCustomersAfterReading) {
        m_addCustomersAfterReading = false;
        addCustomerNames();
    }
}

void SlipList::addCustomerNamesWhenRead()
{
    if (reading())
        m_addCustomersAfterReading = true;
    else
        addCustomerNames();
}

void SlipList::reload()
{
    settle();
    ++m_folderReads;
    QStringList names = readFolder(m_folder);
    // Nothing new in the folder: the lists built from the names stay as they are.
    if (names == m_names)
        return;
    replaceNames(std::move(names));
}

int SlipList::insertName(const QString& name)
{
    settle();
    const auto at = std::lower_bound(m_names.cbegin(), m_names.cend(), name);
    const int index = int(at - m_names.cbegin());
    if (at != m_names.cend() && *at == name)
        return index;
    m_names.insert(index, name);
    if (m_selected >= index)
        ++m_selected;
    emit nameInserted(index);
    return index;
}

void SlipList::setNames(QStringList names)
{
    settle();
    std::sort(names.begin(), names.end());
    replaceNames(std::move(names));
}

void SlipList::replaceNames(QStringList names)
{
    const QString kept = selectedName();
    m_names = std::move(names);
    m_selected = kept.isEmpty() ? -1 : indexOf(kept);
    emit namesReset();
    emit selectionChanged(m_selected);
}

int SlipList::indexOf(const QString& name) const
{
    const auto it = std::lower_bound(m_names.cbegin(), m_names.cend(), name);
    if (it == m_names.cend() || *it != name)
        return -1;
    return int(it - m_names.cbegin());
}

QString SlipList::selectedName() const
{
    return m_selected >= 0 && m_selected < m_names.size() ? m_names.at(m_selected) : QString();
}

void SlipList::select(int index)
{
    if (index < -1 || index >= m_names.size())
        index = -1;
    if (index == m_selected)
        return;
    m_selected = index;
    emit selectionChanged(m_selected);
}

bool SlipList::selectName(const QString& name)
{
    if (!m_names.isEmpty() && m_names.constLast() == name) {
        select(count() - 1);
        return true;
    }
    const int i = indexOf(name);
    if (i >= 0)
        select(i);
    return i >= 0;
}

void SlipList::selectLast()
{
    select(count() - 1);
}

QString SlipList::kensakuCaption() const
{
    return m_built ? QStringLiteral("検索") : QString();
}

int SlipList::addCustomerNames()
{
    settle();
    QStringList found;
    for (qsizetype i = m_names.size() - 1; i >= 0; --i) {
        const QString name = customerOfName(m_names.at(i));
        if (m_customerSet.contains(name)) {
            if (m_built)
                break;
            continue;
        }
        m_customerSet.insert(name);
        found.append(name);
    }
    const bool firstBuild = !m_built;
    m_built = true;
    const int added = int(found.size());
    if (added > 0) {
        // The names found now go to the top, in the order found.
        found.append(m_customers);
        m_customers = std::move(found);
    }
    if (firstBuild || added > 0)
        emit customerNamesChanged();
    return added;
}

int SlipList::findFrom(int from, const QString& text, bool downward) const
{
    settle();
    const int n = count();
    if (n == 0)
        return -1;
    if (from < 0 || from >= n)
        from = n - 1;
    const int step = downward ? 1 : -1;
    for (int k = 1; k < n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (m_names.at(i).contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace ksrapo
