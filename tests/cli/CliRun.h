#pragma once
// Runs ksrapo-cli in-process and keeps what it printed.
#include "cli/Cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ksrapo::test {

struct CliRun {
    int rc = -1;
    QByteArray raw;    // standard output as printed
    QJsonObject out;   // standard output read as a JSON object (empty when it is none)
    QString err;
};

inline CliRun runCliWith(const QStringList& args, const QByteArray& input = {})
{
    cli::CliIo io;
    io.in = input;
    CliRun r;
    r.rc = cli::runCli(args, io);
    r.raw = io.out;
    r.out = QJsonDocument::fromJson(io.out).object();
    r.err = QString::fromUtf8(io.err);
    return r;
}

inline CliRun calc(const QByteArray& input, const QStringList& extra = {})
{
    return runCliWith(QStringList{QStringLiteral("calc")} + extra, input);
}

inline QStringList strings(const QJsonValue& v)
{
    QStringList s;
    for (const QJsonValue& e : v.toArray())
        s << e.toString();
    return s;
}

} // namespace ksrapo::test
