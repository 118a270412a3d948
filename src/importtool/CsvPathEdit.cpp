/*
 * A line edit that takes dropped URLs and reports them as paths through filesDropped, leaving
 * other drops to QLineEdit. Drag enter and drag move both have to accept URL drags, or the drop
 * never arrives.
 */
#include "importtool/CsvPathEdit.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QUrl>

namespace ksrapo::rapotool {

CsvPathEdit::CsvPathEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(true);
}

void CsvPathEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void CsvPathEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        QLineEdit::dragMoveEvent(event);
}

void CsvPathEdit::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.append(url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString());
    event->acceptProposedAction();
    emit filesDropped(paths);
}

} // namespace ksrapo::rapotool
