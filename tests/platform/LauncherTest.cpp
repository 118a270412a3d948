#include "platform/Launcher.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// Sets or clears KSRAPO_NO_LAUNCH for one test and puts the old value back.
class LaunchMode {
public:
    explicit LaunchMode(bool recording) : m_old(qgetenv("KSRAPO_NO_LAUNCH"))
    {
        if (recording)
            qputenv("KSRAPO_NO_LAUNCH", "1");
        else
            qunsetenv("KSRAPO_NO_LAUNCH");
        Launcher::clearRecordedLaunches();
    }
    ~LaunchMode()
    {
        qputenv("KSRAPO_NO_LAUNCH", m_old);
        Launcher::clearRecordedLaunches();
    }

private:
    QByteArray m_old;
};

TEST(Launcher, RecordsRequestsInOrderInsteadOfStarting)
{
    LaunchMode mode(true);
    ASSERT_TRUE(Launcher::isRecording());
    const QString program = QStringLiteral("/nonexistent/ksmoru");
    EXPECT_TRUE(Launcher::startProgram(program, {QStringLiteral("kapp5")}, LaunchWindow::Minimised));
    EXPECT_TRUE(Launcher::openWithAssociatedProgram(QStringLiteral("/tmp/伝票.csv")));
    EXPECT_TRUE(Launcher::openWithAssociatedProgram(QStringLiteral("https://example.jp/")));

    const QList<LaunchRequest> expected = {
        {LaunchKind::Program, program, {QStringLiteral("kapp5")}, LaunchWindow::Minimised},
        {LaunchKind::AssociatedOpen, QStringLiteral("/tmp/伝票.csv"), {}, LaunchWindow::Normal},
        {LaunchKind::AssociatedOpen, QStringLiteral("https://example.jp/"), {}, LaunchWindow::Normal},
    };
    EXPECT_EQ(Launcher::recordedLaunches(), expected);
    Launcher::clearRecordedLaunches();
    EXPECT_TRUE(Launcher::recordedLaunches().isEmpty());

    // Any other value of the variable starts for real.
    qputenv("KSRAPO_NO_LAUNCH", "0");
    EXPECT_FALSE(Launcher::isRecording());
}

#ifndef Q_OS_WIN
TEST(Launcher, StartsAProgramDetachedAndReportsAMissingOne)
{
    test::Sandbox box;
    LaunchMode mode(false);
    const QString marker = box.root() + QStringLiteral("/started");
    ASSERT_TRUE(Launcher::startProgram(QStringLiteral("/bin/sh"),
                                       {QStringLiteral("-c"), QStringLiteral("echo ok > \"$0\""), marker}));
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(marker) && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));

    EXPECT_FALSE(Launcher::startProgram(box.programFolder() + QStringLiteral("/missing")));
    EXPECT_FALSE(Launcher::startProgram(QString()));
    EXPECT_FALSE(Launcher::openWithAssociatedProgram(QString()));
    EXPECT_TRUE(Launcher::recordedLaunches().isEmpty());
}
#endif

TEST(Launcher, AddressesStayAddressesEverythingElseIsALocalFile)
{
    struct Case {
        const char* target;
        const char* url;
    };
    const Case cases[] = {
        {"https://www.example.jp/ksrapo", "https://www.example.jp/ksrapo"},
        {"http://example.jp", "http://example.jp"},
        {"mailto:info@example.jp", "mailto:info@example.jp"},
        {"/home/u/デスクトップ/伝票.txt", "file:///home/u/デスクトップ/伝票.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Launcher::urlFor(QString::fromUtf8(c.target)), QUrl(QString::fromUtf8(c.url)));
    }
    // A relative name is taken against the current folder; a drive letter is no scheme.
    EXPECT_EQ(Launcher::urlFor(QStringLiteral("ksrapo.htm")),
              QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("ksrapo.htm"))));
    EXPECT_TRUE(Launcher::urlFor(QStringLiteral("C:/ksrapo28/ksrapo.htm")).isLocalFile());
}

TEST(Launcher, ProgramInProgramFolder)
{
    test::Sandbox box;
    const QString path = Launcher::programInProgramFolder(QStringLiteral("ksmoru"));
#ifdef Q_OS_WIN
    EXPECT_EQ(path, QDir::cleanPath(box.programFolder()) + QStringLiteral("/ksmoru.exe"));
#else
    EXPECT_EQ(path, QDir::cleanPath(box.programFolder()) + QStringLiteral("/ksmoru"));
#endif
}

} // namespace
