// A stand-in for the companion programs in end-to-end tests: started by a script in the test's
// program folder, it reads the exchange files the main program wrote, writes the ones a
// companion writes, and talks to the main program over the companion channel.
//
//   fake_companion addressbook        listens as モルカ; on "123_1" it reads add5r.sys, writes
//                                     add5.sys from moru-reply.sys of the program folder (with
//                                     {NAME} replaced by the customer name it read) and sends
//                                     "123_1" back to the main program
//   fake_companion postal ARG         as タピエ: ARG is "<caption>>>><postal code>"; writes
//                                     ynoC.sys (the code and the address in tapi-address.txt)
//                                     and sends "120_1" to <caption>
//   fake_companion silent             listens as モルカ, takes every message and never answers
//   fake_companion send CAPTION TEXT  sends TEXT; exit status 0 when it was handled
#include "common/DataLines.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/ChannelName.h"
#include "platform/CompanionChannel.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

using namespace ksrapo;

namespace {

const QString kMainCaption = QStringLiteral("ラポタ[Kobaluアプリ]");

QString programFile(const QString& name)
{
    return joinPath(programFolder(), name);
}

QString dataFile(const QString& name)
{
    return joinPath(locateDataFolder(), name);
}

int addressBook(QCoreApplication& app)
{
    CompanionChannel channel;
    channel.setHandler([&app](const QString& text) {
        if (text != QLatin1String("123_1"))
            return;
        const TextReadResult sent = readCp932Lines(dataFile(QStringLiteral("add5r.sys")));
        const QString name = sent.ok ? unescapeCommas(sent.lines.value(5)) : QStringLiteral("?");
        const TextReadResult reply = readCp932Lines(programFile(QStringLiteral("moru-reply.sys")));
        QStringList lines = reply.lines;
        for (QString& line : lines)
            line.replace(QStringLiteral("{NAME}"), name);
        writeCp932Lines(dataFile(QStringLiteral("add5.sys")), lines);
        CompanionChannel::send(kMainCaption, QStringLiteral("123_1"), 20000);
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    if (!channel.listen(QStringLiteral("モルカ[Kobaluアプリ]")))
        return 3;
    // Nobody talks to it: it goes away on its own.
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}

int postalSearch(const QString& argument)
{
    const qsizetype arrow = argument.indexOf(QStringLiteral(">>>"));
    const QString caption = arrow < 0 ? argument : argument.left(arrow);
    const QString code = arrow < 0 ? QString() : argument.mid(arrow + 3);
    QFile addressFile(programFile(QStringLiteral("tapi-address.txt")));
    const QString address = addressFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(addressFile.readAll()).trimmed() : QString();
    writeCp932Lines(dataFile(QStringLiteral("ynoC.sys")), {code, address});
    return CompanionChannel::send(caption, QStringLiteral("120_1"), 20000) == CompanionSend::Handled ? 0 : 1;
}

// A companion that hangs: it accepts and reads every message, and never answers one.
int silentAddressBook(QCoreApplication& app)
{
    QLocalServer server;
    if (!listenOnChannel(server, QStringLiteral("モルカ[Kobaluアプリ]")))
        return 3;
    QList<QLocalSocket*> kept;
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
            kept.append(socket);
        }
    });
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString role = args.value(0);
    if (role == QLatin1String("addressbook"))
        return addressBook(app);
    if (role == QLatin1String("silent"))
        return silentAddressBook(app);
    if (role == QLatin1String("postal"))
        return postalSearch(args.value(1));
    if (role == QLatin1String("send") && args.size() == 3)
        return CompanionChannel::send(args.at(1), args.at(2), 20000) == CompanionSend::Handled ? 0 : 1;
    return 2;
}
