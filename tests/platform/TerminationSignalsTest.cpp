// Termination signals arrive in the event loop, one request per signal.
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(TerminationSignals, EachSignalBecomesOneRequestInTheEventLoop)
{
    QList<int> received;
    {
        ksrapo::TerminationSignals termination;
        ASSERT_TRUE(termination.installed());
        QObject::connect(&termination, &ksrapo::TerminationSignals::terminationRequested,
                         [&](int signalNumber) { received.append(signalNumber); });
        // The process goes on: the handler only notes the signal, and the requests wait
        // until they are to be delivered.
        ASSERT_EQ(::raise(SIGTERM), 0);
        ASSERT_EQ(::raise(SIGHUP), 0);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_TRUE(received.isEmpty());
        termination.deliver();
        QElapsedTimer t;
        t.start();
        while (received.size() < 2 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(received, (QList<int>{SIGTERM, SIGHUP}));

    // Once the object is gone the signals have their old action again.
    struct sigaction now = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace
