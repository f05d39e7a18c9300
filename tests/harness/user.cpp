/*
 * Plays the person at the screen: sends clicks and keys to the widgets and answers the dialogs
 * they open. An event filter on the whole application notices each dialog as it is shown and
 * queues its answer, which runs once the dialog's own event loop turns. Message boxes are noted in
 * `_boxes`, which `perform` hands to the caller. Choices and answers wait in queues, so they must
 * be set before the action that opens the dialog.
 */
#include "harness/user.h"

#include "core/qzb/qzb.h"
#include "core/utilities/money.h"
#include "platform/process.h"
#include "support/text.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QTest>
#include <QTimer>

namespace {

// Indexed by the icon's value, from `NoIcon` = 0 to `Question` = 4. `answer_box` notes boxes in
// this same form, so tests can compare them with `info_box` and its like.
QString box_text(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    const QStringList kinds = {"plain", "information", "warning", "critical", "question"};
    return kinds[icon] + " [" + title + "] " + text;
}

/// Only the active window has a focus, and a dialog that closes leaves none active.
void activate(QWidget* widget)
{
    QApplication::setActiveWindow(widget->window());
}

} // namespace

std::unique_ptr<QApplication> create_offscreen_application(int& argc, char** argv)
{
    // Qt reads the platform when the application is created, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    qputenv("QT_LOGGING_RULES", "default.warning=false"); // what the offscreen platform does not support
    platform::prepare_process();
    auto app = create_application(argc, argv);
    // Tests close windows as they go, and closing the last one would otherwise ask the application
    // to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

QString info_box(const QString& text, const QString& title)
{
    return box_text(QMessageBox::Information, title, text);
}

QString warning_box(const QString& text, const QString& title)
{
    return box_text(QMessageBox::Warning, title, text);
}

QString error_box(const QString& text, const QString& title)
{
    return box_text(QMessageBox::Critical, title, text);
}

QString question_box(const QString& text, const QString& title)
{
    return box_text(QMessageBox::Question, title, text);
}

User::User()
{
    // The application object must exist before a `User` is made.
    qApp->installEventFilter(this);
}

QStringList User::perform(const std::function<void()>& action)
{
    // Calls may nest, for instance from `on_dialog`: the inner one starts with an empty list and
    // returns only its own boxes, and the outer list is then put back.
    const QStringList earlier = std::exchange(_boxes, {});
    action();
    // Lets events queued by the action run now, so that the boxes they open still belong to it.
    QApplication::processEvents();
    return std::exchange(_boxes, earlier);
}

QStringList User::click(QWidget* widget, QPoint position)
{
    activate(widget);
    // These react on their indicator and label only, and the centre of a wide one may be blank.
    // This replaces any position given.
    if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget))
        position = {8, widget->height() / 2};
    return perform([&] { QTest::mouseClick(widget, Qt::LeftButton, {}, position); });
}

QStringList User::drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers)
{
    activate(widget);
    return perform([&] {
        QTest::mousePress(widget, Qt::LeftButton, modifiers, from);
        // A hand's move comes after the widget has painted what the press did: a line edit places a point in
        // its text by what it last painted.
        QApplication::processEvents();
        // QTest moves only the cursor of a widget, and sends no event, so the move is sent as the system
        // would.
        QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        // Marks the move as coming from the window system. It goes through `notify` because
        // `sendEvent` would clear the mark.
        QSpontaneKeyEvent::setSpontaneous(&move);
        QApplication::instance()->notify(widget, &move);
        QTest::mouseRelease(widget, Qt::LeftButton, modifiers, to);
    });
}

QStringList User::click_cell(QTableView* view, int row, int column, Qt::KeyboardModifiers modifiers)
{
    activate(view);
    const QModelIndex cell = view->model()->index(row, column);
    // The cell must be in view before its rectangle is taken, or the click would land outside the
    // viewport.
    view->scrollTo(cell);
    return perform([&] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(cell).center());
    });
}

QStringList User::click_row_number(QTableView* view, int row)
{
    // Does not scroll, so the row must already be in view.
    return click(view->verticalHeader()->viewport(), {5, view->rowViewportPosition(row) + 10});
}

QStringList User::click_header(QTableView* view, int column)
{
    // 20 pixels in keeps clear of the section's edge, where a press would start a resize.
    return click(view->horizontalHeader()->viewport(), {view->columnViewportPosition(column) + 20, 10});
}

void User::type(QLineEdit* input, const QString& text)
{
    activate(input);
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    // Sent as text with an unknown key, since characters such as Chinese ones have no key code.
    for (const QString& character : characters(text))
        QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, character, {});
}

User& User::choosing(const QString& text)
{
    _choices.push_back(text);
    return *this;
}

User& User::answering(QMessageBox::StandardButton button)
{
    _answers.push_back(button);
    return *this;
}

User& User::in_picker(std::function<void(Qzb&)> work)
{
    _picker_work = std::move(work);
    return *this;
}

bool User::eventFilter(QObject* object, QEvent* event)
{
    // A spontaneous show comes from the window system for a dialog that is already open, and must
    // not bring a second answer.
    if (event->type() == QEvent::Show && !event->spontaneous()) {
        // Waits for the event loop, as `exec` has not started its own during the show event. With
        // the dialog as context the call is dropped if the dialog is gone by then.
        if (auto* dialog = qobject_cast<QDialog*>(object))
            QTimer::singleShot(0, dialog, [this, dialog] { answer(*dialog); });
    }
    return false;
}

void User::answer(QDialog& dialog)
{
    if (auto* picker = qobject_cast<Qzb*>(&dialog)) {
        // Emptied before it runs, so the work serves one opening only.
        if (_picker_work)
            std::exchange(_picker_work, {})(*picker);
        return picker->reject();
    }

    auto* box = qobject_cast<QMessageBox*>(&dialog);
    // A message box never uses up a choice, so one that comes first leaves it for the dialog it
    // was meant for.
    const bool chooses = !box && !_choices.empty();
    if (chooses) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            // Otherwise an existing file would bring up another question on accepting.
            files->setOption(QFileDialog::DontConfirmOverwrite);
            // The name of the line edit inside Qt's own file dialog; a native dialog has none. The
            // absolute path makes the dialog's current folder irrelevant.
            files->findChild<QLineEdit*>("fileNameEdit")
                ->setText(QFileInfo(_choices.front()).absoluteFilePath());
        } else {
            // A choice may wait only for a file dialog or an input dialog, as the cast gives null
            // for others.
            qobject_cast<QInputDialog*>(&dialog)->setTextValue(_choices.front());
        }
        _choices.pop_front();
    }
    // Comes after the choice is filled in and before the dialog closes, so it sees what will be
    // accepted.
    if (on_dialog)
        on_dialog(dialog);
    if (box)
        answer_box(*box);
    else if (chooses)
        dialog.accept();
    else
        dialog.reject();
}

void User::answer_box(QMessageBox& box)
{
    // Noted before the click, which may lead straight to the next box.
    _boxes += box_text(box.icon(), box.windowTitle(), box.text());
    QAbstractButton* button = box.defaultButton() ? box.defaultButton() : box.buttons().front();
    // A box with one button asks nothing and leaves the queued answer for the next question. That
    // answer must be among the question's buttons.
    if (box.buttons().size() > 1 && !_answers.empty()) {
        button = box.button(_answers.front());
        _answers.pop_front();
    }
    button->click();
}

void enter_bill(User& user, MyTamo& window, const Bill& bill)
{
    window.t1_kk_pjmc->setEditText(bill.type);
    window.t1_kk_cpdw->setEditText(bill.drawer);
    window.t1_kk_rq->setDate(bill.date);
    window.t1_kk_fkdw->setEditText(bill.payer);
    window.t1_kk_skdw->setEditText(bill.payee);
    // These three are typed key by key, so that the inputs handle them as they would a person's
    // typing; the others are set directly.
    user.type(window.t1_kk_je, format_fen(bill.fen));
    user.type(window.t1_kk_yt, bill.purpose);
    user.type(window.t1_kk_bz, bill.remark);
}
