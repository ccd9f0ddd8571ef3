/*
 * Poses as a 96 dpi paint surface and keeps the text painted on it while dropping shapes and
 * images. `record` renders a widget onto a fresh recorder; the engine follows the painter's
 * transform and stores each text item in the coordinates of the whole widget. Runs pile up in
 * painting order for as long as a recorder lives, and `runsIn` picks and sorts from them.
 */
#include "tests/support/PaintedTextRecorder.h"

#include <QLineF>
#include <QPaintEngine>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <climits>

// Declares all features, so that QPainter hands its work over directly instead of emulating what
// an engine lacks.
class PaintedTextRecorder::Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // The transform is sent only when it changes, so the last one is kept for the text items
        // that follow.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF& position, const QTextItem& item) override {
        // Text in a child widget comes with the child's offset in the transform, so the start is
        // mapped. The width is the length of a mapped line: 30 becomes 60 at double scale and
        // stays 30 when turned by 90 degrees.
        runs.append({item.text(), m_transform.map(position),
                     m_transform.map(QLineF(0, 0, item.width(), 0)).length()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    Type type() const override { return QPaintEngine::User; }

    QList<Run> runs;

private:
    QTransform m_transform;
};

QRectF PaintedTextRecorder::Run::bounds() const {
    // A band of 2 px around the baseline, not the height of the letters: a run of width 30 at
    // (10,20) gives (10,19) to (40,21).
    return QRectF(position.x(), position.y() - 1, width, 2);
}

PaintedTextRecorder::PaintedTextRecorder(const QSize& size)
    : m_size(size), m_engine(std::make_unique<Engine>()) {}

PaintedTextRecorder::~PaintedTextRecorder() = default;

QList<PaintedTextRecorder::Run> PaintedTextRecorder::record(QWidget& widget) {
    PaintedTextRecorder recorder(widget.size());
    widget.render(&recorder);
    return recorder.runs();
}

const QList<PaintedTextRecorder::Run>& PaintedTextRecorder::runs() const {
    return m_engine->runs;
}

QList<PaintedTextRecorder::Run> PaintedTextRecorder::runsIn(const QRectF& area) const {
    QList<Run> found;
    for (const Run& run : m_engine->runs) {
        // Only the start counts: a run that begins left of the area and reaches into it is left
        // out.
        if (area.contains(run.position))
            found.append(run);
    }
    std::sort(found.begin(), found.end(),
              [](const Run& left, const Run& right) { return left.position.x() < right.position.x(); });
    return found;
}

QPaintEngine* PaintedTextRecorder::paintEngine() const {
    return m_engine.get();
}

int PaintedTextRecorder::metric(PaintDeviceMetric metric) const {
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // An inch is 25.4 mm and 96 px, hence 254/960 in whole numbers: 960 px give 254 mm.
        return m_size.width() * 254 / 960;
    case PdmHeightMM:
        return m_size.height() * 254 / 960;
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt asks for the ratio times its fixed scale here, so this says 1 again.
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
