/*
 * Shows modal message boxes that differ in icon and buttons. The functions all end in show_box,
 * which blocks until the box is closed and returns the button that closed it.
 */
#include "core/widgets/message_boxes.h"

#include "support/console.h"

namespace {

int show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton default_button = QMessageBox::Ok)
{
    QMessageBox box(icon, title, text, buttons, parent);
    // Otherwise Qt would guess the format, and a name that holds tags would be shown as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(default_button);
    return box.exec();
}

} // namespace

void inform(QWidget* parent, const QString& title, const QString& text)
{
    show_box(parent, QMessageBox::Information, title, text);
}

void warn(QWidget* parent, const QString& title, const QString& text)
{
    show_box(parent, QMessageBox::Warning, title, text);
}

void alert(QWidget* parent, const QString& title, const QString& text)
{
    show_box(parent, QMessageBox::Critical, title, text);
}

bool confirm(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButton default_button)
{
    return show_box(parent, icon, title, text, QMessageBox::Yes | QMessageBox::No, default_button)
           == QMessageBox::Yes;
}

void report_failure(QWidget* parent, const QString& text)
{
    // Printed first, because alert returns only after the user has closed the box.
    print_line(text, stderr);
    alert(parent, "错误", text);
}
