/*
 * A QTemporaryDir per test holds a register folder, made in SetUp, and the path of an input CSV.
 * Helpers write code page 932 lines into that CSV or into the register, and run
 * ImportCsvIntoRegister against a listing read from the folder at call time. Other helpers list
 * the folder's files sorted by name. A test writes its input first, then imports directly or
 * through a form, then checks the folder.
 */
#pragma once
// A product register in a temporary folder and CSV files written in code page 932, for the
// import tool's tests.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "importtool/core/CsvImport.h"
#include "importtool/core/ImportTool.h"
#include "platform/Prompter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ksrapo::test {

struct ImportFixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("reg"));
    QString csv = dir.filePath(QStringLiteral("input.csv"));

    // An ASSERT in SetUp ends the test before its body if the folder cannot be made.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(folder)); }

    // The register as the main program leaves it: 1000 empty products.
    void fillRegister() { ASSERT_EQ(ProductRegister(folder).createEmptyProducts(), kProductCount); }
    void writeCsv(const QStringList& lines) { ASSERT_TRUE(writeCp932Lines(csv, lines).ok); }
    void put(const QString& fileName, const QStringList& lines)
    {
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, fileName), lines).ok);
    }
    // The listing is read here, so files put into the register beforehand are seen. A test can
    // pass its own remove function to watch or fail removals.
    CsvImportResult import(const RemoveFile& remove = removeFile)
    {
        RegisterListing listing = RegisterListing::read(folder);
        return ImportCsvIntoRegister(csv, folder, listing, remove);
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    // Matches the files whose names begin with the number's text. For 5 the tests expect, for
    // example, 005りんご.
    QStringList filesOf(int n) const
    {
        return QDir(folder).entryList({productNumberText(n) + QLatin1Char('*')}, QDir::Files, QDir::Name);
    }
    QStringList linesOf(const QString& fileName) const { return readCp932Lines(joinPath(folder, fileName)).lines; }
};

// A product file as the import writes it: kImportedFileLines lines, the given text first and the
// rest empty.
inline QStringList sixLines(const QString& first)
{
    QStringList lines(kImportedFileLines, QString());
    lines[0] = first;
    return lines;
}

} // namespace ksrapo::test
