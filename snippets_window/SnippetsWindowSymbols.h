#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

// The Snippets window's symbols as icons for buttons and menus, in the palette's button text (or the given
// role) and in the highlighted-text colour when selected, drawn anew in the palette of the moment.
class SnippetsWindowSymbols {
public:
    static constexpr int side = 16;

    static QIcon icon(const QString& symbol, QPalette::ColorRole role = QPalette::ButtonText);
};
