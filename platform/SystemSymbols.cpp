#include "platform/SystemSymbols.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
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

void drawCheckmarkCircle(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.04, 0.04, 0.92, 0.92));
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen tick(Qt::transparent, 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(0.28, 0.52), QPointF(0.44, 0.68), QPointF(0.72, 0.34)}));
}

void drawFilledCircle(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.0, 0.0, 1.0, 1.0));
}

const std::map<QString, Symbol>& table() {
    static const std::map<QString, Symbol> symbols = {
        // Symbols of the Snippets window; a theme without them shows nothing in their place.
        {QStringLiteral("arrow.up.arrow.down"), {QStringLiteral("mail-send-receive-symbolic"), {}}},
        {QStringLiteral("chart.bar"), {QStringLiteral("x-office-spreadsheet-symbolic"), {}}},
        {QStringLiteral("clock.arrow.circlepath"), {QStringLiteral("document-open-recent-symbolic"), {}}},
        {QStringLiteral("command"), {QStringLiteral("input-keyboard-symbolic"), {}}},
        {QStringLiteral("gearshape"), {QStringLiteral("emblem-system-symbolic"), {}}},
        {QStringLiteral("keyboard.macwindow"), {QStringLiteral("input-keyboard-symbolic"), {}}},
        {QStringLiteral("magnifyingglass"), {QStringLiteral("edit-find-symbolic"), {}}},
        {QStringLiteral("plus"), {QStringLiteral("list-add-symbolic"), {}}},
        {QStringLiteral("plus.square.on.square"), {QStringLiteral("edit-copy-symbolic"), {}}},
        {QStringLiteral("questionmark.circle"), {QStringLiteral("dialog-question-symbolic"), {}}},
        {QStringLiteral("sidebar.left"), {QStringLiteral("sidebar-show-symbolic"), {}}},
        {QStringLiteral("tablecells"), {QStringLiteral("view-grid-symbolic"), {}}},
        {QStringLiteral("xmark"), {QStringLiteral("window-close-symbolic"), {}}},
        {QStringLiteral("exclamationmark.triangle.fill"),
         {QStringLiteral("dialog-warning-symbolic"), drawWarningTriangle}},
        {QStringLiteral("checkmark.circle.fill"),
         {QStringLiteral("emblem-ok-symbolic"), drawCheckmarkCircle}},
        // Drawn, never themed: a dot is a dot.
        {QStringLiteral("circle.fill"), {QString(), drawFilledCircle}},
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
    const QIcon themed =
        found->second.themeIcon.isEmpty() ? QIcon() : QIcon::fromTheme(found->second.themeIcon);
    if (!themed.isNull()) {
        themed.paint(&painter, QRect(QPoint(0, 0), size));
    } else if (found->second.draw) {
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
