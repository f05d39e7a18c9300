#include "core/widgets/amountlineedit.h"

#include "core/utilities/money.h"
#include "support/error.h"
#include "support/text.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QRegExpValidator>

#include <utility>

namespace {

/// Also refuses the keystroke that would make the amount too large to hold.
class AmountValidator : public QRegExpValidator {
public:
    explicit AmountValidator(QObject* parent) : QRegExpValidator(QRegExp(R"(^[\d,]*\.?\d{0,2}$)"), parent) {}

    State validate(QString& text, int& position) const override
    {
        const bool has_digit = std::ranges::any_of(std::as_const(text), [](QChar c) { return c.isDigit(); });
        return has_digit && !parse_yuan(text) ? Invalid : QRegExpValidator::validate(text, position);
    }
};

} // namespace

AmountLineEdit::AmountLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText("0.00");
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new AmountValidator(this));
    connect(this, &QLineEdit::editingFinished, this, &AmountLineEdit::_on_editing_finished);
    _display_from_cents();
}

QString AmountLineEdit::get_yuan_decimal() const
{
    QString text = format_fen(_cents).remove(',');
    text.chop(_cents % 100 == 0 ? 3 : _cents % 10 == 0 ? 1 : 0);
    return text;
}

void AmountLineEdit::set_cents(qint64 cents)
{
    _cents = cents;
    _display_from_cents();
}

void AmountLineEdit::set_value(std::optional<double> yuan)
{
    if (!yuan || !(*yuan > 0))
        return clear();

    // Through the decimal text, so that 0.015 is exactly a tie although the double is a little less.
    const QString text = plain_decimal(*yuan);
    const std::optional<qint64> whole_fen = parse_yuan(text);
    if (!whole_fen)
        throw Error("金额 " + text + " 过大");
    const QString fraction = text.section('.', 1).mid(2);
    const bool rounds_up = fraction == "5" ? *whole_fen % 2 == 1 : fraction > "5";
    set_cents(*whole_fen + (rounds_up ? 1 : 0));
}

void AmountLineEdit::focusInEvent(QFocusEvent* event)
{
    setText(text().trimmed().remove(','));
    selectAll();
    QLineEdit::focusInEvent(event);
    // A wheel also gives the focus for the mouse, but sends no press.
    _select_on_press =
        event->reason() == Qt::MouseFocusReason && QApplication::mouseButtons() != Qt::NoButton;
}

void AmountLineEdit::focusOutEvent(QFocusEvent* event)
{
    _select_on_press = false;
    _selecting_press.reset();
    QLineEdit::focusOutEvent(event);
    // Qt signals the end of editing only for what it counts as an edit.
    if (event->reason() != Qt::PopupFocusReason)
        _on_editing_finished();
}

void AmountLineEdit::mousePressEvent(QMouseEvent* event)
{
    _selecting_press.reset();
    QLineEdit::mousePressEvent(event);
    if (std::exchange(_select_on_press, false) && event->button() == Qt::LeftButton) {
        selectAll();
        _selecting_press = event->pos();
    }
}

void AmountLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (_selecting_press && event->buttons() & Qt::LeftButton) {
        if ((event->pos() - *_selecting_press).manhattanLength() < QApplication::startDragDistance())
            return;
        // A real drag selects from where it began, as in any line edit, and not from the start of the text
        // where the whole selection left its anchor.
        setCursorPosition(cursorPositionAt(*std::exchange(_selecting_press, std::nullopt)));
    }
    QLineEdit::mouseMoveEvent(event);
}

void AmountLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _selecting_press.reset();
    QLineEdit::mouseReleaseEvent(event);
}

void AmountLineEdit::_on_editing_finished()
{
    set_cents(parse_yuan(text().trimmed()).value_or(0));
}

void AmountLineEdit::_display_from_cents()
{
    setText(format_fen(_cents));
}
