/*
 * Answers 1 for the scrollable-menu hint and leaves every other hint to the base style.
 */
#include "app/ScrollingMenuStyle.h"

int ScrollingMenuStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                  QStyleHintReturn* returnData) const {
    if (hint == SH_Menu_Scrollable)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
