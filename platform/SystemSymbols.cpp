#include "platform/SystemSymbols.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <functional>
#include <map>

namespace {

struct Symbol {
    QString themeIcon;
    // Draws the stand-in in black on a transparent square of side 1.
    std::function<void(QPainter&)> draw;
};

void drawWarningTriangle(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.04);
    triangle.lineTo(0.98, 0.92);
    triangle.lineTo(0.02, 0.92);
    triangle.closeSubpath();
    painter.fillPath(triangle, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(0.45, 0.32, 0.10, 0.34), Qt::transparent);
    painter.fillRect(QRectF(0.45, 0.72, 0.10, 0.10), Qt::transparent);
}

void clearShape(QPainter& painter, const QPainterPath& path) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(path, Qt::transparent);
    painter.restore();
}

QPainterPath checkStroke() {
    QPainterPath check;
    check.moveTo(0.28, 0.52);
    check.lineTo(0.44, 0.68);
    check.lineTo(0.73, 0.36);
    return check;
}

void drawCheckmarkCircleFill(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
    painter.fillPath(disc, Qt::black);
    QPainterPathStroker stroker;
    stroker.setWidth(0.11);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    clearShape(painter, stroker.createStroke(checkStroke()));
}

void drawCheckmarkCircle(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 0.08));
    painter.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    painter.setPen(QPen(Qt::black, 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(checkStroke());
}

void drawExclamationCircleFill(QPainter& painter) {
    QPainterPath disc;
    disc.addEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
    painter.fillPath(disc, Qt::black);
    QPainterPath mark;
    mark.addRoundedRect(QRectF(0.45, 0.22, 0.10, 0.38), 0.04, 0.04);
    mark.addEllipse(QRectF(0.44, 0.67, 0.12, 0.12));
    clearShape(painter, mark);
}

void drawClock(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 0.08));
    painter.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    painter.setPen(QPen(Qt::black, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(0.5, 0.24), QPointF(0.5, 0.5), QPointF(0.68, 0.62)}));
}

void drawPencil(QPainter& painter) {
    QPainterPath pencil;
    pencil.moveTo(0.70, 0.08);
    pencil.lineTo(0.92, 0.30);
    pencil.lineTo(0.36, 0.86);
    pencil.lineTo(0.10, 0.92);
    pencil.lineTo(0.14, 0.64);
    pencil.closeSubpath();
    painter.fillPath(pencil, Qt::black);
}

void drawTrash(QPainter& painter) {
    painter.fillRect(QRectF(0.14, 0.18, 0.72, 0.08), Qt::black);
    painter.fillRect(QRectF(0.38, 0.08, 0.24, 0.10), Qt::black);
    QPainterPath can;
    can.moveTo(0.22, 0.30);
    can.lineTo(0.78, 0.30);
    can.lineTo(0.72, 0.94);
    can.lineTo(0.28, 0.94);
    can.closeSubpath();
    painter.fillPath(can, Qt::black);
    QPainterPath grooves;
    for (const qreal x : {0.38, 0.48, 0.58})
        grooves.addRect(QRectF(x, 0.40, 0.05, 0.44));
    clearShape(painter, grooves);
}

void drawDocuments(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 0.08));
    painter.drawRoundedRect(QRectF(0.10, 0.08, 0.52, 0.64), 0.08, 0.08);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0.38, 0.30, 0.52, 0.64), 0.08, 0.08);
}

void drawPlay(QPainter& painter) {
    QPainterPath play;
    play.moveTo(0.22, 0.10);
    play.lineTo(0.88, 0.50);
    play.lineTo(0.22, 0.90);
    play.closeSubpath();
    painter.fillPath(play, Qt::black);
}

const std::map<QString, Symbol>& table() {
    static const std::map<QString, Symbol> symbols = {
        {QStringLiteral("exclamationmark.triangle.fill"),
         {QStringLiteral("dialog-warning-symbolic"), drawWarningTriangle}},
        {QStringLiteral("exclamationmark.circle.fill"),
         {QStringLiteral("dialog-error-symbolic"), drawExclamationCircleFill}},
        {QStringLiteral("checkmark.circle.fill"),
         {QStringLiteral("emblem-ok-symbolic"), drawCheckmarkCircleFill}},
        {QStringLiteral("checkmark.circle"), {QStringLiteral("object-select-symbolic"), drawCheckmarkCircle}},
        {QStringLiteral("clock"), {QStringLiteral("alarm-symbolic"), drawClock}},
        {QStringLiteral("pencil"), {QStringLiteral("document-edit-symbolic"), drawPencil}},
        {QStringLiteral("trash"), {QStringLiteral("user-trash-symbolic"), drawTrash}},
        {QStringLiteral("doc.on.doc"), {QStringLiteral("edit-copy-symbolic"), drawDocuments}},
        {QStringLiteral("play.fill"), {QStringLiteral("media-playback-start-symbolic"), drawPlay}},
    };
    return symbols;
}

} // namespace

QPixmap SystemSymbols::image(const QString& symbol, const QSize& size, const QColor& tint,
                             qreal devicePixelRatio) {
    const auto found = table().find(symbol);
    if (found == table().end() || size.isEmpty())
        return {};
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QIcon themed = QIcon::fromTheme(found->second.themeIcon);
    if (!themed.isNull()) {
        themed.paint(&painter, QRect(QPoint(0, 0), size));
    } else {
        painter.save();
        painter.scale(size.width(), size.height());
        found->second.draw(painter);
        painter.restore();
    }
    // Symbolic icons are shapes; they take the colour they are given.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), size), tint);
    return pixmap;
}
