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
};

// Without an input, standard input stays open: a command that reads it would hang and fail.
inline ProcessRun runProcess(const QString& program, const QStringList& args, const std::optional<QByteArray>& input,
                             const QString& workingFolder)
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
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << QFileInfo(program).fileName().toStdString() << " " << args.join(u' ').toStdString()
                      << " did not end";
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
