#pragma once

#include <QString>
#include <array>
#include <optional>

// A pane of the settings window. The raw value is the pane's title, shown as it stands.
class SettingsPane {
public:
    enum Kind { general, pasting, shortcuts, updates, statistics, help, about };
    // Sidebar order.
    static constexpr std::array<Kind, 7> allCases{general,    pasting, shortcuts, updates,
                                                  statistics, help,    about};

    constexpr SettingsPane(Kind kind) : m_kind(kind) {}
    constexpr operator Kind() const { return m_kind; }

    // Exactly the seven titles, case-sensitive; nothing for any other text.
    static std::optional<SettingsPane> fromRawValue(const QString& rawValue);
    QString rawValue() const;

private:
    Kind m_kind;
};
