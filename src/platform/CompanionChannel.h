#pragma once
// Companion text messages between the programs of the family: a short text such as "123_1"
// (a Windows key code, "_", a shift state) that asks the receiving program to act as if that
// key had been pressed in its main window.
//
// Each program listens on the local channel of its main window's caption (ChannelName: a
// socket in a folder only the user can open). A message is the text in code page 932 followed
// by one NUL byte. The receiver runs its handler to the end and then answers one byte, so that
// the sender, like the sender of a window message, returns only once the command was handled.
// A connection from another user's process is closed without being read.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace ksrapo {

// The key code and shift state of a companion text "key_shift", each side read as a numeric
// value rounded halves to even (a NUL ends the text); nothing for a text without "_", with a
// number beyond the range of a whole number, or with any character outside ASCII (the
// companions write plain ASCII digits; a full-width "１２３_１" is no key).
struct CompanionKey {
    int keyCode = 0;
    int shift = 0;
};
std::optional<CompanionKey> parseCompanionText(const QString& text);

enum class CompanionSend {
    Handled,      // the receiver ran the command and answered
    NoReceiver,   // no program listens on that caption
    NotHandled,   // the receiver closed the connection without answering, or the time ran out
    Unencodable,  // the text holds a character code page 932 cannot hold; nothing was sent
};

class CompanionChannel : public QObject {
    Q_OBJECT
public:
    // The longest message a receiver reads; a longer one is no companion text.
    static constexpr int kMaxMessageBytes = 256;
    // How long a sender waits for the receiver's answer unless told otherwise.
    static constexpr int kDefaultReplyTimeoutMs = 120000;
    // A receiver keeps at most this many connections waiting for their message; one more
    // drops the oldest of them. A connection whose message is not complete within
    // kMessageTimeoutMs is closed. So a process that opens connections and sends nothing
    // cannot use up the program's open files.
    static constexpr int kMaxWaitingConnections = 32;
    static constexpr int kMessageTimeoutMs = 3000;

    using Handler = std::function<void(const QString& text)>;

    explicit CompanionChannel(QObject* parent = nullptr);
    ~CompanionChannel() override;

    // What a received text runs. Without a handler a message is read and answered unhandled.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Whether a text may be handled at this moment (the window: no question is open). A text
    // that may not waits, its sender with it, and so does every text after it, in the order
    // they came; they are handled one by one as soon as the check allows (it is asked again
    // every kRetryIntervalMs). At most kMaxWaitingMessages wait; one more is closed unhandled.
    // Without a check every text is handled at once.
    void setReadyCheck(std::function<bool(const QString& text)> check) { m_ready = std::move(check); }
    static constexpr int kMaxWaitingMessages = 64;
    static constexpr int kRetryIntervalMs = 100;

    // Listens on the channel of caption (a socket left by a program that died is replaced;
    // a running program on that caption is not). False when it cannot listen.
    bool listen(const QString& caption);
    // Takes over one connection accepted elsewhere (the single-instance server).
    void serve(QLocalSocket* socket);

    // Sends text to the program listening on caption and waits, up to replyTimeoutMs, until
    // it has handled it. While waiting, messages sent to this program are still handled (as a
    // window message sent while sending one is), but no user input is.
    static CompanionSend send(const QString& caption, const QString& text,
                              int replyTimeoutMs = kDefaultReplyTimeoutMs);
    // Waits until a program listens on caption, up to timeoutMs (0 = look once).
    static bool waitForReceiver(const QString& caption, int timeoutMs);

private:
    void readMessage(QLocalSocket* socket);
    void handle(QLocalSocket* socket, const QString& text);
    void handleWaiting();

    struct WaitingMessage {
        QPointer<QLocalSocket> socket;
        QString text;
    };

    Handler m_handler;
    std::function<bool(const QString&)> m_ready;
    // The messages read but not handled yet (a question was open), oldest first.
    QList<WaitingMessage> m_held;
    bool m_retryPlanned = false;
    // The connections whose message has not arrived yet, oldest first.
    QList<QPointer<QLocalSocket>> m_waiting;
    std::unique_ptr<QLocalServer> m_server;
};

// True when the process at the other end of a local socket runs as this user (always true
// where the system cannot tell).
bool peerIsSameUser(QLocalSocket* socket);

} // namespace ksrapo
