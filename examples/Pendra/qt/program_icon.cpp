#include "program_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace pendra::qt {
namespace {

// A servo motor seen from its shaft end: a blue housing, a steel flange with
// four bolt holes and the shaft, and an orange arrow turning round it.
QPixmap drawIcon(int size) {
    constexpr double kCentre = 16.0;
    constexpr double kArrowRadius = 12.3;
    constexpr double kArrowStartDegrees = 40.0;  // counter-clockwise from three o'clock
    constexpr double kArrowSpanDegrees = 250.0;
    const QColor orange(245, 140, 30);

    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);

    painter.setPen(QPen(QColor(20, 40, 90), 1.0));
    painter.setBrush(QColor(40, 90, 170));
    painter.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 5, 5);

    painter.setPen(QPen(QColor(90, 90, 100), 0.8));
    painter.setBrush(QColor(215, 220, 228));
    painter.drawEllipse(QPointF(kCentre, kCentre), 9.0, 9.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 70));
    for (int bolt = 0; bolt < 4; ++bolt) {
        const double angle = std::numbers::pi / 4 + bolt * std::numbers::pi / 2;
        painter.drawEllipse(QPointF(kCentre + 6.3 * std::cos(angle), kCentre + 6.3 * std::sin(angle)), 1.1, 1.1);
    }
    painter.setBrush(QColor(50, 50, 60));
    painter.drawEllipse(QPointF(kCentre, kCentre), 3.0, 3.0);

    QPen arc(orange, 2.0);
    arc.setCapStyle(Qt::FlatCap);
    painter.setPen(arc);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(kCentre - kArrowRadius, kCentre - kArrowRadius, 2 * kArrowRadius, 2 * kArrowRadius);
    painter.drawArc(circle, static_cast<int>(kArrowStartDegrees * 16), static_cast<int>(kArrowSpanDegrees * 16));

    // The head at the arc's end, pointing on along it (screen y grows downwards).
    const double end = (kArrowStartDegrees + kArrowSpanDegrees) * std::numbers::pi / 180.0;
    const QPointF tip(kCentre + kArrowRadius * std::cos(end), kCentre - kArrowRadius * std::sin(end));
    const QPointF along(-std::sin(end), -std::cos(end));
    const QPointF outwards(std::cos(end), -std::sin(end));
    QPainterPath head;
    head.moveTo(tip + along * 3.6);
    head.lineTo(tip + outwards * 3.0);
    head.lineTo(tip - outwards * 3.0);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(orange);
    painter.drawPath(head);
    return pixmap;
}

}  // namespace

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace pendra::qt
