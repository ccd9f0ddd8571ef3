/*
 * Maps each topic to its title and symbol name, and a title back to its topic. The way back
 * compares against rawValue() itself, so a title is written in one place and the two directions
 * can't drift apart.
 */
#include "info_windows/HelpTopic.h"

// A topic missing from allCases would never be found, even if rawValue() has a title for it.
std::optional<HelpTopic> HelpTopic::fromRawValue(const QString& rawValue) {
    for (Kind kind : allCases) {
        if (HelpTopic(kind).rawValue() == rawValue)
            return HelpTopic(kind);
    }
    return std::nullopt;
}

QString HelpTopic::rawValue() const {
    switch (m_kind) {
    case gettingStarted:
        return QStringLiteral("Getting started");
    case shortcuts:
        return QStringLiteral("Choosing shortcuts");
    case pasting:
        return QStringLiteral("Pasting & clipboard");
    case transfers:
        return QStringLiteral("Import & export");
    case troubleshooting:
        return QStringLiteral("Troubleshooting");
    case privacy:
        return QStringLiteral("Privacy");
    }
    return {};
}

// HelpView passes this name to SystemSymbols::icon() for the topic menu.
QString HelpTopic::symbol() const {
    switch (m_kind) {
    case gettingStarted:
        return QStringLiteral("house");
    case shortcuts:
        return QStringLiteral("keyboard");
    case pasting:
        return QStringLiteral("doc.on.clipboard");
    case transfers:
        return QStringLiteral("arrow.up.arrow.down");
    case troubleshooting:
        return QStringLiteral("exclamationmark.triangle");
    case privacy:
        return QStringLiteral("lock.shield");
    }
    return {};
}
