#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// The Snippets window's symbols as icons for buttons and menus, in the text colour of the palette (or the
// given colour) and in the highlighted-text colour when a button is checked or selected.
class SnippetsWindowSymbols {
public:
    static constexpr int side = 16;

    static QIcon icon(const QString& symbol, const QColor& tint = {});
};
