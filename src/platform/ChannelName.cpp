/*
 * Turns a window caption into a local-server name private to the user, and keeps a server
 * listening on it. The name is a hash of the caption, the user and any KSRAPO_APPDATA folder;
 * outside Windows it is a socket path in a folder only the user can open. listenOnChannel takes
 * the name over only from a program that no longer answers, and keepListening retries that claim
 * twice a second.
 */
#include "ChannelName.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace ksrapo {

namespace {

QString userIdentity()
{
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERDOMAIN") + u'\\' + qEnvironmentVariable("USERNAME");
#else
    return QString::number(::getuid());
#endif
}

#ifndef Q_OS_WIN
// A folder that only this user can open: the runtime folder when the system provides one
// (Qt checks that it is private), otherwise a private folder of our own in the temporary
// folder.
QString privateSocketFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    // Creates the folder if needed, then refuses it unless it is a real folder, not a link, and
    // owned by this user, before narrowing it to owner-only access.
    const auto ownFolder = [](const QString& path) {
        QDir().mkpath(path);
        const QFileInfo info(path);
        if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
            return false;
        return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString inTemp = QDir::tempPath() + QStringLiteral("/ksrapo-") + QString::number(::getuid());
    if (ownFolder(inTemp))
        return inTemp;
    // Someone else holds that name in the shared temporary folder: use the home folder.
    const QString inHome = QDir::homePath() + QStringLiteral("/.ksrapo-run");
    ownFolder(inHome);
    return inHome;
}
#endif

} // namespace

QString localChannelName(const QString& caption)
{
    QByteArray key = caption.toUtf8();
    key += '\n';
    key += userIdentity().toUtf8();
    const QString redirected = qEnvironmentVariable("KSRAPO_APPDATA");
    if (!redirected.isEmpty()) {
        key += '\n';
        key += QDir::cleanPath(QDir(redirected).absolutePath()).toUtf8();
    }
    // The name is "ksrapo-" and the first 20 hex digits of the key's SHA-256, 27 characters
    // whatever the caption's length.
    const QString name = QStringLiteral("ksrapo-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(20));
#ifdef Q_OS_WIN
    return name;
#else
    return privateSocketFolder() + u'/' + name;
#endif
}

bool channelAnswers(const QString& caption, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(localChannelName(caption));
    const bool answered = probe.waitForConnected(timeoutMs);
    probe.abort();
    return answered;
}

bool listenOnChannel(QLocalServer& server, const QString& caption)
{
    const QString name = localChannelName(caption);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (server.listen(name))
        return true;
    // The name is taken: a program that connects within 500 ms is alive and keeps it; otherwise
    // the socket is left over, so it is removed and listening is tried again.
    if (channelAnswers(caption, 500))
        return false;
    QLocalServer::removeServer(name);
    return server.listen(name);
}

void keepListening(QLocalServer& server, const QString& caption)
{
    // The timer is a child of the server, so it ends with it; every 500 ms a stopped server tries
    // again, and a failed try is repeated on the next tick.
    auto* watch = new QTimer(&server);
    watch->setInterval(500);
    QObject::connect(watch, &QTimer::timeout, &server, [&server, caption] {
        if (!server.isListening())
            listenOnChannel(server, caption);
    });
    watch->start();
}

} // namespace ksrapo
