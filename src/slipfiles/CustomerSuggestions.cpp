#include "slipfiles/CustomerSuggestions.h"

#include "common/Folders.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipList.h"

#include <QSet>

namespace ksrapo {

namespace {

// The customer part of a slip file name: everything after the second "_" (none without two).
QStringView customerPart(const QString& fileName)
{
    const qsizetype first = fileName.indexOf(QLatin1Char('_'));
    const qsizetype second = first < 0 ? -1 : fileName.indexOf(QLatin1Char('_'), first + 1);
    return second < 0 ? QStringView() : QStringView(fileName).mid(second + 1);
}

// Letter case folded, full-width Latin letters and digits taken as half-width ones.
QString foldedForMatching(QStringView text)
{
    QString folded = text.toString().toCaseFolded();
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
    }
    return folded;
}

} // namespace

CustomerSuggestions::CustomerSuggestions(const SlipList& list, QObject* parent) : QObject(parent), m_list(list)
{
    connect(&list, &SlipList::namesReset, this, &CustomerSuggestions::rebuild);
    connect(&list, &SlipList::nameInserted, this, &CustomerSuggestions::nameInserted);
    rebuild();
}

void CustomerSuggestions::nameInserted(int index)
{
    const QString& name = m_list.names().at(index);
    const QStringView customer = customerPart(name);
    if (customer.trimmed().isEmpty())
        return;
    // The customers stay ordered by their latest slip's name, newest first.
    for (qsizetype i = 0; i < m_customers.size(); ++i) {
        if (m_customers.at(i).customer.name != customer)
            continue;
        if (m_customers.at(i).customer.latestFile > name)
            return;  // an older slip of the customer: its latest stays the one offered
        m_customers.removeAt(i);
        break;
    }
    qsizetype at = 0;
    while (at < m_customers.size() && m_customers.at(at).customer.latestFile > name)
        ++at;
    m_customers.insert(at, Entry{foldedForMatching(customer), Customer{customer.toString(), name}});
}

void CustomerSuggestions::rebuild()
{
    // First the names: taking in a reading under way calls this again, before this pass.
    const QStringList& names = m_list.names();
    m_customers.clear();
    QSet<QStringView> seen;
    for (qsizetype i = names.size() - 1; i >= 0; --i) {
        const QStringView customer = customerPart(names.at(i));
        if (customer.trimmed().isEmpty() || seen.contains(customer))
            continue;
        seen.insert(customer);  // views into the list's names, which outlive this loop
        m_customers.append(Entry{foldedForMatching(customer), Customer{customer.toString(), names.at(i)}});
    }
}

QList<CustomerSuggestions::Customer> CustomerSuggestions::matching(const QString& text) const
{
    QList<Customer> found;
    if (text.trimmed().isEmpty())
        return found;
    const QString needle = foldedForMatching(text);
    for (const Entry& e : m_customers) {
        if (!e.folded.contains(needle))
            continue;
        found.append(e.customer);
        if (found.size() == kMaxOffered)
            break;
    }
    return found;
}

bool CustomerSuggestions::fillCustomerBlock(SlipDocument& doc, const Customer& customer, Prompter* prompter) const
{
    SlipDocument latest;
    const SlipReadResult read = readSlipFile(latest, m_list.pathOf(customer.latestFile));
    if (!read.ok()) {
        if (prompter)
            prompter->inform(read.message(), PromptIcon::None);
        return false;
    }
    for (int k = 0; k <= 4; ++k)
        doc.setText(SlipField::Text1, k, latest.text(SlipField::Text1, k));
    doc.setText(SlipField::ComboKeisyou, latest.text(SlipField::ComboKeisyou));
    return true;
}

} // namespace ksrapo
