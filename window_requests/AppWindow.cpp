/*
 * Turns window kinds into text and back. Parsing compares the text with rawValue() of each entry
 * in allCases, so the switch is the only table of names, and a kind missing from allCases would
 * never be parsed.
 */
#include "window_requests/AppWindow.h"

std::optional<AppWindow> AppWindow::fromRawValue(const QString& rawValue) {
    for (Kind kind : allCases) {
        if (AppWindow(kind).rawValue() == rawValue)
            return AppWindow(kind);
    }
    return std::nullopt;
}

QString AppWindow::rawValue() const {
    switch (m_kind) {
    case snippets:
        return QStringLiteral("snippets");
    case help:
        return QStringLiteral("help");
    case welcome:
        return QStringLiteral("welcome");
    case statistics:
        return QStringLiteral("statistics");
    case preferences:
        return QStringLiteral("preferences");
    case about:
        return QStringLiteral("about");
    case whatsNew:
        return QStringLiteral("whatsNew");
    }
    return {};
}

QString AppWindow::sceneIdentifier() const {
    // about gives "preferences", while whatsNew gives its own "whatsNew".
    return isSettingsPane() ? AppWindow(preferences).rawValue() : rawValue();
}

bool AppWindow::isSettingsPane() const {
    return m_kind == help || m_kind == statistics || m_kind == preferences || m_kind == about;
}
