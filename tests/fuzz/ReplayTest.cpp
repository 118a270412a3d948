// Replays every fuzz target over its seed corpus (fuzz/corpus/<target>/) and over the inputs a
// fuzzer once found (tests/data/fuzz/<target>/), so that each finding stays fixed and the
// targets' own checks run in every test build, with the sanitizers when they are on.
#include "FuzzTarget.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <ostream>

// The target's name in messages, not its UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}

namespace ksrapo::fuzz {

namespace {

QMap<QString, Body>& targets()
{
    static QMap<QString, Body> all;
    return all;
}

QStringList inputsIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

bool registerTarget(const char* name, Body body)
{
    targets().insert(QString::fromLatin1(name), body);
    return true;
}

void checkFailed(const char* expression, const char* file, int line, const QString& detail)
{
    ADD_FAILURE_AT(file, line) << "check failed: " << expression << "\n" << detail.toStdString();
}

namespace {

class FuzzReplay : public ::testing::TestWithParam<QString> {};

TEST_P(FuzzReplay, SeedsAndFindingsPassTheTargetsChecks)
{
    test::Sandbox sandbox;
    const QString name = GetParam();
    const QStringList seeds = inputsIn(QStringLiteral(KSRAPO_FUZZ_CORPUS "/") + name);
    ASSERT_FALSE(seeds.isEmpty()) << "no seed corpus for " << name.toStdString();
    const QStringList findings = inputsIn(QStringLiteral(KSRAPO_TEST_DATA "/fuzz/") + name);
    for (const QString& path : seeds + findings) {
        SCOPED_TRACE(path.toStdString());
        targets().value(name)(contentOf(path));
    }
}

std::vector<QString> targetNames()
{
    const QStringList names = targets().keys();
    return {names.begin(), names.end()};
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// Every reader in fuzz/ is replayed, none is left out by a missing registration.
TEST(FuzzReplayTargets, EveryTargetOfTheFuzzFolderIsReplayed)
{
    QStringList sources = QDir(QStringLiteral(KSRAPO_FUZZ_CORPUS "/..")).entryList({QStringLiteral("*.cpp")});
    sources.removeAll(QStringLiteral("FuzzMain.cpp"));
    for (QString& source : sources)
        source.chop(4);
    EXPECT_EQ(sources, targets().keys());
}

} // namespace
} // namespace ksrapo::fuzz
