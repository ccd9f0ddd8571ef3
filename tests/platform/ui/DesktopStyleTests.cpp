#include "platform/ui/DesktopStyle.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The room a button leaves on each side of its text at its own size.
int roomBesideText(const QAbstractButton& button) {
    return (button.sizeHint().width() - QFontMetrics(button.font()).horizontalAdvance(button.text())) / 2;
}

// Buttons sized by the style keep their text off their edges, and a menu button's arrow part is wide enough
// for its arrow, whatever the text.
TEST(DesktopStyleTest, ButtonsLeaveRoomAroundTheirText) {
    DesktopStyle style;
    for (const QString& text : {QStringLiteral("Run check again"), QStringLiteral("Clear All History…"),
                                QStringLiteral("Skip for now"), QStringLiteral("Import 4 snippets")}) {
        SCOPED_TRACE(text.toStdString());
        QPushButton push(text);
        push.setStyle(&style);
        EXPECT_GE(roomBesideText(push), 8);
        QToolButton tool;
        tool.setStyle(&style);
        tool.setText(text);
        tool.setToolButtonStyle(Qt::ToolButtonTextOnly);
        EXPECT_GE(roomBesideText(tool), 8);
    }

    QToolButton change;
    change.setStyle(&style);
    change.setText(QStringLiteral("Change…"));
    change.setToolButtonStyle(Qt::ToolButtonTextOnly);
    change.setPopupMode(QToolButton::MenuButtonPopup);
    QMenu menu;
    change.setMenu(&menu);
    change.resize(change.sizeHint());
    QStyleOptionToolButton option;
    option.initFrom(&change);
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    option.text = change.text();
    option.toolButtonStyle = Qt::ToolButtonTextOnly;
    const QRect arrowPart =
        style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &change);
    EXPECT_GE(arrowPart.width(), 16);
    const QRect textPart =
        style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &change);
    EXPECT_GE(textPart.width() - QFontMetrics(change.font()).horizontalAdvance(change.text()), 2 * 6);

    // Symbols alone keep their size.
    QToolButton symbol;
    symbol.setStyle(&style);
    symbol.setToolButtonStyle(Qt::ToolButtonIconOnly);
    QToolButton fusionSymbol;
    fusionSymbol.setStyle(style.baseStyle());
    fusionSymbol.setToolButtonStyle(Qt::ToolButtonIconOnly);
    EXPECT_EQ(symbol.sizeHint(), fusionSymbol.sizeHint());
}

} // namespace
