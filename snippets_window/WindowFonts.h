#pragma once

#include <QFont>
#include <QString>

class QLabel;

// The fonts of the Snippets window's detail side, sized in device-independent pixels.
class WindowFonts {
public:
    static QFont system(qreal size, QFont::Weight weight = QFont::Normal);
    static QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal);
    // Section captions ("NAME", "TEXT TO PASTE"): small, semibold, upper case, spaced out.
    static QFont caption(qreal size, qreal tracking);
    // A label that shows its text as plain text in the secondary colour.
    static void makeSecondary(QLabel& label);
};
