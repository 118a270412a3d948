// What every libFuzzer program of ksrapo shares: the folders of the program point into a
// temporary folder of its own (no input ever touches the user's files), no program is ever
// launched, Qt's warnings stay quiet, and a broken property aborts with its input.
#include "FuzzTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace ksrapo::fuzz {

void checkFailed(const char* expression, const char* file, int line, const QString& detail)
{
    std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, expression, qPrintable(detail));
    std::abort();
}

} // namespace ksrapo::fuzz

namespace {

void quiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(quiet);
    static QTemporaryDir sandbox(QDir::tempPath() + QStringLiteral("/ksrapo-fuzz-XXXXXX"));
    const QByteArray root = QFile::encodeName(sandbox.path());
    for (const char* folder : {"program/ksrapo28", "appdata", "drive", "desktop"})
        QDir().mkpath(sandbox.path() + QLatin1Char('/') + QLatin1String(folder));
    qputenv("KSRAPO_PROGRAM_FOLDER", root + "/program/ksrapo28");
    qputenv("KSRAPO_APPDATA", root + "/appdata");
    qputenv("KSRAPO_DRIVE_ROOT", root + "/drive");
    qputenv("KSRAPO_DESKTOP", root + "/desktop");
    qputenv("KSRAPO_NO_LAUNCH", "1");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication app(*argc, *argv);
    return 0;
}
