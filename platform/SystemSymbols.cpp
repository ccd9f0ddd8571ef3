/*
 * Draws named symbols as vector shapes and colours them for pixmaps and icons. image() looks the
 * name up in table(), scales a painter so that the unit square fills the pixmap, lets the draw
 * function paint in black, then replaces the black with the tint. Only the alpha of a drawing
 * survives, so holes are cut by clearing pixels, not by painting another colour. Both icon()
 * overloads wrap the name and a colour function in a SymbolIconEngine, which comes back to image()
 * whenever Qt needs the icon.
 */
#include "platform/SystemSymbols.h"

#include "platform/SymbolIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <map>

namespace {

// Holds the type of the table's values. A draw function may leave pen, brush and composition mode
// changed, because image() restores the painter after it.
struct Symbol {
    // Draws the symbol in black on a transparent square of side 1.
    using Draw = void (*)(QPainter&);
};

// The width is a fraction of the symbol's side, since the painter is scaled: 0.1 in a 20 pixel
// symbol gives a 2 pixel line. Round caps extend a line by half its width beyond both end points,
// so coordinates must leave that much room at the edges.
QPen strokePen(qreal width = 0.1) {
    return QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawXmark(QPainter& painter) {
    painter.setPen(strokePen(0.12));
    // With a cap radius of 0.06 the strokes reach from about 0.16 to 0.84.
    painter.drawLine(QPointF(0.22, 0.22), QPointF(0.78, 0.78));
    painter.drawLine(QPointF(0.78, 0.22), QPointF(0.22, 0.78));
}

void drawPlus(QPainter& painter) {
    painter.setPen(strokePen(0.12));
    painter.drawLine(QPointF(0.5, 0.14), QPointF(0.5, 0.86));
    painter.drawLine(QPointF(0.14, 0.5), QPointF(0.86, 0.5));
}

void drawMagnifyingGlass(QPainter& painter) {
    painter.setPen(strokePen(0.1));
    painter.drawEllipse(QRectF(0.1, 0.1, 0.54, 0.54));
    painter.setPen(strokePen(0.14));
    // The lens has its centre at 0.37 and a radius of 0.27, so its rim crosses the diagonal near
    // 0.56. The handle starts at 0.62, but its round cap reaches back to about 0.57 and joins the
    // rim's stroke.
    painter.drawLine(QPointF(0.62, 0.62), QPointF(0.88, 0.88));
}

void drawChartBars(QPainter& painter) {
    // The three bars share a baseline at 0.9, so top and height must change together: 0.52 + 0.38,
    // 0.28 + 0.62 and 0.1 + 0.8.
    painter.fillRect(QRectF(0.1, 0.52, 0.2, 0.38), Qt::black);
    painter.fillRect(QRectF(0.4, 0.28, 0.2, 0.62), Qt::black);
    painter.fillRect(QRectF(0.7, 0.1, 0.2, 0.8), Qt::black);
}

void drawQuestionCircle(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
    QPainterPath hook;
    hook.moveTo(0.36, 0.38);
    hook.cubicTo(0.36, 0.2, 0.64, 0.2, 0.64, 0.38);
    hook.cubicTo(0.64, 0.5, 0.5, 0.5, 0.5, 0.62);
    painter.setPen(strokePen(0.09));
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    // Set only after the ring and the hook are drawn, because a brush would fill both of them.
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.445, 0.7, 0.11, 0.11));
}

void drawGear(QPainter& painter) {
    painter.save();
    painter.translate(0.5, 0.5);
    // Each turn adds to the one before, so eight steps of 45 degrees go once round. A tooth spans
    // 0.27 to 0.47 from the centre and the disc below has a radius of 0.33, which hides the
    // tooth's inner end and leaves 0.14 showing.
    for (int tooth = 0; tooth < 8; ++tooth) {
        painter.fillRect(QRectF(-0.08, -0.47, 0.16, 0.2), Qt::black);
        painter.rotate(45);
    }
    painter.restore();
    QPainterPath ring;
    ring.addEllipse(QRectF(0.17, 0.17, 0.66, 0.66));
    painter.fillPath(ring, Qt::black);
    // The hole must be cut last, after teeth and disc, and has to be truly transparent: any
    // painted colour would take the tint like the rest.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPainterPath hole;
    hole.addEllipse(QRectF(0.36, 0.36, 0.28, 0.28));
    painter.fillPath(hole, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawClockArrow(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
    // starts at 100 degrees and spans 290, ending at 30, which leaves a gap of 70 degrees at the
    // upper right.
    painter.drawArc(QRectF(0.1, 0.1, 0.8, 0.8), 100 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(0.06, 0.26);
    head.lineTo(0.34, 0.2);
    head.lineTo(0.16, 0.44);
    head.closeSubpath();
    painter.fillPath(head, Qt::black);
    painter.drawPolyline(QPolygonF({QPointF(0.5, 0.28), QPointF(0.5, 0.52), QPointF(0.66, 0.62)}));
}

void drawSidebar(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawRoundedRect(QRectF(0.08, 0.16, 0.84, 0.68), 0.1, 0.1);
    painter.fillRect(QRectF(0.08, 0.16, 0.3, 0.68), Qt::black);
}

void drawTableCells(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawRoundedRect(QRectF(0.08, 0.16, 0.84, 0.68), 0.08, 0.08);
    // The rows are thirds of the frame: 0.16 + 0.68 / 3 is about 0.39, and twice that step gives
    // about 0.61.
    painter.drawLine(QPointF(0.08, 0.39), QPointF(0.92, 0.39));
    painter.drawLine(QPointF(0.08, 0.61), QPointF(0.92, 0.61));
    painter.drawLine(QPointF(0.42, 0.16), QPointF(0.42, 0.84));
}

void drawUpDownArrows(QPainter& painter) {
    painter.setPen(strokePen(0.09));
    // y grows downwards, so the left arrow with its head at 0.14 points up and the right one with
    // its head at 0.86 points down.
    painter.drawLine(QPointF(0.32, 0.14), QPointF(0.32, 0.86));
    painter.drawPolyline(QPolygonF({QPointF(0.14, 0.32), QPointF(0.32, 0.14), QPointF(0.5, 0.32)}));
    painter.drawLine(QPointF(0.68, 0.14), QPointF(0.68, 0.86));
    painter.drawPolyline(QPolygonF({QPointF(0.5, 0.68), QPointF(0.68, 0.86), QPointF(0.86, 0.68)}));
}

void drawKeyboard(QPainter& painter) {
    painter.setPen(strokePen(0.07));
    painter.drawRoundedRect(QRectF(0.06, 0.22, 0.88, 0.56), 0.1, 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (int row = 0; row < 2; ++row) {
        // Keys are 0.09 wide at steps of 0.14, leaving gaps of 0.05; the fifth runs from 0.73 to
        // 0.82, inside the frame that ends at 0.94.
        for (int key = 0; key < 5; ++key)
            painter.drawRect(QRectF(0.17 + key * 0.14, 0.32 + row * 0.13, 0.09, 0.08));
    }
    painter.drawRect(QRectF(0.3, 0.6, 0.4, 0.07));
}

void drawSquaresWithPlus(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawRoundedRect(QRectF(0.08, 0.08, 0.56, 0.56), 0.1, 0.1);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0.36, 0.36, 0.56, 0.56), 0.1, 0.1);
    // The plus is cut out of the filled front square, centred on it at 0.36 + 0.28 = 0.64. In
    // Clear mode the pen's colour has no effect, only its shape.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(strokePen(0.08));
    painter.drawLine(QPointF(0.64, 0.5), QPointF(0.64, 0.78));
    painter.drawLine(QPointF(0.5, 0.64), QPointF(0.78, 0.64));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawWarningTriangle(QPainter& painter) {
    QPainterPath triangle;
    triangle.moveTo(0.5, 0.04);
    triangle.lineTo(0.98, 0.92);
    triangle.lineTo(0.02, 0.92);
    triangle.closeSubpath();
    painter.fillPath(triangle, Qt::black);
    // Clear stays set when the function returns; the restore() in image() ends it before the tint
    // is laid on.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(QRectF(0.45, 0.32, 0.10, 0.34), Qt::transparent);
    painter.fillRect(QRectF(0.45, 0.72, 0.10, 0.10), Qt::transparent);
}

void drawFilledCircle(QPainter& painter) {
    // The disc touches all four edges of the square, so a pen's stroke would be cut off at the
    // pixmap's border.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.0, 0.0, 1.0, 1.0));
}

// Cuts the path's filled area out of what is drawn so far. The save and restore give the caller
// back its own composition mode, so it can go on drawing normally afterwards.
void clearShape(QPainter& painter, const QPainterPath& path) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillPath(path, Qt::transparent);
    painter.restore();
}

// An open line shared by both checkmark symbols: the outlined one strokes it with a pen, the
// filled one widens it into a shape to cut out.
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
    // clearShape() fills its path, and filling the open check would clear the triangle between its
    // ends. The stroker first turns the line into the outline of a stroke 0.11 wide.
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
    // Bar and dot go into one path and are cleared together. They must not overlap, as the default
    // odd-even rule would leave the shared part filled; the bar ends at 0.60 and the dot starts at
    // 0.67.
    QPainterPath mark;
    mark.addRoundedRect(QRectF(0.45, 0.22, 0.10, 0.38), 0.04, 0.04);
    mark.addEllipse(QRectF(0.44, 0.67, 0.12, 0.12));
    clearShape(painter, mark);
}

void drawClock(QPainter& painter) {
    painter.setPen(QPen(Qt::black, 0.08));
    painter.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
    painter.setPen(QPen(Qt::black, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Both hands are one line bent at the centre, which gives a round join there.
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
    // Three slots 0.05 wide with equal gaps run from 0.38 to 0.63, within the can's narrow bottom
    // of 0.28 to 0.72.
    QPainterPath grooves;
    for (const qreal x : {0.38, 0.48, 0.58})
        grooves.addRect(QRectF(x, 0.40, 0.05, 0.44));
    clearShape(painter, grooves);
}

void drawDocuments(QPainter& painter) {
    // Two outlined sheets, the front one hiding the back one's corner: a filled front sheet reads as a blot
    // at the size of a button's symbol.
    painter.setPen(strokePen(0.08));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.10, 0.08, 0.52, 0.64), 0.08, 0.08);
    QPainterPath front;
    front.addRoundedRect(QRectF(0.38, 0.30, 0.52, 0.64), 0.08, 0.08);
    // The order matters: clearing before the back sheet is drawn would remove nothing, and
    // clearing after the front outline would take away the inner half of its stroke.
    clearShape(painter, front);
    painter.setPen(strokePen(0.08));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(front);
}

void drawPlay(QPainter& painter) {
    QPainterPath play;
    play.moveTo(0.22, 0.10);
    play.lineTo(0.88, 0.50);
    play.lineTo(0.22, 0.90);
    play.closeSubpath();
    painter.fillPath(play, Qt::black);
}

void drawArrowIntoTray(QPainter& painter) {
    QPen pen(Qt::black, 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Tray and arrowhead are open paths, and drawPath() would fill them if a brush were set.
    painter.setBrush(Qt::NoBrush);
    QPainterPath tray;
    tray.moveTo(0.3, 0.4);
    tray.lineTo(0.15, 0.4);
    tray.lineTo(0.15, 0.92);
    tray.lineTo(0.85, 0.92);
    tray.lineTo(0.85, 0.4);
    tray.lineTo(0.7, 0.4);
    painter.drawPath(tray);
    // The shaft passes through the tray's open top, between 0.3 and 0.7, and ends at the tip of
    // the head at 0.68.
    painter.drawLine(QPointF(0.5, 0.06), QPointF(0.5, 0.68));
    QPainterPath head;
    head.moveTo(0.32, 0.5);
    head.lineTo(0.5, 0.68);
    head.lineTo(0.68, 0.5);
    painter.drawPath(head);
}

void drawSun(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.32, 0.32, 0.36, 0.36));
    painter.setPen(strokePen(0.08));
    for (int ray = 0; ray < 8; ++ray) {
        // Saving for each ray keeps the move to the centre and the turn from adding up, so the
        // angle is given in full each time.
        painter.save();
        painter.translate(0.5, 0.5);
        painter.rotate(ray * 45.0);
        // The ray's cap begins 0.26 from the centre and the disc ends at 0.18, leaving a gap of
        // 0.08.
        painter.drawLine(QPointF(0, -0.3), QPointF(0, -0.42));
        painter.restore();
    }
}

void drawClipboard(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawRoundedRect(QRectF(0.18, 0.14, 0.64, 0.78), 0.08, 0.08);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The clip is drawn last, since it covers the board's top edge at 0.14.
    painter.drawRoundedRect(QRectF(0.34, 0.06, 0.32, 0.16), 0.05, 0.05);
}

void drawDownArrowCircle(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
    painter.setPen(strokePen(0.09));
    painter.drawLine(QPointF(0.5, 0.26), QPointF(0.5, 0.72));
    painter.drawPolyline(QPolygonF({QPointF(0.32, 0.54), QPointF(0.5, 0.72), QPointF(0.68, 0.54)}));
}

void drawInfoCircle(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
    painter.setPen(strokePen(0.1));
    painter.drawLine(QPointF(0.5, 0.46), QPointF(0.5, 0.72));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.445, 0.25, 0.11, 0.11));
}

void drawListRectangle(QPainter& painter) {
    painter.setPen(strokePen(0.07));
    painter.drawRoundedRect(QRectF(0.06, 0.14, 0.88, 0.72), 0.1, 0.1);
    for (const qreal y : {0.36, 0.5, 0.64}) {
        // A point drawn with a round-capped pen is a dot as wide as the pen, here 0.07.
        painter.drawPoint(QPointF(0.26, y));
        painter.drawLine(QPointF(0.38, y), QPointF(0.76, y));
    }
}

void drawUpRightArrow(QPainter& painter) {
    painter.setPen(strokePen(0.12));
    painter.drawLine(QPointF(0.22, 0.78), QPointF(0.76, 0.24));
    painter.drawPolyline(QPolygonF({QPointF(0.36, 0.22), QPointF(0.78, 0.22), QPointF(0.78, 0.64)}));
}

void drawHouse(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawPolyline(QPolygonF({QPointF(0.08, 0.5), QPointF(0.5, 0.12), QPointF(0.92, 0.5)}));
    // The walls start at 0.42, where their round caps just meet the roof line, which passes x =
    // 0.2 at about 0.39.
    painter.drawPolyline(
        QPolygonF({QPointF(0.2, 0.42), QPointF(0.2, 0.88), QPointF(0.8, 0.88), QPointF(0.8, 0.42)}));
    painter.drawPolyline(
        QPolygonF({QPointF(0.42, 0.88), QPointF(0.42, 0.62), QPointF(0.58, 0.62), QPointF(0.58, 0.88)}));
}

void drawDocumentOnClipboard(QPainter& painter) {
    painter.setPen(strokePen(0.07));
    painter.drawRoundedRect(QRectF(0.12, 0.14, 0.56, 0.76), 0.08, 0.08);
    painter.drawRoundedRect(QRectF(0.28, 0.06, 0.24, 0.14), 0.04, 0.04);
    // The document hides the clipboard's edge behind it.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    // The brush makes the clearing take the inside as well; with the pen alone only a band along
    // the outline would go.
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0.42, 0.36, 0.46, 0.58), 0.06, 0.06);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Without this the sheet would be filled solid and hide its two text lines.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(0.42, 0.36, 0.46, 0.58), 0.06, 0.06);
    painter.drawLine(QPointF(0.54, 0.54), QPointF(0.76, 0.54));
    painter.drawLine(QPointF(0.54, 0.7), QPointF(0.76, 0.7));
}

void drawWarningTriangleOutline(QPainter& painter) {
    painter.setPen(strokePen(0.08));
    painter.drawPolygon(QPolygonF({QPointF(0.5, 0.08), QPointF(0.94, 0.88), QPointF(0.06, 0.88)}));
    painter.setPen(strokePen(0.1));
    painter.drawLine(QPointF(0.5, 0.38), QPointF(0.5, 0.6));
    painter.drawPoint(QPointF(0.5, 0.75));
}

void drawLockShield(QPainter& painter) {
    painter.setPen(strokePen(0.07));
    // Four curves form a closed outline, mirrored about x = 0.5: a change to a point on one side
    // needs its twin on the other, as 0.9 pairs with 0.1 and 0.76 with 0.24.
    QPainterPath shield;
    shield.moveTo(0.5, 0.05);
    shield.cubicTo(0.64, 0.14, 0.78, 0.16, 0.9, 0.16);
    shield.cubicTo(0.9, 0.6, 0.76, 0.82, 0.5, 0.95);
    shield.cubicTo(0.24, 0.82, 0.1, 0.6, 0.1, 0.16);
    shield.cubicTo(0.22, 0.16, 0.36, 0.14, 0.5, 0.05);
    painter.drawPath(shield);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(0.34, 0.46, 0.32, 0.24), 0.04, 0.04);
    painter.setPen(strokePen(0.06));
    painter.setBrush(Qt::NoBrush);
    // The upper half of the ellipse ends at 0.32 + 0.13 = 0.45, and its round caps run into the
    // lock's body, which starts at 0.46.
    painter.drawArc(QRectF(0.4, 0.32, 0.2, 0.26), 0, 180 * 16);
}

// Built on the first call and shared from then on. Names must match exactly, including case.
// Several names may share a function, as the three that use drawKeyboard do; a new symbol needs an
// entry here to be found.
const std::map<QString, Symbol::Draw>& table() {
    static const std::map<QString, Symbol::Draw> symbols = {
        {QStringLiteral("arrow.down.circle"), drawDownArrowCircle},
        {QStringLiteral("arrow.up.arrow.down"), drawUpDownArrows},
        {QStringLiteral("arrow.up.right"), drawUpRightArrow},
        {QStringLiteral("chart.bar"), drawChartBars},
        {QStringLiteral("checkmark.circle"), drawCheckmarkCircle},
        {QStringLiteral("checkmark.circle.fill"), drawCheckmarkCircleFill},
        {QStringLiteral("circle.fill"), drawFilledCircle},
        {QStringLiteral("clipboard"), drawClipboard},
        {QStringLiteral("clock"), drawClock},
        {QStringLiteral("clock.arrow.circlepath"), drawClockArrow},
        {QStringLiteral("command"), drawKeyboard},
        {QStringLiteral("doc.on.clipboard"), drawDocumentOnClipboard},
        {QStringLiteral("doc.on.doc"), drawDocuments},
        {QStringLiteral("exclamationmark.circle.fill"), drawExclamationCircleFill},
        {QStringLiteral("exclamationmark.triangle"), drawWarningTriangleOutline},
        {QStringLiteral("exclamationmark.triangle.fill"), drawWarningTriangle},
        {QStringLiteral("gearshape"), drawGear},
        {QStringLiteral("house"), drawHouse},
        {QStringLiteral("info.circle"), drawInfoCircle},
        {QStringLiteral("keyboard"), drawKeyboard},
        {QStringLiteral("keyboard.macwindow"), drawKeyboard},
        {QStringLiteral("list.bullet.rectangle"), drawListRectangle},
        {QStringLiteral("lock.shield"), drawLockShield},
        {QStringLiteral("magnifyingglass"), drawMagnifyingGlass},
        {QStringLiteral("pencil"), drawPencil},
        {QStringLiteral("play.fill"), drawPlay},
        {QStringLiteral("plus"), drawPlus},
        {QStringLiteral("plus.square.on.square"), drawSquaresWithPlus},
        {QStringLiteral("questionmark.circle"), drawQuestionCircle},
        {QStringLiteral("sidebar.left"), drawSidebar},
        {QStringLiteral("square.and.arrow.down"), drawArrowIntoTray},
        {QStringLiteral("sun.max"), drawSun},
        {QStringLiteral("tablecells"), drawTableCells},
        {QStringLiteral("trash"), drawTrash},
        {QStringLiteral("xmark"), drawXmark},
    };
    return symbols;
}

} // namespace

QPixmap SystemSymbols::image(const QString& symbol, const QSize& size, const QColor& tint,
                             qreal devicePixelRatio) {
    const auto found = table().find(symbol);
    // An unknown name or a size with a side of zero or less gives a null pixmap, so no painter is
    // opened on a pixmap without pixels.
    if (found == table().end() || size.isEmpty())
        return {};
    // The size in real pixels: 16 by 16 at a ratio of 1.5 becomes 24 by 24.
    QPixmap pixmap(size * devicePixelRatio);
    // Set before the painter opens, so that it works in device-independent units and `size` stays
    // right for both the scaling and the tint below.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and stray alpha would show up as tint.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.save();
    // The two sides scale separately, so a size that is not square stretches the symbol.
    painter.scale(size.width(), size.height());
    found->second(painter);
    // Drops the unit scale along with whatever pen, brush or mode the draw function left; the fill
    // below counts in the units of `size`.
    painter.restore();
    // Symbolic icons are shapes; they take the colour they are given.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the tint by the alpha already there: empty pixels stay empty, and an
    // edge pixel covered by half gets the tint at half strength.
    painter.fillRect(QRect(QPoint(0, 0), size), tint);
    return pixmap;
}

QIcon SystemSymbols::icon(const QString& symbol, QPalette::ColorRole role) {
    // QIcon takes ownership of the engine. The lambda keeps only the role and reads the palette at
    // each call, so icons made earlier follow a change of theme.
    return QIcon(new SymbolIconEngine(symbol, [role](QIcon::Mode mode, QIcon::State) {
        const QPalette palette = QGuiApplication::palette();
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        // Normal and Active modes both take the role's colour from the active group, even in a
        // window without focus.
        if (mode != QIcon::Disabled)
            return palette.color(QPalette::Active, role);
        // A disabled button loses its highlighted ground, so its symbol greys out like its text.
        return palette.color(QPalette::Disabled,
                             role == QPalette::HighlightedText ? QPalette::ButtonText : role);
    }));
}

QIcon SystemSymbols::icon(const QString& symbol, std::function<QColor()> colour) {
    // The function is kept for as long as an icon uses this engine or a clone of it, so whatever
    // it refers to must live that long.
    return QIcon(new SymbolIconEngine(symbol, [colour = std::move(colour)](QIcon::Mode mode, QIcon::State) {
        if (mode == QIcon::Selected)
            return QGuiApplication::palette().color(QPalette::HighlightedText);
        QColor tint = colour();
        // Scales the colour's own alpha instead of setting a fixed one: 1.0 becomes 0.4 and 0.5
        // becomes 0.2, so a translucent colour still fades.
        if (mode == QIcon::Disabled)
            tint.setAlphaF(tint.alphaF() * 0.4f);
        return tint;
    }));
}
