#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QWidget;

// A paint device that keeps every run of text painted on it, where and how wide, and draws nothing else: what
// a widget really shows as text, read back after `record`.
class PaintedTextRecorder : public QPaintDevice {
public:
    struct Run {
        QString text;
        // The run's baseline start and its width, in the recorded widget's coordinates.
        QPointF position;
        qreal width = 0;
        QRectF bounds() const;
    };

    explicit PaintedTextRecorder(const QSize& size);
    ~PaintedTextRecorder() override;

    // Renders `widget` (its children too) and keeps the runs of text it paints.
    static QList<Run> record(QWidget& widget);

    const QList<Run>& runs() const;
    // The runs whose start lies in `area`, left to right as they appear on screen.
    QList<Run> runsIn(const QRectF& area) const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
