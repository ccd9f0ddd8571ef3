#pragma once

#include "platform/ui/SystemColorBinding.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QUrl>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// Small building blocks that the information windows share: plain-text labels in the given styles, links and
// outlined cards.
class InfoStyle {
public:
    // Plain text that wraps and never truncates.
    static QLabel* text(const QString& text, QWidget* parent = nullptr);
    static QLabel* secondaryText(const QString& text, QWidget* parent = nullptr);
    static void setPointSize(QWidget* widget, qreal pointSize, QFont::Weight weight = QFont::Normal);
    // Text and button text in a desktop colour that follows the desktop between light and dark.
    static void setColor(QWidget* widget, SystemColorBinding::Colour color);
    // A button drawn as a link that opens `url` in the desktop's browser or mail program.
    static QPushButton* link(const QString& title, const QUrl& url, QWidget* parent = nullptr);
    // A card outlined by a separator line `outline` pixels wide with rounded corners, filled with `fill`
    // (none when empty). The card draws only its own frame: its children keep their backgrounds.
    static QFrame* card(const QString& objectName, int radius, SystemColorBinding::Colour fill = {},
                        QWidget* parent = nullptr, int outline = 1);
};
