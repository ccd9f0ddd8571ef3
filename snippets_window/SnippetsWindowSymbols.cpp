#include "snippets_window/SnippetsWindowSymbols.h"

#include "platform/ui/SystemSymbols.h"

#include <QApplication>
#include <QPalette>

QIcon SnippetsWindowSymbols::icon(const QString& symbol, const QColor& tint) {
    const QPalette palette = QApplication::palette();
    const QColor normal = tint.isValid() ? tint : palette.color(QPalette::ButtonText);
    const qreal ratio = qApp->devicePixelRatio();
    QIcon icon;
    icon.addPixmap(SystemSymbols::image(symbol, QSize(side, side), normal, ratio), QIcon::Normal);
    icon.addPixmap(
        SystemSymbols::image(symbol, QSize(side, side), palette.color(QPalette::HighlightedText), ratio),
        QIcon::Selected);
    icon.addPixmap(SystemSymbols::image(symbol, QSize(side, side),
                                        palette.color(QPalette::Disabled, QPalette::ButtonText), ratio),
                   QIcon::Disabled);
    return icon;
}
