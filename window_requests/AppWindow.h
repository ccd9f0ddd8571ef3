#pragma once

#include <QString>
#include <array>
#include <optional>

// A kind of window the program can be asked for. Help, statistics, preferences and about are panes of the one
// settings window; the other three kinds are windows of their own.
class AppWindow {
public:
    enum Kind { snippets, help, welcome, statistics, preferences, about, whatsNew };
    static constexpr std::array<Kind, 7> allCases{snippets,    help,  welcome, statistics,
                                                  preferences, about, whatsNew};
    // How long a request to front a window that has yet to come up stays in force.
    static constexpr double frontRequestLifetime = 3.0;

    constexpr AppWindow(Kind kind) : m_kind(kind) {}
    constexpr operator Kind() const { return m_kind; }

    // Exactly the seven raw values ("snippets", "help", ...); nothing for any other text.
    static std::optional<AppWindow> fromRawValue(const QString& rawValue);
    QString rawValue() const;
    // The scene whose window stands for this kind: "preferences" for the four settings panes.
    QString sceneIdentifier() const;
    bool isSettingsPane() const;

private:
    Kind m_kind;
};
