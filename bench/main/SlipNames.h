#pragma once
// The saved slips of a busy office, by name only: 20,000 slips over about eight years, several
// a day, spread over a number of customers.
#include <QDate>
#include <QStringList>

namespace ksrapo::bench {

constexpr int kSlips = 20000;

inline QString customerName(int k)
{
    return QStringLiteral("顧客%1商店").arg(k, 5, 10, QLatin1Char('0'));
}

inline QStringList slipNames(int customers)
{
    QStringList names;
    names.reserve(kSlips);
    const QDate first(2018, 1, 1);
    for (int i = 0; i < kSlips; ++i) {
        const QDate day = first.addDays(i / 7);
        names << day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("_%1_").arg(i + 1, 8, 10, QLatin1Char('0')) +
                     customerName(int((qint64(i) * 7919) % customers));
    }
    return names;
}

} // namespace ksrapo::bench
