#pragma once

#include "support/error.h"

#include <QMessageBox>

// Modal boxes. Their texts hold names and paths from outside, so they are never taken as rich text.

void inform(QWidget* parent, const QString& title, const QString& text);
void warn(QWidget* parent, const QString& title, const QString& text);
void alert(QWidget* parent, const QString& title, const QString& text);

inline void notice(QWidget* parent, const QString& text)
{
    inform(parent, "提示", text);
}

inline void success(QWidget* parent, const QString& text)
{
    inform(parent, "成功", text);
}

/// Asks Yes or No; closing the box is No.
bool confirm(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButton default_button = QMessageBox::No);

/// A "错误" box, and the same text on the standard error stream.
void report_failure(QWidget* parent, const QString& text);

/// Runs `action` and reports whatever it throws after `prefix`; no exception may cross Qt's event loop.
/// After a failure the result is empty.
template <typename Action>
auto guarded(QWidget* parent, const QString& prefix, Action&& action) -> decltype(action())
{
    try {
        return action();
    } catch (const std::exception& error) {
        report_failure(parent, prefix + error_text(error));
        return decltype(action())();
    }
}

/// Connects a signal to a window's handler through the guard. The handler may leave out the arguments.
template <typename Sender, typename Signal, typename Window, typename... Arguments>
void wire(Sender* sender, Signal signal, Window* window, void (Window::*handler)(Arguments...))
{
    QObject::connect(sender, signal, window, [window, handler](Arguments... arguments) {
        guarded(window, {}, [&] { (window->*handler)(arguments...); });
    });
}
