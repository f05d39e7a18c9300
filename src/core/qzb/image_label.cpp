#include "core/qzb/image_label.h"

#include <QMouseEvent>
#include <QPainter>

ImageLabel::ImageLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(400, 200);
}

void ImageLabel::setPixmap(const QPixmap& pixmap)
{
    original_pixmap = current_pixmap = pixmap;
    update_display();
}

void ImageLabel::update_display()
{
    if (original_pixmap.isNull())
        return;
    current_pixmap = original_pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scale_factor = double(current_pixmap.width()) / original_pixmap.width();
    offset = {(width() - current_pixmap.width()) / 2, (height() - current_pixmap.height()) / 2};

    QFont font;
    font.setPointSize(10);
    QPainter painter(&current_pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (const auto& [name, position] : cords) {
        const QPoint shown(int(position.x() * scale_factor), int(position.y() * scale_factor));
        painter.setPen(QPen(Qt::red, 3));
        painter.drawPoint(shown + QPoint(2, 2));
        painter.setPen(Qt::red);
        painter.drawText(shown + QPoint(5, 15), QString("%1,%2").arg(position.x()).arg(position.y()));
    }
    painter.end();
    QLabel::setPixmap(current_pixmap);
}

void ImageLabel::add_coord(const QString& field_name, int x, int y)
{
    cords.push_back({field_name, {x, y}});
    update_display();
}

void ImageLabel::remove_cords_by_field(const QString& field_name)
{
    std::erase_if(cords, [&](const Mark& mark) { return mark.name == field_name; });
    update_display();
}

void ImageLabel::clear_cords()
{
    cords.clear();
    update_display();
}

void ImageLabel::resizeEvent(QResizeEvent* event)
{
    update_display();
    QLabel::resizeEvent(event);
}

void ImageLabel::mousePressEvent(QMouseEvent* event)
{
    const QPoint shown = event->pos() - offset;
    if (event->button() == Qt::LeftButton && !original_pixmap.isNull()
        && current_pixmap.rect().contains(shown))
        Q_EMIT clicked(int(shown.x() / scale_factor), int(shown.y() / scale_factor));
}
