#pragma once
// The local channel of a window: every program of the family listens on a local server
// (a socket in a folder only the user can open, a named pipe on Windows) whose name is
// derived from its main window's caption and the user, so that a companion finds a window
// by its caption as it always has. When KSRAPO_APPDATA redirects the application-data
// folder, that folder takes part in the name too, so that a sandboxed copy (a test, a
// portable install) never meets the user's real one.
#include <QString>

class QLocalServer;

namespace ksrapo {

QString localChannelName(const QString& caption);

// Whether a program listens on the channel of caption now (it accepts a connection within
// timeoutMs).
bool channelAnswers(const QString& caption, int timeoutMs);

// Makes server listen, for this user only, on the channel of caption. A socket left behind by
// a program that died is replaced; one that a running program answers on is not. False when
// it cannot listen.
bool listenOnChannel(QLocalServer& server, const QString& caption);

// Keeps a listening server listening for as long as it lives: a server that stopped (Qt closes
// it, and removes its socket, when accepting a connection fails, as it does while the
// program's open files are used up) listens again as soon as the system lets it.
void keepListening(QLocalServer& server, const QString& caption);

} // namespace ksrapo
