#pragma once

#include <QString>

class QLabel;
class QWidget;

// Small secondary text that wraps, as settings panes use it for captions and notes: plain text, a smaller
// size and the palette's placeholder colour, light or dark.
QLabel* captionLabel(const QString& text, QWidget* parent);
