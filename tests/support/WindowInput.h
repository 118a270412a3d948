#pragma once
// Keys and waiting as the window tests need them: a key pressed and released on a widget, text
// typed into whatever has the focus, events handled until something holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace ksrapo::test {

// Presses and releases key k (with its text) on w, then handles the events it caused.
inline void key(QWidget* w, int k, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
    QApplication::processEvents();
}

// Types text into the focused widget as a keyboard does, one key a character.
inline void type(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        key(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, QString(c));
    }
}

// Handles events until done() holds (true) or ms have passed (false).
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace ksrapo::test
