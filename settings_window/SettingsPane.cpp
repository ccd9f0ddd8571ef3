/*
 * Converts panes to titles and back. The search compares against rawValue, so each title is
 * written once, and a pane left out of allCases could not be found: "Pasting" gives pasting,
 * "pasting" gives nothing.
 */
#include "settings_window/SettingsPane.h"

std::optional<SettingsPane> SettingsPane::fromRawValue(const QString& rawValue) {
    for (Kind kind : allCases) {
        if (SettingsPane(kind).rawValue() == rawValue)
            return SettingsPane(kind);
    }
    return std::nullopt;
}

QString SettingsPane::rawValue() const {
    switch (m_kind) {
    case general:
        return QStringLiteral("General");
    case pasting:
        return QStringLiteral("Pasting");
    case shortcuts:
        return QStringLiteral("Shortcuts");
    case updates:
        return QStringLiteral("Updates");
    case statistics:
        return QStringLiteral("Statistics");
    case help:
        return QStringLiteral("Help");
    case about:
        return QStringLiteral("About");
    }
    return {};
}
