/*
 * Hosts one recorder field that starts by itself when shown and, while it records, leaves a hook
 * in the hot key manager through which combinations can reach it. The field's callbacks go to the
 * coordinator: beginCapture() sets the hook, the window's event filter and the application
 * observer, and endCapture() takes them all away. Combinations, refusals and ends then pass on to
 * the recorder. Deactivation, hiding and destruction end a recording through cancelCapture().
 */
#include "controls/ShortcutSearchRecorder.h"

#include "controls/RecorderField.h"
#include "hotkeys/HotKeyManager.h"
#include "platform/desktop/AccessibilityAnnouncer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTimer>

ShortcutSearchRecorder::Coordinator::Coordinator(HotKeyManager& manager, AccessibilityAnnouncer* announcer)
    : m_manager(&manager), m_announcer(announcer) {}

ShortcutSearchRecorder::Coordinator::~Coordinator() {
    endCapture();
}

RecorderField* ShortcutSearchRecorder::Coordinator::makeField(bool startsRecording, const QString& prompt,
                                                              const QString& label, QWidget* parent) {
    auto* field = new RecorderField(parent);
    field->setStartsRecording(startsRecording);
    field->setRecordingPrompt(prompt);
    field->setAccessibleName(label);
    field->beep = [manager = m_manager] {
        if (manager)
            manager->refusalBeep();
    };
    // Works only once a shared_ptr owns the coordinator, so makeField() must not be called from
    // its constructor: the weak pointer would be empty and the callbacks would do nothing. Being
    // weak, it also keeps the field from holding the coordinator alive.
    const std::weak_ptr<Coordinator> weakSelf = weak_from_this();
    const QPointer<RecorderField> weakField(field);
    field->onCombo = [weakSelf](int keyCode, int modifiers) {
        // The locked pointer keeps the coordinator alive through the call, even if the host drops
        // the recorder in onCombo.
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (self && self->onCombo)
            self->onCombo(keyCode, modifiers);
    };
    field->onRefused = [weakSelf](const QString& sentence) {
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (self && self->onRefused)
            self->onRefused(sentence);
    };
    field->onRecordingBegan = [weakSelf, weakField] {
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (self && weakField)
            self->beginCapture(weakField);
    };
    field->onRecordingEnded = [weakSelf](RecordingEndReason reason) {
        const std::shared_ptr<Coordinator> self = weakSelf.lock();
        if (!self)
            return;
        // Released at once, so this capture's hook is gone before onEnd runs.
        self->endCapture();
        // The host hears of the end after the field has settled; the coordinator lives until then.
        QTimer::singleShot(0, QCoreApplication::instance(), [self, reason] {
            if (self->onEnd)
                self->onEnd(reason);
        });
    };
    return field;
}

void ShortcutSearchRecorder::Coordinator::beginCapture(RecorderField* field) {
    // Without a native window there is nothing to capture for; the field still records the key
    // events it gets itself.
    if (field == nullptr || m_manager.isNull() || field->window()->windowHandle() == nullptr)
        return;
    QWidget* window = field->window();
    // Marks the capture as this coordinator's own; endCapture() compares it before it clears the
    // manager.
    m_manager->captureID = m_captureID;
    m_manager->captureWindow = window->windowHandle();
    const QPointer<RecorderField> weakField(field);
    m_manager->captureHook = [weakField](int keyCode, int modifiers) {
        // False tells the caller that the combination was not taken, because the field is gone or
        // no longer its window's focus widget. A refused combination still returns true, since the
        // field has dealt with it.
        if (weakField.isNull() || weakField->window()->focusWidget() != weakField)
            return false;
        weakField->acceptCombo(keyCode, modifiers);
        return true;
    };

    m_capturingField = field;
    m_observedWindow = window;
    window->installEventFilter(this);
    m_observers.push_back(
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                cancelCapture(m_capturingField);
        }));
    if (m_announcer)
        m_announcer->announce(QStringLiteral("Press a shortcut. Escape to cancel."),
                              AccessibilityAnnouncer::highPriority);
}

// Clearing the focus can already run the whole end, through focusOutEvent() and endCapture(), and
// may delete the field. The later steps then find nothing left to do. A null field only releases
// the capture.
void ShortcutSearchRecorder::Coordinator::cancelCapture(RecorderField* field) {
    if (field != nullptr) {
        const QPointer<RecorderField> weakField(field);
        if (field->window()->focusWidget() == field)
            field->clearFocus();
        // Ends a recording that the focus change did not, as in a window that is no longer active.
        if (weakField)
            weakField->endRecording(RecordingEndReason::focusTransfer);
    }
    endCapture();
}

void ShortcutSearchRecorder::Coordinator::endCapture() {
    // Another recorder may have begun a capture since; its hook must stay, so only a matching ID
    // is cleared.
    if (m_manager && m_manager->captureID == m_captureID) {
        m_manager->captureHook = nullptr;
        m_manager->captureWindow = nullptr;
        m_manager->captureID.reset();
    }
    for (const QMetaObject::Connection& observer : m_observers)
        disconnect(observer);
    m_observers.clear();
    if (m_observedWindow)
        m_observedWindow->removeEventFilter(this);
    m_observedWindow = nullptr;
    m_capturingField = nullptr;
}

bool ShortcutSearchRecorder::Coordinator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_observedWindow &&
        (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide))
        cancelCapture(m_capturingField);
    // The event is only watched, so the window still handles it.
    return false;
}

ShortcutSearchRecorder::ShortcutSearchRecorder(HotKeyManager& manager, AccessibilityAnnouncer* announcer,
                                               QWidget* parent)
    : QWidget(parent), m_coordinator(std::make_shared<Coordinator>(manager, announcer)) {
    // A pending onEnd timer can keep the coordinator alive after the recorder, so its callbacks
    // must not rely on `this`.
    const QPointer<ShortcutSearchRecorder> self(this);
    m_coordinator->onCombo = [self](int keyCode, int modifiers) {
        if (self && self->onCombo)
            self->onCombo(keyCode, modifiers);
    };
    m_coordinator->onEnd = [self](RecordingEndReason reason) {
        if (self && self->onEnd)
            self->onEnd(reason);
    };
    m_coordinator->onRefused = [announcer = QPointer(announcer)](const QString& sentence) {
        if (announcer)
            announcer->announce(sentence);
    };
    // Comes after make_shared, which weak_from_this() in makeField() needs. The field belongs to
    // this widget as its child.
    m_field = m_coordinator->makeField(true, prompt, label, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);
    // Focusing the recorder focuses the field, which starts a recording.
    setFocusProxy(m_field);
}

// The field still exists here, as QWidget's destructor deletes the children only after this body.
ShortcutSearchRecorder::~ShortcutSearchRecorder() {
    // The host is not told of an end that comes after the recorder has gone: it may be going away too.
    m_coordinator->cancelCapture(m_field);
}
