#pragma once
// The main window after its start-up, shown and active, in folders of its own.
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "slip/SlipDocument.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace ksrapo::test {

// The main window of one session, started in the folders the caller has set up (a restart
// is a second session in the same folders).
struct StartedSession {
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    StartupContext ctx{{}, &doc};
    ProgramWindow form{ctx};
    StartedSession()
    {
        form.runStartup();
        form.show();
        QApplication::processEvents();
    }
};

class StartedWindow : public ::testing::Test {
protected:
    StartedWindow() : doc(&prompter), ctx({}, &doc), form(ctx)
    {
        form.runStartup();
        form.show();
        form.activateWindow();
        QApplication::processEvents();
    }

    Sandbox box;
    ScriptedPrompter prompter;
    SlipDocument doc;
    StartupContext ctx;
    ProgramWindow form;
};

} // namespace ksrapo::test
