#pragma once

#include <QString>
#include <array>
#include <optional>

// A topic of Help. The raw value is the topic's title, shown as it stands.
class HelpTopic {
public:
    enum Kind { gettingStarted, shortcuts, pasting, transfers, troubleshooting, privacy };
    // Menu order.
    static constexpr std::array<Kind, 6> allCases{gettingStarted, shortcuts,       pasting,
                                                  transfers,      troubleshooting, privacy};

    constexpr HelpTopic(Kind kind) : m_kind(kind) {}
    constexpr operator Kind() const { return m_kind; }

    // Exactly the six titles, case-sensitive; nothing for any other text.
    static std::optional<HelpTopic> fromRawValue(const QString& rawValue);
    QString rawValue() const;
    // The symbol beside the title in the topic menu.
    QString symbol() const;

private:
    Kind m_kind;
};
