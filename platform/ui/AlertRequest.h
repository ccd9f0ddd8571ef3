#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// An alert to show: its texts and buttons in order. Escape answers with `escapeButton`; Return chooses
// `defaultButton`, or nothing when there is none.
struct AlertRequest {
    QString messageText;
    QString informativeText;
    QStringList buttons;
    std::optional<int> defaultButton;
    std::optional<int> escapeButton;

    bool operator==(const AlertRequest&) const = default;
};
