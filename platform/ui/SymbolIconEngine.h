#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>
#include <functional>

// Draws a system symbol each time an icon is painted, in the colour its tint gives for the icon's mode and
// state then: an icon made once keeps following a switch between light and dark while its window is open.
class SymbolIconEngine : public QIconEngine {
public:
    using Tint = std::function<QColor(QIcon::Mode, QIcon::State)>;

    SymbolIconEngine(QString symbol, Tint tint);

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    // The symbol in its tint for this mode and state now, drawn once for each size, colour and pixel ratio.
    QPixmap drawn(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal ratio) const;

    QString m_symbol;
    Tint m_tint;
};
