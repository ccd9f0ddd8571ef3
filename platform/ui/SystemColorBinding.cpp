#include "platform/ui/SystemColorBinding.h"

#include "platform/ui/ApplicationPaletteWatch.h"

#include <QWidget>
#include <algorithm>

SystemColorBinding::SystemColorBinding(QWidget& widget, std::vector<QPalette::ColorRole> roles,
                                       std::function<void()> apply)
    : QObject(&widget), m_widget(widget), m_roles(std::move(roles)), m_apply(std::move(apply)) {
    widget.installEventFilter(this);
    // A widget whose own colours cover everything inherits nothing, so it hears of no change itself.
    connect(&ApplicationPaletteWatch::instance(), &ApplicationPaletteWatch::changed, this,
            [this] { m_apply(); });
    m_apply();
}

void SystemColorBinding::endEarlier(QWidget& widget, const std::vector<QPalette::ColorRole>& roles) {
    for (SystemColorBinding* earlier : widget.findChildren<SystemColorBinding*>(Qt::FindDirectChildrenOnly)) {
        const bool replaced =
            roles.empty() ? earlier->m_roles.empty()
                          : std::any_of(roles.begin(), roles.end(), [earlier](QPalette::ColorRole role) {
                                return std::find(earlier->m_roles.begin(), earlier->m_roles.end(), role) !=
                                       earlier->m_roles.end();
                            });
        if (replaced)
            delete earlier;
    }
}

void SystemColorBinding::bind(QWidget& widget, std::initializer_list<QPalette::ColorRole> roles,
                              Colour colour) {
    std::vector<QPalette::ColorRole> bound(roles);
    endEarlier(widget, bound);
    new SystemColorBinding(widget, bound, [&widget, bound, colour = std::move(colour)] {
        QPalette palette = widget.palette();
        const QColor wanted = colour();
        bool changed = false;
        for (QPalette::ColorRole role : bound) {
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                changed = changed || palette.color(group, role) != wanted;
            palette.setColor(role, wanted);
        }
        // Setting the palette is itself a palette change: only a real one is made.
        if (changed)
            widget.setPalette(palette);
    });
}

void SystemColorBinding::bindStyleSheet(QWidget& widget, std::function<QString()> styleSheet) {
    endEarlier(widget, {});
    new SystemColorBinding(widget, {}, [&widget, styleSheet = std::move(styleSheet)] {
        // Set anew even when unchanged, so the colours it takes from the palette ("palette(link)") are looked
        // up again in the palette now in force.
        widget.setStyleSheet(QString());
        widget.setStyleSheet(styleSheet());
    });
}
