/*
 * Joins a recording coordinator to two functions of the host, one that reads the bound shortcut
 * and one that writes it. A recorded combination goes to the writer, and refresh() then asks the
 * reader, so the field shows what was really kept. No copy of the shortcut is stored here.
 */
#include "settings_window/WindowShortcutRecorder.h"

#include "controls/RecorderField.h"
#include "library/Snippet.h"

#include <QPointer>
#include <QVBoxLayout>

WindowShortcutRecorder::WindowShortcutRecorder(
    std::function<std::optional<WindowShortcut>()> shortcut,
    std::function<void(const std::optional<WindowShortcut>&)> setShortcut, const QString& label,
    HotKeyManager& manager, AccessibilityAnnouncer* announcer, QWidget* parent)
    : QWidget(parent), m_shortcut(std::move(shortcut)), m_setShortcut(std::move(setShortcut)),
      m_capture(std::make_shared<ShortcutSearchRecorder::Coordinator>(manager, announcer)) {
    // The callbacks hold a guarded pointer, so a call after the widget's destruction does nothing.
    const QPointer<WindowShortcutRecorder> self(this);
    m_capture->onCombo = [self](int keyCode, int modifiers) {
        if (self.isNull())
            return;
        // This runs host code, which could delete the widget, so self is checked again afterwards.
        self->m_setShortcut(WindowShortcut{keyCode, modifiers});
        // The model may have put the previous shortcut back.
        if (self)
            self->refresh();
    };
    m_capture->onEnd = [](RecordingEndReason) {};
    m_capture->onRefused = [self](const QString& sentence) {
        if (self && self->onRefused)
            self->onRefused(sentence);
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_field = m_capture->makeField(false, prompt, label, this);
    m_field->setAccessibleDescription(help);
    layout->addWidget(m_field);
    setFocusProxy(m_field);
    refresh();
}

WindowShortcutRecorder::~WindowShortcutRecorder() {
    // The field still exists here: QWidget's destructor deletes children only after this body.
    m_capture->cancelCapture(m_field);
}

void WindowShortcutRecorder::refresh() {
    const std::optional<WindowShortcut> shortcut = m_shortcut();
    m_field->setDisplayString(
        shortcut ? Snippet::shortcutDisplayString(shortcut->keyCode, shortcut->modifiers) : placeholder);
    m_field->refreshAccessibility();
}
