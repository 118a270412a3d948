#include "platform/ui/DataRootWaitCursor.h"

#include "common/DataRootLock.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

namespace ksrapo {

void showBusyCursorWhileWaitingForDataRoot()
{
    DataRootLock::setWaitIndicator([](bool waiting) {
        if (waiting) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            // The cursor changes on screen before the wait blocks the event loop.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            QGuiApplication::restoreOverrideCursor();
        }
    });
}

} // namespace ksrapo
