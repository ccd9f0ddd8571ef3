#include "platform/ui/SearchClearButton.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

void SearchClearButton::enable(QLineEdit& field) {
    field.setClearButtonEnabled(true);
    // Qt's own name for the action behind the button. The button stays a picture: a name, not a text.
    auto* clear = field.findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
    if (clear == nullptr)
        return;
    clear->setToolTip(title);
    for (QToolButton* button : field.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() == clear)
            button->setAccessibleName(title);
    }
}
