#include "slipfiles/SlipList.h"

#include "common/Folders.h"

#include <QDirIterator>
#include <algorithm>

namespace ksrapo {

SlipList::SlipList(QObject* parent) : QObject(parent) {}

QStringList SlipList::readFolder(const QString& folder)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    // One pass over the folder; the sort is done here, once, on the names alone.
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    std::sort(names.begin(), names.end());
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

void SlipList::reload()
{
    ++m_folderReads;
    QStringList names = readFolder(m_folder);
    // Nothing new in the folder: the lists built from the names stay as they are.
    if (names == m_names)
        return;
    replaceNames(std::move(names));
}

int SlipList::insertName(const QString& name)
{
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
    if (index < -1 || index >= count())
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
