// ksrapo: the slip writer's window.
#include "common/Folders.h"
#include "platform/CompanionChannel.h"
#include "platform/Fonts.h"
#include "platform/Prompter.h"
#include "platform/ui/DataRootWaitCursor.h"
#include "platform/ui/QtPrompter.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "shell/Features.h"
#include "shell/Form1.h"
#include "startup/Startup.h"
#include "slip/SlipDocument.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ksrapo::showBusyCursorWhileWaitingForDataRoot();

    // Ending the program from outside is closing its window: a kill or a hang-up runs the
    // shutdown (the settings file) once and ends the program. A request that arrives during
    // the start is handled once the window is ready. The handlers come before anything can
    // see this copy running, so that no request finds them missing.
    ksrapo::TerminationSignals termination;
    // A second running copy ends at once, without a window and without touching anything; the
    // user who started it sees the running copy's window come forward instead.
    ksrapo::SingleInstance instance(ksrapo::dataFolderPath(), ksrapo::mainCaption());
    if (!instance.acquire()) {
        ksrapo::SingleInstance::askRunningCopyToShow(ksrapo::mainCaption());
        return 0;
    }

    // The task bar shows the main window by its caption (Form1 sets it). No application
    // display name is set: Qt would append it to the title of every other window, so that a
    // message box titled "計算" would read "計算 — ラポタ[Kobaluアプリ]".
    // The faces the forms name resolve to the installed Japanese fonts.
    ksrapo::fonts::installFontSubstitutions();
    // Qt's own dialog buttons speak Japanese like the rest of the window.
    ksrapo::installJapaneseQtTranslation();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    ksrapo::QtPrompter prompter;
    ksrapo::SlipDocument slip(&prompter);
    ksrapo::StartupContext context(arguments, &slip);
    // The program composes itself: the window with its controls, then the features for it
    // (their controllers, commands, widgets and start-up steps).
    ksrapo::Form1 form(context);
    ksrapo::Features features(form);
    // Companion texts arrive on the single-instance channel; the window handles them from
    // start-up on (until then a text is answered as not handled).
    ksrapo::CompanionChannel channel;
    form.connectCompanionChannel(&channel);
    instance.setConnectionHandler([&channel](QLocalSocket* socket) { channel.serve(socket); });
    form.runStartup();

    // Nobody may be there to answer a kill: the window closes without asking about a changed
    // slip, whose draft is offered at the next start.
    QObject::connect(&termination, &ksrapo::TerminationSignals::terminationRequested, &form,
                     [&form] { form.endFromOutside(); });
    termination.deliver();
    // So does the end of the desktop session, and any other way out of the event loop. A session
    // manager that lets the program ask gets the question about a changed slip; キャンセル
    // cancels the logout.
#ifndef QT_NO_SESSIONMANAGER
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form, [&form](QSessionManager& manager) {
        const bool mayAsk = manager.allowsInteraction();
        if (!form.endSession(mayAsk))
            manager.cancel();
        if (mayAsk)
            manager.release();
    });
#endif
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] { form.shutDown(); });

    // Once shown, the window removes what interrupted writes left behind (queued after the
    // first paint).
    form.showAsSaved();
    return app.exec();
}
