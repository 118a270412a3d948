#pragma once
// The requests to end the program that do not come from its window: SIGTERM (a plain kill,
// a system shutdown), SIGHUP (the terminal or the session went away) and SIGINT (Ctrl+C in a
// terminal). Each is turned into a Qt signal on the main thread, so that the program ends
// the way closing its window ends it, instead of being killed with its settings unsaved.
//
// The signal handler only writes one byte into a socket pair (the one thing it may safely
// do); a socket notifier on the other end raises terminationRequested in the event loop.
#include <QObject>

class QSocketNotifier;

namespace ksrapo {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one object may exist at a time. When the socket pair cannot
    // be made the handlers are not installed and the signals keep their default action.
    // Requests wait until deliver() is called, so that one received while the program is
    // still starting ends it once it is ready, not halfway through its start.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool installed() const { return m_notifier != nullptr; }
    // From now on every request (those waiting included) raises terminationRequested in the
    // event loop.
    void deliver();

signals:
    // Raised in the event loop for every signal received (its number).
    void terminationRequested(int signalNumber);

private:
    void readPending();
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace ksrapo
