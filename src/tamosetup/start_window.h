#pragma once

#include <QSplashScreen>

class QTimer;

/// The animated splash: a breathing glow, two arcs, eight particles, and the title on a turning drum.
class StartWindow : public QSplashScreen {
    Q_OBJECT

public:
    StartWindow();

    void update_animation();

    int angle = 0;       ///< of the arcs and the particles, in degrees
    int text_offset = 0; ///< of the drum
    const QString main_text = "Corvane";
    QTimer* const timer;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF centre() const { return {width() / 2.0, height() / 2.0}; }
    void paint_glow(QPainter& painter) const;
    void paint_arcs(QPainter& painter) const;
    void paint_particles(QPainter& painter) const;
    void paint_title(QPainter& painter) const;
};
