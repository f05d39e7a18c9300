/*
 * Draws a frameless, translucent splash that moves for as long as the event loop runs. A 30 ms
 * timer advances two angles and asks for a repaint; paintEvent then wipes the window and paints
 * four layers, back to front. The arcs, the particles' places and the title follow the angles,
 * while the glow and the particles' size and opacity follow the wall clock.
 */
#include "tamosetup/start_window.h"

#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace {

double seconds_now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

} // namespace

// The base class takes a pixmap, here a grab of an empty widget. paintEvent replaces the base's
// painting, so it is not drawn.
StartWindow::StartWindow() : QSplashScreen(QWidget().grab()), timer(new QTimer(this))
{
    setFixedSize(600, 450);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    connect(timer, &QTimer::timeout, this, &StartWindow::update_animation);
    timer->start(30);
}

void StartWindow::update_animation()
{
    // 4 degrees per tick make a turn in 90 ticks, about 2.7 seconds; the drum's 5 degrees take 72
    // ticks, about 2.2 seconds.
    angle = (angle + 4) % 360;
    text_offset = (text_offset + 5) % 360;
    update();
}

void StartWindow::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Clear makes the pixels transparent whatever they held. Without the return to SourceOver, the
    // layers would erase instead of paint.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(Qt::NoPen);

    for (const auto layer : {&StartWindow::paint_glow, &StartWindow::paint_arcs,
                             &StartWindow::paint_particles, &StartWindow::paint_title}) {
        painter.save();
        (this->*layer)(painter);
        painter.restore();
    }
}

void StartWindow::paint_glow(QPainter& painter) const
{
    // Swings between 0.8 and 1.0 about every 2.1 seconds, so the ellipse is 320 to 400 wide.
    const double breath = 0.9 + 0.1 * std::sin(seconds_now() * 3);
    QRadialGradient glow(centre(), int(200 * breath));
    glow.setStops(
        {{0.0, QColor(30, 30, 30, 150)}, {0.5, QColor(10, 10, 10, 100)}, {1.0, QColor(0, 0, 0, 0)}});
    painter.setBrush(glow);

    const int ellipse_width = int(400 * breath);
    const int ellipse_height = int(300 * breath);
    painter.drawEllipse(int(centre().x() - ellipse_width / 2.0), int(centre().y() - ellipse_height / 2.0),
                        ellipse_width, ellipse_height);
}

void StartWindow::paint_arcs(QPainter& painter) const
{
    // drawArc counts in sixteenths of a degree, counter-clockwise, while rotate() turns clockwise.
    // The dashed arc's negative start therefore adds to the rotation.
    constexpr int DEGREE = 16;
    painter.translate(centre());
    painter.rotate(angle);
    painter.setPen(QPen(QColor(0, 255, 150), 12, Qt::SolidLine));
    painter.drawArc(-160, -120, 240, 180, 0, 270 * DEGREE);
    painter.setPen(QPen(QColor(116, 104, 38, 200), 6, Qt::DashLine));
    painter.drawArc(-200, -149, 300, 224, -angle * DEGREE, 90 * DEGREE);
}

void StartWindow::paint_particles(QPainter& painter) const
{
    constexpr int distance = 200;
    const double current_time = seconds_now();
    for (int i = 0; i < 8; ++i) {
        const double particle_rad = qDegreesToRadians(double((angle * 2 + i * 45) % 360));
        const int x = int(centre().x() + std::cos(particle_rad) * distance);
        const int y = int(centre().y() + std::sin(particle_rad) * distance);
        // The size runs from 2 to 8 and the opacity below from 45 to 255, within QColor's range.
        const int particle_size = std::max(2, int(8 * (0.5 + 0.5 * std::sin(current_time * 5 + i))));
        painter.setBrush(QColor(0, 255, 150, 150 + int(105 * std::sin(current_time * 3 + i))));
        painter.drawEllipse(x - particle_size / 2, y - particle_size / 2, particle_size, particle_size);
    }
}

void StartWindow::paint_title(QPainter& painter) const
{
    constexpr double perspective = 500;
    const int count = main_text.size();
    for (int i = 0; i < count; ++i) {
        // Seven letters stand about 51 degrees apart. The scale runs from 500/580 = 0.86 at 90
        // degrees to 500/420 = 1.19 at 270.
        const double char_angle = std::fmod(text_offset + i * (360.0 / count), 360);
        const double scale = perspective / (perspective + std::sin(qDegreesToRadians(char_angle)) * 80);
        const double y_offset = std::cos(qDegreesToRadians(char_angle)) * 50;

        // Replaces the previous letter's transform instead of adding to it.
        painter.setTransform(
            QTransform::fromTranslate(centre().x(), centre().y() + y_offset).scale(scale, scale));
        painter.setPen(QColor(0, 150, 255, char_angle < 180 ? 255 : 100));
        painter.setFont(QFont("Microsoft YaHei", int(50 * scale), QFont::Bold));
        const int char_width = painter.fontMetrics().horizontalAdvance(main_text[i]);
        painter.drawText(int(-count * char_width / 2.0 + i * char_width), 0, main_text.mid(i, 1));
    }
}
