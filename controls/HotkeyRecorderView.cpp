/*
 * Connects a recorder field to one snippet that the host owns. The view keeps no copy: it reads
 * the snippet through m_snippet, and a recorded combination is written back through m_setSnippet
 * before the field is refreshed. The coordinator reports combinations, ends and refusals through
 * callbacks that check whether the view still exists.
 */
#include "controls/HotkeyRecorderView.h"

#include "controls/RecorderField.h"

#include <QHBoxLayout>
#include <QPointer>

HotkeyRecorderView::HotkeyRecorderView(HotKeyManager& manager, AccessibilityAnnouncer* announcer,
                                       std::function<Snippet()> snippet,
                                       std::function<void(const Snippet&)> setSnippet, bool startsRecording,
                                       QWidget* parent)
    : QWidget(parent), m_snippet(std::move(snippet)), m_setSnippet(std::move(setSnippet)),
      m_capture(std::make_shared<ShortcutSearchRecorder::Coordinator>(manager, announcer)) {
    // The coordinator is shared and may outlive the view, so the callbacks hold a guarded pointer
    // that turns null when the view is deleted.
    const QPointer<HotkeyRecorderView> self(this);
    m_capture->onCombo = [self](int keyCode, int modifiers) {
        if (self.isNull())
            return;
        // Reads the snippet afresh, so edits made since the recording started are kept and only
        // the shortcut changes.
        Snippet edited = self->m_snippet();
        edited.keyCode = keyCode;
        edited.modifiers = modifiers;
        self->m_setSnippet(edited);
        // Checked again because the host's setter may delete this view while handling the change.
        if (self)
            self->refresh();
    };
    m_capture->onEnd = [self](RecordingEndReason reason) {
        if (self && self->onRecordingEnded)
            self->onRecordingEnded(reason);
    };
    m_capture->onRefused = [self](const QString& sentence) {
        if (self && self->onRefused)
            self->onRefused(sentence);
    };
    m_field = m_capture->makeField(startsRecording, prompt, label, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    setFocusProxy(m_field);
    refresh();
}

HotkeyRecorderView::~HotkeyRecorderView() {
    // The host is not told of an end that comes after the view has gone: it may be going away too.
    m_capture->cancelCapture(m_field);
}

void HotkeyRecorderView::refresh() {
    const Snippet snippet = m_snippet();
    // Both the key code and the modifiers must be present; with either one missing the placeholder
    // is shown.
    m_field->setDisplayString(snippet.keyCode && snippet.modifiers
                                  ? Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers)
                                  : placeholder);
    m_field->refreshAccessibility();
}

void HotkeyRecorderView::startRecording() {
    m_field->press();
}
