#pragma once
// A list widget that mirrors a list of names: refilled only when the names differ, so that
// the selection and the scroll position stay while nothing changed.
#include <QListWidget>
#include <QStringList>

namespace ksrapo {

// Returns whether the list was refilled.
inline bool showListEntries(QListWidget* list, const QStringList& entries)
{
    bool same = list->count() == entries.size();
    for (int k = 0; same && k < entries.size(); ++k)
        same = list->item(k)->text() == entries[k];
    if (same)
        return false;
    list->clear();
    list->addItems(entries);
    return true;
}

} // namespace ksrapo
