#pragma once

#include <QLineEdit>

#include <optional>

/// The input for an amount: the user types yuan, and the widget holds fen. What has been typed becomes the
/// value when editing finishes.
class AmountLineEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit AmountLineEdit(QWidget* parent = nullptr);

    qint64 get_cents() const { return _cents; }
    double get_float() const { return double(_cents) / 100; }
    /// The exact value in yuan, as decimal text: 150 fen give "1.5".
    QString get_yuan_decimal() const;

    void set_cents(qint64 cents);
    /// Yuan, rounded to the nearest fen and a half to the even one. Nothing, or a negative value, gives 0.
    void set_value(std::optional<double> yuan);
    void clear() { set_cents(0); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _on_editing_finished();
    void _display_from_cents();

    qint64 _cents = 0;
    /// The click that brings the focus would otherwise place the cursor and drop the selected amount.
    bool _select_on_press = false;
    /// Where the press that selected the whole amount began. A hand moves a pixel or two while it clicks,
    /// and the amount stays selected until the pointer has gone a drag's distance from here.
    std::optional<QPoint> _selecting_press;
};
