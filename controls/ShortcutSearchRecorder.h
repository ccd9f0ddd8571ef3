#pragma once

#include "controls/RecordingEndReason.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class AccessibilityAnnouncer;
class HotKeyManager;
class RecorderField;

// The Find by Shortcut recorder: records one combination as soon as it is shown and hands it to `onCombo`.
// It has no caption: the sentence that refuses a paste chord is announced.
class ShortcutSearchRecorder : public QWidget {
    Q_OBJECT
public:
    // Wires recorder fields to the hot-key manager: while a field records, presses of the program's global
    // shortcuts in the field's window are recorded by the field instead of running (the capture). The
    // capture ends with the recording, and when the application or the window loses focus or the window
    // closes. Every recorder, the settings' shortcut fields included, makes its field here.
    class Coordinator : public QObject, public std::enable_shared_from_this<Coordinator> {
    public:
        Coordinator(HotKeyManager& manager, AccessibilityAnnouncer* announcer);
        ~Coordinator() override;

        // Where an accepted combination and the end of a recording go. The end is reported on the next turn
        // of the event loop, possibly after the field has gone: `onEnd` must not reach a host that has gone
        // (guard it with a QPointer).
        std::function<void(int keyCode, int modifiers)> onCombo;
        std::function<void(RecordingEndReason reason)> onEnd;
        // Where the sentence that refuses a paste chord goes (the host's caption).
        std::function<void(const QString& sentence)> onRefused;

        const QUuid& captureID() const { return m_captureID; }

        // A new field wired to this coordinator; `label` is its accessible name.
        RecorderField* makeField(bool startsRecording, const QString& prompt, const QString& label,
                                 QWidget* parent = nullptr);
        void beginCapture(RecorderField* field);
        // Ends the field's recording (focusTransfer) and the capture.
        void cancelCapture(RecorderField* field);
        // Clears the manager's capture when it is still this coordinator's, and stops observing.
        void endCapture();

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        QPointer<HotKeyManager> m_manager;
        QPointer<AccessibilityAnnouncer> m_announcer;
        QUuid m_captureID = QUuid::createUuid();
        QPointer<RecorderField> m_capturingField;
        QPointer<QWidget> m_observedWindow;
        std::vector<QMetaObject::Connection> m_observers;
    };

    static inline const QString prompt = QStringLiteral("Press a shortcut…");
    static inline const QString label = QStringLiteral("Find by Shortcut");

    ShortcutSearchRecorder(HotKeyManager& manager, AccessibilityAnnouncer* announcer,
                           QWidget* parent = nullptr);
    ~ShortcutSearchRecorder() override;

    std::function<void(int keyCode, int modifiers)> onCombo;
    std::function<void(RecordingEndReason reason)> onEnd;

    RecorderField* field() const { return m_field; }
    const std::shared_ptr<Coordinator>& coordinator() const { return m_coordinator; }

private:
    std::shared_ptr<Coordinator> m_coordinator;
    RecorderField* m_field = nullptr;
};
