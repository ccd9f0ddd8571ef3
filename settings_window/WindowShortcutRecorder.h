#pragma once

#include "controls/ShortcutSearchRecorder.h"
#include "hotkeys/WindowShortcut.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AccessibilityAnnouncer;
class HotKeyManager;
class RecorderField;

// The Shortcuts pane's recorder of one of the program's own shortcuts: shows it ("Click to set" without one)
// and writes a recorded combination through `setShortcut` at once. While it records, the program's global
// shortcuts pressed in its window are recorded instead of run.
class WindowShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholder = QStringLiteral("Click to set");
    static inline const QString prompt = QStringLiteral("Press keys…");
    static inline const QString help = QStringLiteral("Press to record a key combination. Escape cancels.");

    // `shortcut` reads the bound shortcut and `setShortcut` writes it; `label` is the accessible name.
    // `announcer` tells readers what to press when a recording starts.
    WindowShortcutRecorder(std::function<std::optional<WindowShortcut>()> shortcut,
                           std::function<void(const std::optional<WindowShortcut>&)> setShortcut,
                           const QString& label, HotKeyManager& manager, AccessibilityAnnouncer* announcer,
                           QWidget* parent = nullptr);
    ~WindowShortcutRecorder() override;

    // Called with the sentence that refuses a paste chord; the recording goes on.
    std::function<void(const QString& sentence)> onRefused;

    // Shows the bound shortcut again; the host calls it whenever the shortcut may have changed.
    void refresh();

    RecorderField* field() const { return m_field; }

private:
    std::function<std::optional<WindowShortcut>()> m_shortcut;
    std::function<void(const std::optional<WindowShortcut>&)> m_setShortcut;
    std::shared_ptr<ShortcutSearchRecorder::Coordinator> m_capture;
    RecorderField* m_field;
};
