#pragma once

#include "hotkeys/WindowShortcut.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QString>
#include <functional>

class AccessibilityAnnouncer;
class HotKeyManager;
class Pasteboard;
class Scheduler;
class WindowRegistry;

// What the editor side of the Snippets window needs from outside, handed in by the composition root.
struct SnippetDetailServices {
    Scheduler& scheduler;
    // The program's windows: the editor acts for the Snippets window.
    WindowRegistry& windows;
    // The desktop clipboard, for Copy.
    Pasteboard& pasteboard;
    // Pastes a text into the application in front without counting a use (the paste service's paste).
    std::function<void(const QString& text)> pasteText;
    // Minimises Keyquill's windows so the keyboard goes back to the window before.
    std::function<void()> minimiseWindows;
    // Keyquill is still the active application.
    std::function<bool()> isApplicationActive;
    // Records shortcuts in the shortcut row.
    HotKeyManager& hotKeys;
    // Speaks to screen readers; may be null.
    AccessibilityAnnouncer* announcer;
    // The Quick Picker's shortcut while it is registered.
    std::function<std::optional<WindowShortcut>()> quickPickerShortcut;
    // Whether the desktop wants animations; null means the style decides.
    std::function<bool()> animationsEnabled;
};
