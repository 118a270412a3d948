#pragma once
// Runs a built program (ksrapo-cli, ksrapotool) as a process in a sandbox of folders, as a
// user's script runs it: its standard input, exit status and output.
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

namespace ksrapo::test {

struct ProcessRun {
    int rc = -1;
    QByteArray out;
    QString err;
    QJsonObject object() const { return QJsonDocument::fromJson(out).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(out).array(); }
    // The texts of the messages the run listed in its JSON, in order.
    QStringList messages() const
    {
        QStringList texts;
        for (const QJsonValue& m : object().value(QStringLiteral("messages")).toArray())
            texts << m[QStringLiteral("text")].toString();
        return texts;
    }
    QString messageText() const { return messages().join(u'\n'); }
};

// Runs a program to its end. With an input, it is written to standard input, which is then
// closed; without one, standard input stays open, so that a command that reads it when it
// takes no input would wait for ever and fail here. A program that does not end within the
// deadline is killed and fails the test.
inline ProcessRun runProcess(const QString& program, const QStringList& args, const std::optional<QByteArray>& input,
                             const QString& workingFolder, int deadlineMs = 30000)
{
    ProcessRun r;
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setWorkingDirectory(workingFolder);
    p.start();
    if (!p.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return r;
    }
    if (input) {
        p.write(*input);
        p.closeWriteChannel();
    }
    if (!p.waitForFinished(deadlineMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " " << args.join(u' ').toStdString()
                      << " did not end within " << deadlineMs << " ms";
        return r;
    }
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.rc = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// ksrapo-cli in a sandbox of its own, with a folder for slips.
class CliSandbox : public ::testing::Test {
protected:
    CliSandbox()
    {
        QDir().mkpath(slipFolder());
        QDir().mkpath(box.dataFolder());
    }
    ProcessRun cli(const QStringList& args, const std::optional<QByteArray>& input = std::nullopt)
    {
        return runProcess(QStringLiteral(KSRAPO_CLI_BINARY), args, input, box.root());
    }
    QString slipFolder() const { return box.root() + QStringLiteral("/slips"); }
    QString file(const QString& name) const { return box.root() + u'/' + name; }
    // Saves a slip input through `ksrapo-cli save`; returns the file's path.
    QString savedSlip(const QByteArray& input)
    {
        const ProcessRun r = cli({QStringLiteral("save"), slipFolder()}, input);
        EXPECT_EQ(r.rc, 0) << r.out.toStdString() << r.err.toStdString();
        return slipFolder() + u'/' + r.object().value(QStringLiteral("file")).toString();
    }

    Sandbox box;
};

} // namespace ksrapo::test
