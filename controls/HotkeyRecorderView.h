#pragma once

#include "controls/RecordingEndReason.h"
#include "controls/ShortcutSearchRecorder.h"
#include "library/Snippet.h"

#include <QWidget>
#include <functional>
#include <memory>

class AccessibilityAnnouncer;
class HotKeyManager;
class RecorderField;

// The shortcut field of a snippet in the editor: shows the snippet's shortcut ("Click to set" without one)
// and writes a recorded combination into the snippet through `setSnippet`.
class HotkeyRecorderView : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholder = QStringLiteral("Click to set");
    static inline const QString prompt = QStringLiteral("Press keys…");
    static inline const QString label = QStringLiteral("Shortcut");

    // `snippet` reads the bound snippet and `setSnippet` writes it back.
    HotkeyRecorderView(HotKeyManager& manager, AccessibilityAnnouncer* announcer,
                       std::function<Snippet()> snippet, std::function<void(const Snippet&)> setSnippet,
                       bool startsRecording = false, QWidget* parent = nullptr);
    ~HotkeyRecorderView() override;

    // Called on the next turn of the event loop after a recording ended.
    std::function<void(RecordingEndReason reason)> onRecordingEnded;
    // Called with the sentence that refuses a paste chord; the recording goes on.
    std::function<void(const QString& sentence)> onRefused;

    // Shows the bound snippet's shortcut again; the host calls it whenever the snippet changes.
    void refresh();
    // Starts a recording now, as a click on the field would.
    void startRecording();

    RecorderField* field() const { return m_field; }

private:
    std::function<Snippet()> m_snippet;
    std::function<void(const Snippet&)> m_setSnippet;
    std::shared_ptr<ShortcutSearchRecorder::Coordinator> m_capture;
    RecorderField* m_field = nullptr;
};
