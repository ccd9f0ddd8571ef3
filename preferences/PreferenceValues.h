#pragma once

#include "hotkeys/WindowShortcut.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// The program's own settings, stored as one JSON value under the user-defaults key "preferences".
struct PreferenceValues {
    static constexpr double defaultRestoreDelay = 0.35;

    bool showMenuIcon = true;
    bool playSound = false;
    bool restoreClipboard = true;
    // Seconds between the paste keystroke and putting the clipboard back.
    double restoreDelay = defaultRestoreDelay;
    std::optional<WindowShortcut> windowShortcut;
    std::optional<WindowShortcut> quickPickerShortcut;

    // The nearest of 0.2, 0.35, 0.5 and 1.0 (a tie keeps the smaller one); 0.35 outside 0.2 ... 1.0.
    static double normalizedRestoreDelay(double seconds);

    // Compact JSON with the members in field order and the restore delay normalised; absent shortcuts are
    // left out.
    QByteArray encode() const;
    // The whole value or nothing: the four scalars are required, unknown members are ignored and a
    // shortcut may be missing or null.
    static std::optional<PreferenceValues> decode(QByteArrayView json);

    bool operator==(const PreferenceValues&) const = default;
};
