#pragma once
// The Peppol addresses the program remembers: one per customer name (asked once, then used for
// every digital invoice to that customer) and one per supplier name (the supplier block's own
// address, when it is not 0221 with the registration number). They live in one file of the
// data root, ラポタ_Data/ksrapo-peppol.txt, so that every PC sharing the data root knows them.
//
// The file is code page 932 text: a first line "[ksrapo-peppol]", then one line per address,
// "C" (customer) or "S" (supplier), ",", the name with its commas escaped, ",", the address as
// "scheme:id". A change is written through the atomic writer while the data root's lock is
// held: the file is read again under the lock, the one address is set, and the whole file is
// written, so that two PCs that remember at once both keep their address.
#include "pint/PintDocument.h"

#include <QHash>
#include <QString>
#include <optional>

namespace ksrapo::pint {

class PeppolAddressBook {
public:
    enum class Kind { Customer, Supplier };

    static QString fileName();  // "ksrapo-peppol.txt"
    static QString pathFor(const QString& dataRoot);

    // Reads the file of the data root; a missing file is an empty book. A file that cannot be
    // read gives an empty book and the reason in *error.
    static PeppolAddressBook read(const QString& dataRoot, QString* error = nullptr);

    std::optional<Endpoint> find(Kind kind, const QString& name) const;

    // Remembers the address for the name (an empty address forgets it). Returns an empty text
    // when written, else the message (the lock stayed taken, the disk refused …); the old file
    // then stays as it was.
    static QString remember(const QString& dataRoot, Kind kind, const QString& name, const Endpoint& endpoint);

    // The name as the book keys it: line breaks and surrounding blanks dropped.
    static QString key(const QString& name);

private:
    QHash<QString, Endpoint> m_entries;  // "C" or "S" + key → address
    QStringList m_order;
};

} // namespace ksrapo::pint
