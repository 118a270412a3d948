// ksrapo-cli: headless batch tool (see Cli.h).
#include "cli/Cli.h"
#include "common/Folders.h"
#include "startup/Startup.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {
// The tool's own errors go to stderr through CliIo. Qt's chatter about the desktop session
// (no XDG_RUNTIME_DIR, fonts, …) would only clutter what scripts read; KSRAPO_DEBUG=1 shows it.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg || qEnvironmentVariableIntValue("KSRAPO_DEBUG") == 1)
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietQtMessages);
    // Fonts and PDF output need a GUI application, but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // What writes of this PC that a kill interrupted left behind goes, as at the window's start
    // (one listing per folder; nothing is created). A save lists no slip folder at all.
    const QString dataRoot = ksrapo::locateDataRoot();
    QStringList swept = ksrapo::foldersWrittenInto(ksrapo::programFolder(), ksrapo::dataFolderPath(), dataRoot,
                                                   ksrapo::desktopFolderPath());
    if (!ksrapo::cli::listsSlipFolder(args))
        swept.removeAll(QDir::cleanPath(ksrapo::slipFilesFolder(dataRoot)));
    ksrapo::removeInterruptedWrites(swept);

    ksrapo::cli::CliIo io;
    io.progress = [](const QByteArray& text) {
        fwrite(text.constData(), 1, size_t(text.size()), stderr);
        fflush(stderr);
    };
    // Only commands that take an input read standard input; reading it for the others
    // would block an interactive caller.
    if (ksrapo::cli::readsStandardInput(args)) {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            io.in = in.readAll();
    }
    const int rc = ksrapo::cli::runCli(args, io);
    fwrite(io.out.constData(), 1, size_t(io.out.size()), stdout);
    fwrite(io.err.constData(), 1, size_t(io.err.size()), stderr);
    return rc;
}
