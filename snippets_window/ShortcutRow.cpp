/*
 * Shows a snippet's keycaps and a "Change…" button, or a recorder in their place while the editing
 * model names this snippet as the recording one. A click just sets the recording ID in the model;
 * the model's signal then runs refresh, which makes or drops the recorder, so the row follows the
 * model instead of a state of its own. New combinations and clears go through a guarded binding,
 * and the end of a recording releases the ID before the focus moves.
 */
#include "snippets_window/ShortcutRow.h"

#include "controls/HotkeyRecorderView.h"
#include "controls/KeycapBadge.h"
#include "controls/KeycapPainter.h"
#include "library/StatusCenter.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/WindowFonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace {

// Both parts must be present: a key code without modifiers is shown as no shortcut.
bool shortcutIsSet(const Snippet& snippet) {
    return snippet.keyCode && snippet.modifiers;
}

} // namespace

ShortcutRow::ShortcutRow(ShortcutEditingModel& editor, ShortcutEditingModel::Binding snippet,
                         StatusCenter& status, HotKeyManager& hotKeys, AccessibilityAnnouncer* announcer,
                         QWidget* parent)
    : QWidget(parent), m_editor(editor), m_snippet(std::move(snippet)), m_status(status), m_hotKeys(hotKeys),
      m_announcer(announcer) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_controls = new QHBoxLayout;
    m_controls->setSpacing(8);
    layout->addLayout(m_controls, 1);
    auto* global = new QLabel(QStringLiteral("Global"), this);
    global->setFont(WindowFonts::system(11.5));
    WindowFonts::makeSecondary(*global);
    layout->addWidget(global);

    m_keycaps = new QPushButton(this);
    m_keycaps->setFlat(true);
    m_keycaps->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    m_keycaps->setAccessibleName(QStringLiteral("Shortcut"));
    m_keycaps->setToolTip(QStringLiteral("Record a shortcut. Escape cancels."));
    m_keycapLayout = new QHBoxLayout(m_keycaps);
    m_keycapLayout->setContentsMargins(0, 0, 0, 0);
    m_keycapLayout->setSpacing(4);
    connect(m_keycaps, &QPushButton::clicked, this, &ShortcutRow::startRecording);

    m_change = new QToolButton(this);
    m_change->setText(QStringLiteral("Change…"));
    m_change->setPopupMode(QToolButton::MenuButtonPopup);
    m_change->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_change->setAccessibleName(QStringLiteral("Change shortcut"));
    m_change->setToolTip(QStringLiteral("Record a shortcut, or open the menu to clear it"));
    // Tool buttons take the focus by Tab alone by default; this one takes it by a click too.
    m_change->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(m_change);
    m_clear = menu->addAction(QStringLiteral("Clear shortcut"), this, &ShortcutRow::clearShortcut);
    m_change->setMenu(menu);
    connect(m_change, &QToolButton::clicked, this, &ShortcutRow::startRecording);

    m_controls->addWidget(m_keycaps);
    m_controls->addWidget(m_change);
    m_controls->addStretch(1);

    connect(&m_editor, &ShortcutEditingModel::recordingIDChanged, this, &ShortcutRow::refresh);
    // The three signals have the same signature, so one loop connects them. Their ID sets feed the
    // spoken description in showKeycaps.
    for (auto signal : {&StatusCenter::conflictedSnippetIDsChanged, &StatusCenter::invalidShortcutIDsChanged,
                        &StatusCenter::duplicateShortcutIDsChanged})
        connect(&m_status, signal, this, &ShortcutRow::refresh);
    refresh();
}

// The ID is read through the binding, so its getter must still work at this point. The signal that
// follows can still reach refresh, because the members are alive in the destructor's body.
ShortcutRow::~ShortcutRow() {
    // A row that goes away ends its recording.
    m_editor.stopRecording(snippetID());
}

// The text for no shortcut stays one whole token instead of being split into keys, and an empty
// string is treated the same way.
QStringList ShortcutRow::keycapTokens(const QString& displayString) {
    if (displayString.isEmpty() || displayString == KeycapPainter::noShortcutText)
        return {KeycapPainter::noShortcutText};
    return KeycapPainter::tokens(displayString);
}

QUuid ShortcutRow::snippetID() const {
    return m_snippet.get().id;
}

void ShortcutRow::setEditingDisabled(bool disabled) {
    if (m_editingDisabled == disabled)
        return;
    // The flag changes before the recording stops, because stopping it runs refresh through the
    // model's signal, and refresh reads the flag.
    m_editingDisabled = disabled;
    if (disabled)
        m_editor.stopRecording(snippetID());
    refresh();
}

bool ShortcutRow::isRecording() const {
    return m_editor.recordingID() == snippetID();
}

// Setting the ID also takes the recording away from another snippet, whose row then drops its
// recorder in its own refresh.
void ShortcutRow::startRecording() {
    if (!m_editingDisabled)
        m_editor.setRecordingID(snippetID());
}

// Works without a recording, since applyShortcut lets a write with neither key nor modifiers pass
// unless another snippet records. The binding is made at the call so that it carries the present
// editing state.
void ShortcutRow::clearShortcut() {
    const ShortcutEditingModel::Binding guarded = m_editor.binding(m_snippet, !m_editingDisabled);
    Snippet cleared = guarded.get();
    cleared.keyCode.reset();
    cleared.modifiers.reset();
    guarded.set(cleared);
}

void ShortcutRow::recordingEnded(RecordingEndReason reason) {
    // Releasing the ID runs refresh, which shows the "Change…" button again, so it is visible by
    // the time it gets the focus.
    m_editor.stopRecording(snippetID());
    const bool focusChange = reason == RecordingEndReason::escape || reason == RecordingEndReason::capture;
    if (changeFocusSink)
        changeFocusSink(focusChange);
    else if (focusChange)
        m_change->setFocus(Qt::OtherFocusReason);
}

void ShortcutRow::showKeycaps(const Snippet& snippet) {
    const bool isSet = shortcutIsSet(snippet);
    const QString display = isSet ? Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers)
                                  : KeycapPainter::noShortcutText;
    const QStringList tokens = keycapTokens(display);
    // Unchanged tokens keep their badges; the empty layout forces the first build.
    if (tokens != m_tokens || m_keycapLayout->count() == 0) {
        while (QLayoutItem* item = m_keycapLayout->takeAt(0)) {
            // Taking an item out of a layout passes its ownership to the caller, and the badge
            // belongs to the button, so both are deleted here.
            delete item->widget();
            delete item;
        }
        for (const QString& token : tokens) {
            auto* badge = new KeycapBadge(token, isSet, true, m_keycaps);
            // Lets a click on a keycap through to the button that starts the recording.
            badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_keycapLayout->addWidget(badge);
        }
        m_tokens = tokens;
    }
    for (int index = 0; index < m_keycapLayout->count(); ++index) {
        if (auto* badge = qobject_cast<KeycapBadge*>(m_keycapLayout->itemAt(index)->widget()))
            badge->setIsSet(isSet);
    }
    // A push button sizes itself by its text and icon, so its size has to be taken from the
    // badges' layout.
    m_keycaps->setFixedSize(m_keycapLayout->sizeHint());
    const QUuid id = snippet.id;
    m_keycaps->setAccessibleDescription(SnippetsWindowModel::spokenShortcut(
        snippet, m_status.conflictedSnippetIDs().contains(id), m_status.invalidShortcutIDs().contains(id),
        m_status.duplicateShortcutIDs().contains(id)));
}

void ShortcutRow::refresh() {
    const Snippet snippet = m_snippet.get();
    const bool recording = m_editor.recordingID() == snippet.id;
    if (recording && !m_recorder) {
        // The binding keeps the editing state of this moment. Disabling the row later ends the
        // recording and with it this recorder.
        const ShortcutEditingModel::Binding guarded = m_editor.binding(m_snippet, !m_editingDisabled);
        m_recorder = new HotkeyRecorderView(m_hotKeys, m_announcer, guarded.get, guarded.set, true, this);
        m_recorder->setFixedHeight(30);
        m_recorder->onRecordingEnded = [this](RecordingEndReason reason) { recordingEnded(reason); };
        m_recorder->onRefused = [this](const QString& sentence) {
            m_editor.refuseShortcut(snippetID(), sentence);
        };
        m_controls->insertWidget(0, m_recorder, 1);
        m_recorder->setFocus(Qt::OtherFocusReason);
    } else if (!recording && m_recorder) {
        // This can run inside the recorder's own onRecordingEnded callback, so deleting it at once
        // would destroy an object whose code is still running. It is hidden and forgotten now and
        // deleted from the event loop.
        m_recorder->deleteLater();
        m_recorder->hide();
        m_recorder = nullptr;
    }
    if (m_recorder) {
        m_recorder->setEnabled(!m_editingDisabled);
        m_recorder->refresh();
    }
    m_keycaps->setVisible(!recording);
    m_change->setVisible(!recording);
    showKeycaps(snippet);
    m_keycaps->setEnabled(!m_editingDisabled);
    m_change->setEnabled(!m_editingDisabled);
    m_clear->setVisible(snippet.hasShortcut());
}
