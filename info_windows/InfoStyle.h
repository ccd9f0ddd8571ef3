#pragma once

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
    static void setColor(QWidget* widget, const QColor& color);
    // `color` as a style sheet writes it, with its alpha.
    static QString styleSheetColor(const QColor& color);
    // A button drawn as a link that opens `url` in the desktop's browser or mail program.
    static QPushButton* link(const QString& title, const QUrl& url, QWidget* parent = nullptr);
    // A card outlined by a one-pixel separator line with rounded corners, filled with `fill` (none when
    // invalid). The card draws only its own frame: its children keep their backgrounds.
    static QFrame* card(const QString& objectName, int radius, const QColor& fill = QColor(),
                        QWidget* parent = nullptr);
};
