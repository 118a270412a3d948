/*
 * Turns SIGTERM, SIGHUP and SIGINT into terminationRequested on Unix: the handler writes each
 * signal number as one byte into a nonblocking socket pair, and deliver() enables the notifier on
 * the other end, so that readPending drains the bytes and emits once per byte. The pair and the
 * saved earlier handlers are file-level state, so the destructor restores the handlers before it
 * closes the pair. On other platforms every member does nothing.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ksrapo {

#if defined(Q_OS_UNIX)

namespace {

// [0] is written by the handler, [1] read by the notifier.
int g_pair[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction g_previous[3];

extern "C" void onTerminationSignal(int signalNumber)
{
    // write can change errno, and the interrupted code must find its own errno afterwards.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pair only means that a request is already waiting: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // An open pair means another object already owns the handlers. This one then stays
    // uninstalled, with a null notifier.
    if (g_pair[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pair) != 0)
        return;
    for (int fd : g_pair)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // The earlier handlers come back before the pair is closed, so no handler writes into a closed
    // descriptor.
    for (int i = 0; i < 3; ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    for (int& fd : g_pair) {
        ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::deliver()
{
    if (m_notifier)
        m_notifier->setEnabled(true);
}

void TerminationSignals::readPending()
{
    unsigned char bytes[16];
    for (;;) {
        // The end is nonblocking, so read returns -1 once it is empty instead of blocking the
        // event loop.
        const ssize_t n = ::read(g_pair[1], bytes, sizeof bytes);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            emit terminationRequested(bytes[i]);
    }
}

#else

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {}
TerminationSignals::~TerminationSignals() = default;
void TerminationSignals::deliver() {}
void TerminationSignals::readPending() {}

#endif

} // namespace ksrapo
