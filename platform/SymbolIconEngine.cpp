/*
 * Answers Qt's icon requests by calling SystemSymbols::image, and asks the tint function again
 * each time, so a colour that depends on the palette is current at every paint.
 */
#include "platform/SymbolIconEngine.h"

#include "platform/SystemSymbols.h"

#include <QPainter>

SymbolIconEngine::SymbolIconEngine(QString symbol, Tint tint)
    : m_symbol(std::move(symbol)), m_tint(std::move(tint)) {}

QPixmap SymbolIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return SystemSymbols::image(m_symbol, size, m_tint(mode, state));
}

void SymbolIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    // At ratio 2 a 16 by 16 rect gets 32 by 32 pixels, which keeps edges sharp.
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, SystemSymbols::image(m_symbol, rect.size(), m_tint(mode, state), ratio));
}

QSize SymbolIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    // Drawn square, as large as the room allows.
    const int side = qMin(size.width(), size.height());
    // Room of 24 by 16 gives 16 by 16.
    return {side, side};
}

QIconEngine* SymbolIconEngine::clone() const {
    return new SymbolIconEngine(m_symbol, m_tint);
}

QString SymbolIconEngine::key() const {
    return QStringLiteral("SymbolIconEngine");
}
