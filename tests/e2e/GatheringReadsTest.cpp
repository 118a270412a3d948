// The consolidated invoice's gathering through the built ksrapo-cli, watched by the preloaded
// file-system library (tests/e2e/fsshim.c): the slip folder is listed once, each of the
// customer's slip files is opened once (the chosen one included, which the command has opened
// first) and looked at no other way, and no other customer's file is touched.
#include "ProgramRun.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

class GatheringReads : public test::CliSandbox {
protected:
    QString saveSlip(const QString& day, int number, const QString& customer)
    {
        return savedSlip(QStringLiteral(R"({"TextDay": "%1", "TextUserNo": "%2", "Text1": ["", "", "", "%3"],
            "lines": [{"TextHinmei": "食パン", "TextSuu": "2", "TextTanka": "300"}]})")
                             .arg(day)
                             .arg(number)
                             .arg(customer)
                             .toUtf8());
    }

    // ksrapo-cli with its reads logged; the lines of the log.
    QStringList loggedRun(const QStringList& args, test::ProcessRun& run)
    {
        const QString log = file(QStringLiteral("reads.log"));
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KSRAPO_FSSHIM));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        env.insert(QStringLiteral("KSRAPO_SHIM_READS"), log);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(box.root());
        p.start(QStringLiteral(KSRAPO_CLI_BINARY), args);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30'000));
        run.out = p.readAllStandardOutput();
        run.err = QString::fromUtf8(p.readAllStandardError());
        run.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

// The log lines "what PATH" whose path is the given file.
qsizetype countOf(const QStringList& log, const QString& what, const QString& path)
{
    return log.count(what + u' ' + path);
}

TEST_F(GatheringReads, TheFolderIsListedOnceAndEachCandidateOpenedOnce)
{
    const QStringList ours = {saveSlip(QStringLiteral("2024/05/02"), 1, QStringLiteral("山田商店")),
                              saveSlip(QStringLiteral("2024/05/10"), 2, QStringLiteral("山田商店")),
                              saveSlip(QStringLiteral("2024/05/20"), 3, QStringLiteral("山田商店"))};
    const QStringList others = {saveSlip(QStringLiteral("2024/05/03"), 4, QStringLiteral("鈴木食堂")),
                                saveSlip(QStringLiteral("2024/05/11"), 5, QStringLiteral("佐藤青果"))};

    test::ProcessRun run;
    const QStringList log =
        loggedRun({QStringLiteral("invoice"), ours.at(1), QStringLiteral("--closing"), QStringLiteral("end")}, run);
    ASSERT_EQ(run.rc, 0) << run.out.toStdString() << run.err.toStdString();
    ASSERT_FALSE(log.isEmpty()) << "the library logged nothing";
    EXPECT_EQ(run.object().value(QStringLiteral("candidates")).toArray().size(), ours.size());
    // The invoice is made from every one of the three slips: 3 × 600.
    EXPECT_EQ(run.object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("Text2")).toArray()[1].toString(),
              QStringLiteral("1800"));

    EXPECT_EQ(countOf(log, QStringLiteral("list"), slipFolder()), 1) << log.join(u'\n').toStdString();
    for (const QString& slip : ours) {
        SCOPED_TRACE(slip.toStdString());
        EXPECT_EQ(countOf(log, QStringLiteral("open"), slip), 1);
        EXPECT_EQ(countOf(log, QStringLiteral("stat"), slip), 0);
    }
    for (const QString& slip : others) {
        SCOPED_TRACE(slip.toStdString());
        EXPECT_EQ(countOf(log, QStringLiteral("open"), slip) + countOf(log, QStringLiteral("stat"), slip), 0);
    }
}

} // namespace
