#pragma once
// Data roots of a shop that has written slips for years: N real slip files (each written in the
// program's own slip-file form, a customer block, a supplier and a few lines), about one
// customer per ten slips, about thirty slips a day. Made once per N under the system's
// temporary folder (or KSRAPO_BENCH_ROOTS) and kept for later runs: a hundred thousand files
// take a while to write, and timing them is no part of any benchmark.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace ksrapo::bench {

inline QString benchRootsFolder()
{
    const QByteArray set = qgetenv("KSRAPO_BENCH_ROOTS");
    return set.isEmpty() ? QDir::tempPath() + QStringLiteral("/ksrapo-bench-roots") : QString::fromLocal8Bit(set);
}

// The drive root (data root) holding slips files in ラポタ_Data/ファイル_Data.
inline QString dataRootWithSlips(int slips)
{
    const QString root = benchRootsFolder() + QStringLiteral("/slips-%1/").arg(slips);
    const QString done = benchRootsFolder() + QStringLiteral("/slips-%1.complete").arg(slips);
    const QString folder = slipFilesFolder(root);
    if (QFileInfo::exists(done))
        return root;
    QDir(root).removeRecursively();
    QDir().mkpath(folder);
    std::fprintf(stderr, "writing %d slip files into %s (once)\n", slips, qPrintable(folder));

    const int customers = std::max(1, slips / 10);
    const char* const items[] = {"りんご", "みかん（箱）", "特選緑茶 100g", "コピー用紙 A4", "ボールペン 黒",
                                 "配送料", "作業費", "米 5kg", "しょうゆ 1L", "封筒 長3"};
    const int prices[] = {120, 2400, 980, 550, 110, 800, 5000, 2380, 420, 300};
    QHash<int, int> numbers;  // each customer's own sequence
    SlipDocument doc;
    doc.setText(SlipField::Text1, 5, QStringLiteral("〒100-0001"));
    doc.setText(SlipField::Text1, 6, QStringLiteral("東京都千代田区千代田1-1"));
    doc.setText(SlipField::Text1, 8, QStringLiteral("株式会社ラポタ商会"));
    doc.setText(SlipField::Text1, 9, QStringLiteral("03-0000-0000"));
    const QDate first(2016, 1, 4);
    std::srand(7);
    for (int i = 0; i < slips; ++i) {
        const int customer = int((qint64(i) * 7919) % customers);
        doc.setText(SlipField::TextDay, first.addDays(i / 30).toString(QStringLiteral("yyyy/MM/dd")));
        doc.setText(SlipField::TextUserNo, QStringLiteral("%1").arg(++numbers[customer], 8, 10, QLatin1Char('0')));
        doc.setText(SlipField::Text1, 0, QStringLiteral("〒%1-%2").arg(100 + customer % 900).arg(customer % 10000, 4, 10,
                                                                                            QLatin1Char('0')));
        doc.setText(SlipField::Text1, 1, QStringLiteral("大阪府大阪市北区梅田%1-%2").arg(customer % 9 + 1).arg(customer % 30 + 1));
        doc.setText(SlipField::Text1, 2, QString());
        doc.setText(SlipField::Text1, 3, QStringLiteral("顧客%1商店").arg(customer, 5, 10, QLatin1Char('0')));
        doc.setText(SlipField::Text1, 4, QStringLiteral("06-%1").arg(customer, 8, 10, QLatin1Char('0')));
        const int lines = 1 + std::rand() % 6;
        for (int k = 0; k < 7; ++k) {
            const bool used = k < lines;
            const int item = (i + k * 3) % 10;
            const int quantity = 1 + (i + k) % 12;
            doc.setText(SlipField::TextHinmei, k, used ? QString::fromUtf8(items[item]) : QString());
            doc.setText(SlipField::TextSuu, k, used ? QString::number(quantity) : QString());
            doc.setText(SlipField::TextTanka, k, used ? QString::number(prices[item]) : QString());
            doc.setText(SlipField::TextKingaku, k, used ? QString::number(quantity * prices[item]) : QString());
            doc.setText(SlipField::CheckZei, k, used && item < 3 ? QStringLiteral("1") : QStringLiteral("0"));
        }
        QByteArray bytes;
        const SlipFileText text = slipFileText(doc);
        if (!cp932FileBytes(text.lines, text.fields, bytes).ok)
            std::abort();
        QFile file(joinPath(folder, slipFileNameLeavingSlip(doc)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
    }
    QFile mark(done);
    mark.open(QIODevice::WriteOnly);
    return root;
}

// Every folder of the program in a temporary folder of its own, except the data root: the one
// with `slips` slip files (set through the variables the program reads its folders from).
struct ProgramFolders {
    QTemporaryDir dir;
    QString dataRoot;
    explicit ProgramFolders(int slips) : dataRoot(dataRootWithSlips(slips))
    {
        const QString base = dir.path();
        const char* const vars[] = {"KSRAPO_PROGRAM_FOLDER", "KSRAPO_APPDATA", "KSRAPO_DRIVE_ROOT", "KSRAPO_DESKTOP"};
        const QString paths[] = {base + QStringLiteral("/prog/ksrapo28"), base + QStringLiteral("/appdata"), dataRoot,
                                 base + QStringLiteral("/desktop")};
        for (int i = 0; i < 4; ++i) {
            QDir().mkpath(paths[i]);
            qputenv(vars[i], paths[i].toUtf8());
        }
    }
    QString slipFolder() const { return QDir::cleanPath(slipFilesFolder(dataRoot)); }
};

// The peak memory (VmHWM) of a running process in MiB, or 0 once it has ended.
inline double peakMemoryMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// What the file-system call counter (bench/fscount.c) logged for one process: the numbers of
// the line, by "all.NAME" and "under.NAME".
inline QHash<QString, double> fileSystemCalls(const QString& log)
{
    QHash<QString, double> counts;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QString part;
    for (const QByteArray& word : lines.value(lines.size() - 1).split(' ')) {
        if (word.endsWith(':')) {
            part = QString::fromLatin1(word.chopped(1));
            continue;
        }
        const qsizetype eq = word.indexOf('=');
        if (eq > 0 && !part.isEmpty())
            counts[part + u'.' + QString::fromLatin1(word.left(eq))] += word.mid(eq + 1).toDouble();
    }
    return counts;
}

// How many different customers dataRootWithSlips writes for slips.
inline int customersOf(int slips)
{
    return std::max(1, slips / 10);
}

} // namespace ksrapo::bench
