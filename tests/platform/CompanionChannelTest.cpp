#include "platform/ChannelName.h"
#include "platform/CompanionChannel.h"
#include "support/RawSenders.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ksrapo;

namespace {

const QString kCaption = QStringLiteral("テスト先[Kobaluアプリ]");

TEST(CompanionText, ReadsKeyAndShiftAsNumbers)
{
    struct Case {
        QString text;
        std::optional<std::pair<int, int>> key;
    } cases[] = {
        {QStringLiteral("123_1"), std::pair{123, 1}},
        {QStringLiteral("65_0"), std::pair{65, 0}},
        {QString::fromUtf16(u"118_1\0", 6), std::pair{118, 1}},  // the NUL of the message ends it
        {QStringLiteral(" 120 _ 1 "), std::pair{120, 1}},         // blanks are ignored in numbers
        {QStringLiteral("122.5_1"), std::pair{122, 1}},           // halves to even
        {QStringLiteral("123_1_2"), std::pair{123, 1}},           // the first "_" divides
        {QStringLiteral("abc_1"), std::pair{0, 1}},               // no number reads as 0
        {QStringLiteral("1231"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("SEND"), std::nullopt},
        {QStringLiteral("99999999999_1"), std::nullopt},
        // Only ASCII makes a key: full-width digits (which a typed number would take) do not.
        {QStringLiteral("１２３_１"), std::nullopt},
        {QStringLiteral("123_１"), std::nullopt},
        {QStringLiteral("１２３_1"), std::nullopt},
        {QStringLiteral("123_1　"), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CompanionKey> key = parseCompanionText(c.text);
        ASSERT_EQ(key.has_value(), c.key.has_value()) << c.text.toStdString();
        if (key) {
            EXPECT_EQ(key->keyCode, c.key->first) << c.text.toStdString();
            EXPECT_EQ(key->shift, c.key->second) << c.text.toStdString();
        }
    }
}

TEST(CompanionChannel, SenderReturnsOnlyOnceTheReceiverHandledTheText)
{
    test::Sandbox box;
    CompanionChannel receiver;
    QStringList received;
    bool senderWaited = false;
    receiver.setHandler([&](const QString& text) {
        received << text;
        // Still inside the handler: the sender has not been answered yet.
        senderWaited = true;
    });
    ASSERT_TRUE(receiver.listen(kCaption));
    EXPECT_TRUE(CompanionChannel::waitForReceiver(kCaption, 0));

    EXPECT_EQ(CompanionChannel::send(kCaption, QStringLiteral("123_1"), 5000), CompanionSend::Handled);
    EXPECT_TRUE(senderWaited);
    EXPECT_EQ(CompanionChannel::send(kCaption, QStringLiteral("全角＿テキスト"), 5000), CompanionSend::Handled);
    EXPECT_EQ(received, (QStringList{QStringLiteral("123_1"), QStringLiteral("全角＿テキスト")}));

    // A text code page 932 cannot hold is not sent at all.
    EXPECT_EQ(CompanionChannel::send(kCaption, QStringLiteral("😀_1"), 5000), CompanionSend::Unencodable);
    EXPECT_EQ(received.size(), 2);

    // No handler (before start-up or after shutdown): read, but answered as not handled.
    receiver.setHandler({});
    EXPECT_EQ(CompanionChannel::send(kCaption, QStringLiteral("123_1"), 5000), CompanionSend::NotHandled);
}

// Each message runs a command that asks a question. Messages that come while one is open wait
// for it, one question at a time, instead of piling questions over each other.
TEST(CompanionChannel, MessagesWaitWhileAQuestionIsOpen)
{
    test::Sandbox box;
    CompanionChannel receiver;
    int open = 0, mostOpen = 0, handled = 0;
    receiver.setHandler([&](const QString&) {
        mostOpen = std::max(mostOpen, ++open);
        QMessageBox question(QMessageBox::Question, QStringLiteral("テスト"), QStringLiteral("よろしいですか？"),
                             QMessageBox::Yes | QMessageBox::No);
        QTimer::singleShot(30, &question, [&question] { question.done(QMessageBox::Yes); });
        question.exec();
        --open;
        ++handled;
    });
    receiver.setReadyCheck([](const QString&) { return QApplication::activeModalWidget() == nullptr; });
    ASSERT_TRUE(receiver.listen(kCaption));

    constexpr int kMessages = 40;  // fewer than may wait
    test::RawSenders senders(localChannelName(kCaption));
    senders.start("123_1", kMessages);
    QElapsedTimer t;
    t.start();
    while ((!senders.done() || senders.answered() < kMessages) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    senders.join();
    EXPECT_FALSE(senders.failed());
    EXPECT_EQ(senders.answered(), kMessages);
    EXPECT_EQ(handled, kMessages);
    EXPECT_EQ(mostOpen, 1);
}

TEST(CompanionChannel, NobodyListeningIsToldAtOnce)
{
    test::Sandbox box;
    EXPECT_FALSE(CompanionChannel::waitForReceiver(kCaption, 300));
    EXPECT_EQ(CompanionChannel::send(kCaption, QStringLiteral("123_1"), 1000), CompanionSend::NoReceiver);
}

TEST(CompanionChannel, AnOverlongMessageIsDropped)
{
    test::Sandbox box;
    CompanionChannel receiver;
    int calls = 0;
    receiver.setHandler([&](const QString&) { ++calls; });
    ASSERT_TRUE(receiver.listen(kCaption));
    const QString longText(CompanionChannel::kMaxMessageBytes + 10, QLatin1Char('1'));
    EXPECT_EQ(CompanionChannel::send(kCaption, longText, 3000), CompanionSend::NotHandled);
    EXPECT_EQ(calls, 0);
}

TEST(CompanionChannel, SocketLivesInAFolderOnlyThisUserCanOpen)
{
    test::Sandbox box;
    CompanionChannel receiver;
    ASSERT_TRUE(receiver.listen(kCaption));
    const QFileInfo socket(localChannelName(kCaption));
    const QFileInfo folder(socket.absolutePath());
    EXPECT_EQ(folder.ownerId(), ::getuid());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(folder.permissions() & others, QFile::Permissions()) << folder.absoluteFilePath().toStdString();
}

// Connects as the user nobody to the socket at path and sends a companion text; the child's
// exit status is 0 when it could connect and send, 1 when the connection was refused.
int sendAsAnotherUser(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(1);
        const char message[] = "123_1";
        ::_exit(::write(fd, message, sizeof message) == sizeof message ? 0 : 1);
    }
    // The parent keeps serving its channel while the child tries.
    int status = 0;
    const QDeadlineTimer deadline(5000);
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int k = 0; k < 10; ++k)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CompanionChannel, AnotherUsersProcessCannotDriveTheProgram)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "switching to another user needs root; the folder's mode is checked above";
    test::Sandbox box;
    CompanionChannel receiver;
    int calls = 0;
    receiver.setHandler([&](const QString&) { ++calls; });
    ASSERT_TRUE(receiver.listen(kCaption));
    // The channel's own socket: the private folder keeps the other user out.
    EXPECT_EQ(sendAsAnotherUser(localChannelName(kCaption)), 1);
    EXPECT_EQ(calls, 0);

    // Even a socket that the other user can reach is not served to them.
    QTemporaryDir open;
    QFile::setPermissions(open.path(), QFile::Permissions(0x7777));
    QLocalServer exposed;
    exposed.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(exposed.listen(open.path() + QStringLiteral("/open.sock")));
    QObject::connect(&exposed, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = exposed.nextPendingConnection())
            receiver.serve(s);
    });
    EXPECT_EQ(sendAsAnotherUser(exposed.fullServerName()), 0);  // it could connect and write
    EXPECT_EQ(calls, 0);                                        // but nothing was handled
}

} // namespace
