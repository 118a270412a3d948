// The busy cursor while a window waits for the lock of a shared data root: on during the
// wait, gone after it, whether the lock came free or the wait gave up.
#include "common/DataRootLock.h"
#include "platform/ui/DataRootWaitCursor.h"
#include "support/TestSupport.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace ksrapo;

TEST(DataRootWaitCursor, IsTheWaitCursorForTheWholeWaitAndGoneAfterIt)
{
    test::Sandbox box;
    const QString folder = QDir(box.root()).filePath(QStringLiteral("ラポタ_Data/ファイル_Data"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString lockPath = DataRootLock::pathFor(folder);
    ASSERT_TRUE(test::writeAll(lockPath, DataRootLock::ownerContent(
                                             {QStringLiteral("other-pc"), 1, QDateTime::currentMSecsSinceEpoch()})));
    showBusyCursorWhileWaitingForDataRoot();

    // The wait shows the cursor before it blocks: a timer due then sees it.
    std::optional<Qt::CursorShape> seen;
    QTimer::singleShot(0, [&] {
        const QCursor* c = QGuiApplication::overrideCursor();
        seen = c ? c->shape() : Qt::ArrowCursor;
    });
    {
        DataRootLock lock(folder, 100);
        EXPECT_TRUE(lock.busy());
    }
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(*seen, Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Free at once: no wait, no cursor.
    ASSERT_TRUE(QFile::remove(lockPath));
    seen.reset();
    QTimer::singleShot(0, [&] { seen = Qt::ArrowCursor; });
    {
        DataRootLock lock(folder, 100);
        EXPECT_TRUE(lock.held());
    }
    EXPECT_FALSE(seen.has_value());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    DataRootLock::setWaitIndicator({});
}
