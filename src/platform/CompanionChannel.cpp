#include "platform/CompanionChannel.h"

#include "common/Numeric.h"
#include "common/TextFile.h"
#include "platform/ChannelName.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace ksrapo {

namespace {

constexpr char kHandledReply = '\x06';
const char* const kBufferProperty = "ksrapoCompanionBuffer";

std::optional<int> wholeNumberOf(QStringView text)
{
    const ExactNumber value = exactValue(text);
    if (value.overflowed())
        return std::nullopt;
    const qint64 n = value.roundedHalfEven();
    if (n < INT_MIN || n > INT_MAX)
        return std::nullopt;
    return int(n);
}

} // namespace

std::optional<CompanionKey> parseCompanionText(const QString& text)
{
    // A trailing NUL ends the text, as it ends the number in the message.
    QString t = text;
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    const qsizetype bar = t.indexOf(QLatin1Char('_'));
    if (bar < 0)
        return std::nullopt;
    // The numeric reading takes full-width digits as a typed field would; a key is ASCII.
    for (const QChar c : t)
        if (c.unicode() >= 0x80)
            return std::nullopt;
    // Each side is read as a numeric value: "abc_1" is key 0, which no window acts on.
    const QStringView key = QStringView(t).left(bar);
    const QStringView shift = QStringView(t).mid(bar + 1);
    const std::optional<int> k = wholeNumberOf(key);
    const std::optional<int> s = wholeNumberOf(shift);
    if (!k || !s)
        return std::nullopt;
    return CompanionKey{*k, *s};
}

bool peerIsSameUser(QLocalSocket* socket)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t size = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}

CompanionChannel::CompanionChannel(QObject* parent) : QObject(parent) {}

CompanionChannel::~CompanionChannel()
{
    if (m_server)
        m_server->close();
}

bool CompanionChannel::listen(const QString& caption)
{
    auto server = std::make_unique<QLocalServer>();
    if (!listenOnChannel(*server, caption))
        return false;
    keepListening(*server, caption);
    connect(server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
    m_server = std::move(server);
    return true;
}

void CompanionChannel::serve(QLocalSocket* socket)
{
    if (!peerIsSameUser(socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Room for this connection: the oldest one still waiting for its message gives way.
    m_waiting.removeAll(nullptr);
    while (m_waiting.size() >= kMaxWaitingConnections) {
        const QPointer<QLocalSocket> oldest = m_waiting.takeFirst();
        if (oldest) {
            oldest->abort();
            oldest->deleteLater();
        }
    }
    m_waiting.append(socket);
    // A message is a few bytes: one that has not arrived in time will not come.
    QTimer::singleShot(kMessageTimeoutMs, socket, [this, socket] {
        if (!m_waiting.contains(socket))
            return;
        m_waiting.removeAll(socket);
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
    if (socket->bytesAvailable() > 0)
        readMessage(socket);
}

void CompanionChannel::readMessage(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer += socket->read(kMaxMessageBytes + 1 - buffer.size());
    const qsizetype nul = buffer.indexOf('\0');
    if (nul < 0) {
        if (buffer.size() > kMaxMessageBytes) {
            m_waiting.removeAll(socket);
            socket->abort();
            return;
        }
        socket->setProperty(kBufferProperty, buffer);
        return;
    }
    // One message per connection: nothing more is read from it, and it no longer waits.
    m_waiting.removeAll(socket);
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->setProperty(kBufferProperty, QVariant());
    const QString text = decodeCp932(buffer.left(nul));
    // A message that may not run now (a question is open), or one behind such a message,
    // waits for its turn instead of opening a question over the question.
    if (m_handler && (!m_held.isEmpty() || (m_ready && !m_ready(text)))) {
        if (m_held.size() >= kMaxWaitingMessages) {
            socket->abort();
            return;
        }
        m_held.append(WaitingMessage{socket, text});
        if (!m_retryPlanned) {
            m_retryPlanned = true;
            QTimer::singleShot(kRetryIntervalMs, this, &CompanionChannel::handleWaiting);
        }
        return;
    }
    handle(socket, text);
}

void CompanionChannel::handle(QLocalSocket* socket, const QString& text)
{
    const QPointer<QLocalSocket> guard(socket);
    const bool handled = bool(m_handler);
    if (m_handler)
        m_handler(text);
    if (!guard)
        return;
    if (handled) {
        socket->write(&kHandledReply, 1);
        socket->flush();
    }
    socket->disconnectFromServer();
}

void CompanionChannel::handleWaiting()
{
    m_retryPlanned = false;
    while (!m_held.isEmpty()) {
        const WaitingMessage& next = m_held.constFirst();
        // A sender that gave up waiting has its answer already: nothing runs for it.
        if (!next.socket || next.socket->state() != QLocalSocket::ConnectedState) {
            m_held.removeFirst();
            continue;
        }
        if (m_ready && !m_ready(next.text)) {
            m_retryPlanned = true;
            QTimer::singleShot(kRetryIntervalMs, this, &CompanionChannel::handleWaiting);
            return;
        }
        const WaitingMessage taken = m_held.takeFirst();
        handle(taken.socket, taken.text);
        // The command may have opened a question; the next one waits for it (checked above).
    }
}

bool CompanionChannel::waitForReceiver(const QString& caption, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (channelAnswers(caption, 200))
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
}

CompanionSend CompanionChannel::send(const QString& caption, const QString& text, int replyTimeoutMs)
{
    bool encodable = true;
    QByteArray bytes = encodeCp932(text, &encodable);
    if (!encodable)
        return CompanionSend::Unencodable;
    bytes.append('\0');

    QLocalSocket socket;
    socket.connectToServer(localChannelName(caption));
    if (!socket.waitForConnected(2000))
        return CompanionSend::NoReceiver;
    socket.write(bytes);
    if (!socket.waitForBytesWritten(2000))
        return CompanionSend::NotHandled;

    // Waiting in an event loop keeps this program's own channel served, so that two
    // programs sending to each other at the same moment do not wait for each other.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    if (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) {
        timer.start(replyTimeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    char reply = 0;
    const bool answered = socket.read(&reply, 1) == 1 && reply == kHandledReply;
    socket.abort();
    return answered ? CompanionSend::Handled : CompanionSend::NotHandled;
}

} // namespace ksrapo
