#include "toolkit/qt/qt_pictures.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

namespace toolkit::qt {

QImage discImage() {
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(16, 16);

    QConicalGradient shine(c, 30);
    shine.setColorAt(0.0, QColor(235, 235, 245));
    shine.setColorAt(0.25, QColor(170, 180, 200));
    shine.setColorAt(0.5, QColor(240, 240, 250));
    shine.setColorAt(0.75, QColor(160, 170, 190));
    shine.setColorAt(1.0, QColor(235, 235, 245));
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(shine);
    p.drawEllipse(c, 15, 15);

    // The mark that shows the turn: a coloured band over the upper left and a dot at the left.
    QPainterPath band;
    band.moveTo(c);
    band.arcTo(QRectF(2, 2, 28, 28), 95, 75);
    band.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 60));
    p.drawPath(band);
    p.setBrush(QColor(30, 120, 230));
    p.drawEllipse(QPointF(5.5, 20), 2.5, 2.5);

    // The hub and its hole.
    p.setBrush(QColor(250, 250, 250));
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.drawEllipse(c, 5, 5);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(c, 2, 2);
    return img;
}

QImage mirroredDiscImage() {
    return discImage().mirrored(true, false);
}

} // namespace toolkit::qt
