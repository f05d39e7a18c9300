#pragma once

#include "core/tamo_w/tamo_w.h"

#include <QMessageBox>

#include <deque>
#include <functional>

class Qzb;

/// The real application object, without a display and out of reach of the machine's printers.
std::unique_ptr<QApplication> create_offscreen_application(int& argc, char** argv);

// How a message box reads in what User returns.
QString info_box(const QString& text, const QString& title = "提示");
QString warning_box(const QString& text, const QString& title = "提示");
QString error_box(const QString& text, const QString& title = "错误");
QString question_box(const QString& text, const QString& title);
inline QString success_box(const QString& text)
{
    return info_box(text, "成功");
}

/// Clicks and types, and answers the dialogs that open meanwhile: a question with its default button, and a
/// file dialog or a choice by cancelling, unless told otherwise beforehand.
class User : public QObject {
public:
    User();

    /// Each returns the message boxes that came up.
    QStringList click(QWidget* widget, QPoint position = {});
    /// Presses the left button at `from`, moves the pointer to `to` with the button held, and releases it
    /// there. A hand that clicks moves a pixel or so, or a pointer driver reports a move of none.
    QStringList drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {});
    QStringList click_cell(QTableView* view, int row, int column = 1, Qt::KeyboardModifiers modifiers = {});
    QStringList click_row_number(QTableView* view, int row);
    QStringList click_header(QTableView* view, int column);
    QStringList perform(const std::function<void()>& action);
    /// Replaces the input's text, key by key.
    void type(QLineEdit* input, const QString& text);

    /// The file or the item to choose in the next dialog that asks for one.
    User& choosing(const QString& text);
    /// The answer to the next question.
    User& answering(QMessageBox::StandardButton button);
    /// What to do in the coordinate picker when it next opens. It is closed afterwards.
    User& in_picker(std::function<void(Qzb&)> work);

    /// Called with every dialog before it is answered.
    std::function<void(QDialog&)> on_dialog;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void answer(QDialog& dialog);
    void answer_box(QMessageBox& box);

    QStringList _boxes;
    std::deque<QString> _choices;
    std::deque<QMessageBox::StandardButton> _answers;
    std::function<void(Qzb&)> _picker_work;
};

/// Fills in the entry form of the records page.
void enter_bill(User& user, MyTamo& window, const Bill& bill);
