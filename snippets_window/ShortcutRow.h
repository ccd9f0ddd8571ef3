#pragma once

#include "controls/HotkeyRecorderView.h"
#include "controls/RecordingEndReason.h"
#include "snippets_window/ShortcutEditingModel.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class AccessibilityAnnouncer;
class HotKeyManager;

class QAction;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class StatusCenter;

// A snippet's global shortcut in the editor: keycaps that start recording when clicked, and a "Change…"
// button whose menu clears the shortcut. Every write goes through the window's shortcut editing model.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(ShortcutEditingModel& editor, ShortcutEditingModel::Binding snippet, StatusCenter& status,
                HotKeyManager& hotKeys, AccessibilityAnnouncer* announcer, QWidget* parent = nullptr);
    ~ShortcutRow() override;

    static QStringList keycapTokens(const QString& displayString);

    void setEditingDisabled(bool disabled);
    // Reads the snippet and the editing model again.
    void refresh();

    void startRecording();
    void clearShortcut();
    void recordingEnded(RecordingEndReason reason);
    // Receives where the focus goes after a recording instead of the "Change…" button.
    std::function<void(bool focused)> changeFocusSink;

    bool isRecording() const;
    QStringList shownTokens() const { return m_tokens; }
    QPushButton& keycapButton() const { return *m_keycaps; }
    QAction& clearAction() const { return *m_clear; }
    HotkeyRecorderView* recorder() const { return m_recorder; }

private:
    QUuid snippetID() const;
    void showKeycaps(const Snippet& snippet);

    ShortcutEditingModel& m_editor;
    ShortcutEditingModel::Binding m_snippet;
    StatusCenter& m_status;
    HotKeyManager& m_hotKeys;
    AccessibilityAnnouncer* m_announcer;
    bool m_editingDisabled = false;
    QStringList m_tokens;
    QHBoxLayout* m_controls;
    QPushButton* m_keycaps;
    QHBoxLayout* m_keycapLayout;
    QToolButton* m_change;
    QAction* m_clear;
    QPointer<HotkeyRecorderView> m_recorder;
};
