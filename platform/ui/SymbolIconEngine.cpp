#include "platform/ui/SymbolIconEngine.h"

#include "platform/ui/SystemSymbols.h"

#include <QPainter>
#include <QPixmapCache>

SymbolIconEngine::SymbolIconEngine(QString symbol, Tint tint)
    : m_symbol(std::move(symbol)), m_tint(std::move(tint)) {}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return drawn(size, mode, state, 1.0);
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, drawn(rect.size(), mode, state, ratio));
}

QPixmap SymbolIconEngine::drawn(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal ratio) const {
    // Toolbars and lists repaint the same few symbols again and again; the tint is still asked for each
    // time, so a switch between light and dark shows at the next paint.
    const QColor tint = m_tint(mode, state);
    const QString key = QStringLiteral("keyquill.symbol/%1/%2x%3/%4/%5")
                            .arg(m_symbol)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(tint.name(QColor::HexArgb))
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = SystemSymbols::image(m_symbol, size, tint, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // Drawn square, as large as the room allows.
    const int side = qMin(size.width(), size.height());
    return {side, side};
}

QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(m_symbol, m_tint);
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("SymbolIconEngine");
}
