#pragma once

#include "app/MenuBarModel.h"

#include <QColor>
#include <QIcon>
#include <QString>

// The paste-permission line of the tray menu: its title with a dot, green while pasting works and orange
// while permission is needed.
class MenuBarStatusLabel {
public:
    explicit MenuBarStatusLabel(MenuBarModel::Status status) : status(std::move(status)) {}

    MenuBarModel::Status status;

    QColor dotColor() const;
    QIcon icon() const;
};
