#pragma once

#include <QLabel>

#include <vector>

/// Shows a picture scaled to fit, marks points on it, and reports clicks in pixels of the full-size picture.
class ImageLabel : public QLabel {
    Q_OBJECT

public:
    explicit ImageLabel(QWidget* parent = nullptr);

    void setPixmap(const QPixmap& pixmap);
    void update_display();
    void add_coord(const QString& field_name, int x, int y);
    void remove_cords_by_field(const QString& field_name);
    void clear_cords();

    // The shown copy follows the label's size, so it must not ask for a size in turn.
    QSize sizeHint() const override { return minimumSize(); }

    struct Mark {
        QString name;
        QPoint position; ///< in the full-size picture
    };

    std::vector<Mark> cords;
    QPixmap original_pixmap;
    QPixmap current_pixmap; ///< as shown: scaled, with the marks
    double scale_factor = 1;
    QPoint offset; ///< of the shown copy inside the label

Q_SIGNALS:
    void clicked(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
