// ksrapotool: imports products from a CSV file into the product register of ラポタ.
//
//   ksrapotool                 the import window
//   ksrapotool --import FILE   the same import without a window, reported as JSON
#include "common/Folders.h"
#include "importtool/Form1.h"
#include "importtool/core/ImportTool.h"
#include "platform/Fonts.h"
#include "platform/Translations.h"
#include "platform/ui/DataRootWaitCursor.h"
#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    if (ksrapo::wantsHeadless(raw)) {
        // No window and no display: only the folders and the files are needed.
        QCoreApplication app(argc, argv);
        const ksrapo::HeadlessRun run = ksrapo::runHeadless(app.arguments().mid(1));
        fwrite(run.out.constData(), 1, size_t(run.out.size()), stdout);
        fwrite(run.err.constData(), 1, size_t(run.err.size()), stderr);
        return run.exitCode;
    }

    QApplication app(argc, argv);
    ksrapo::showBusyCursorWhileWaitingForDataRoot();
    if (app.arguments().size() > 1) {
        const ksrapo::HeadlessRun usage = ksrapo::runHeadless({});
        fwrite(usage.err.constData(), 1, size_t(usage.err.size()), stderr);
        return usage.exitCode;
    }
    ksrapo::installJapaneseQtTranslation();
    ksrapo::fonts::installFontSubstitutions();
    ksrapo::QtPrompter prompter;
    ksrapo::rapotool::Form1 window(prompter, ksrapo::productRegisterFolder(ksrapo::locateDataRoot()));
    window.show();
    return app.exec();
}
