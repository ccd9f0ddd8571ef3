/*
 * Records one key combination and reports it through callbacks. Gaining the focus leads to
 * beginRecording(); from then on event() sends key presses to handleKey(), which ends the
 * recording on Escape or passes the combination to acceptCombo(). Capture, Escape and loss of
 * focus all leave through endRecording(), which calls back only when a recording was running. A
 * callback may delete the field, so the code that goes on after one checks a QPointer first.
 */
#include "controls/RecorderField.h"

#include "controls/RecorderFieldAccessible.h"
#include "library/Snippet.h"
#include "platform/KeyPositionTable.h"
#include "platform/ui/DesktopStyle.h"
#include "platform/ui/SystemColors.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <map>

namespace {

// Keys that only modify: they never end a recording. Caps Lock is not one of them.
bool isModifierOnly(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

constexpr int smallestFontSize = 10;
const QString ellipsis = QStringLiteral("\u2026");

} // namespace

RecorderField::RecorderField(QWidget* parent) : QWidget(parent) {
    RecorderFieldAccessible::install();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Shortcut"));
    setAccessibleDescription(QStringLiteral("Press to record a key combination"));
    refreshAccessibility();
}

void RecorderField::setRecordingPrompt(const QString& prompt) {
    m_recordingPrompt = prompt;
    refreshAccessibility();
}

void RecorderField::setDisplayString(const QString& displayString) {
    m_displayString = displayString;
    update();
}

void RecorderField::refreshAccessibility() {
    const QString wanted = m_recording ? m_recordingPrompt : m_displayString;
    if (wanted != m_accessibleValue) {
        m_accessibleValue = wanted;
        QAccessibleValueChangeEvent change(this, wanted);
        QAccessible::updateAccessibility(&change);
        QAccessibleEvent described(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
        emit accessibleValueChanged(wanted);
    }
    // Outside the comparison, because the colours follow m_recording even when the text stays the
    // same.
    update();
}

void RecorderField::beginRecording() {
    if (!isEnabled() || m_recording)
        return;
    // Set before the callback runs, so onRecordingBegan finds the field recording and a nested
    // call returns at once.
    m_recording = true;
    refreshAccessibility();
    if (onRecordingBegan)
        onRecordingBegan();
}

void RecorderField::endRecording(RecordingEndReason reason) {
    // Only the first of several ends is reported. After a capture giveUpFocus() brings
    // focusOutEvent() here again with focusTransfer, but the flag is already down and the host
    // hears only of the capture.
    const bool wasRecording = m_recording;
    m_recording = false;
    refreshAccessibility();
    if (wasRecording && onRecordingEnded)
        onRecordingEnded(reason);
}

void RecorderField::giveUpFocus() {
    // The window keeps the focus itself, as when a user clicks an empty part of it.
    if (window()->focusWidget() == this)
        clearFocus();
}

void RecorderField::acceptCombo(int keyCode, int modifiers) {
    if (!m_recording || !isEnabled())
        return;
    if (!Snippet::isValidCombination(keyCode, modifiers)) {
        if (beep)
            beep();
        if (const std::optional<QString> sentence = Snippet::pasteChordMessage(keyCode, modifiers);
            sentence && onRefused)
            onRefused(*sentence);
        // m_recording stays set, so the user can try another combination at once.
        return;
    }
    // The order is onCombo, then onRecordingEnded, then the release of the focus. Each callback
    // may delete the field, hence the check after each.
    const QPointer<RecorderField> self(this);
    if (onCombo)
        onCombo(keyCode, modifiers);
    if (!self)
        return;
    endRecording(RecordingEndReason::capture);
    if (self)
        giveUpFocus();
}

void RecorderField::handleKey(QKeyEvent& event) {
    if (!isEnabled())
        return;
    // The code is looked up from the native scan code, not from the character the key types.
    const std::optional<int> keyCode = KeyPositionTable::carbonKeyCode(int(event.nativeScanCode()));
    // Either sign of Escape is enough. Modifiers are not looked at, so Ctrl+Escape ends the
    // recording as well. A key without a code is an empty optional, which never equals
    // escapeKeyCode.
    if (event.key() == Qt::Key_Escape || keyCode == escapeKeyCode) {
        const QPointer<RecorderField> self(this);
        endRecording(RecordingEndReason::escape);
        if (self)
            giveUpFocus();
        return;
    }
    // Holding Ctrl on the way to Ctrl+G must neither beep nor end anything, so the field just
    // waits.
    if (isModifierOnly(event.key()))
        return;
    // A key missing from the table goes on as -1 and is left to the validity check in
    // acceptCombo().
    acceptCombo(keyCode.value_or(-1), int(Snippet::carbonModifiers(event.modifiers())));
}

bool RecorderField::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed before any menu or action shortcut can run.
        if (m_recording) {
            // Once accepted, Qt delivers the press as an ordinary KeyPress, which the next case
            // records.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (m_recording) {
            // Tab included: it is a key to record, not a move to the next control.
            handleKey(*static_cast<QKeyEvent*>(event));
            // QWidget::event() would move the focus on Tab, so a recorded press must not reach it.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void RecorderField::keyPressEvent(QKeyEvent* event) {
    // Idle with the focus: Space or Return starts a recording, as a click does.
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        press();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecorderField::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Coming back to its window does not start a recording the user ended by leaving; a deferred start
    // waits for the window to come up.
    if (event->reason() != Qt::ActiveWindowFocusReason || m_startOnFocusIn)
        beginRecording();
    // Good for one focus change only; otherwise a later return to the window would start a
    // recording nobody asked for.
    m_startOnFocusIn = false;
}

void RecorderField::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    endRecording(RecordingEndReason::focusTransfer);
}

void RecorderField::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // The click has usually brought the focus, and with it a recording, by now; beginRecording()
    // then returns early.
    press();
}

void RecorderField::press() {
    if (!isEnabled())
        return;
    if (hasFocus()) {
        beginRecording();
        return;
    }
    // A screen reader can press the field while its window is still coming forward.
    focusToRecord(Qt::MouseFocusReason);
}

void RecorderField::focusToRecord(Qt::FocusReason reason) {
    // In an inactive window the focus arrives later, with the window, as an activation, which alone starts
    // no recording.
    m_startOnFocusIn = !window()->isActiveWindow();
    // In an active window focusInEvent() starts the recording because of `reason`. In an inactive
    // one the event comes later as ActiveWindowFocusReason and m_startOnFocusIn lets it through.
    setFocus(reason);
}

void RecorderField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_startsRecording)
        return;
    // Cleared before the timer is set, so hiding and showing the field again does not start a
    // second recording.
    m_startsRecording = false;
    const QPointer<QWidget> shownIn(window());
    // Waits for the next turn of the event loop, when showing has finished. By then the field may
    // be disabled or moved to another window, so both are checked; deleting the field cancels the
    // call.
    QTimer::singleShot(0, this, [this, shownIn] {
        if (!isEnabled() || shownIn.isNull() || window() != shownIn)
            return;
        focusToRecord(Qt::OtherFocusReason);
    });
}

QFont RecorderField::fieldFont(int pixelSize) {
    // Shared by all fields without a lock, so call this from the GUI thread only.
    static std::map<int, QFont> fonts;
    const auto found = fonts.find(pixelSize);
    if (found != fonts.end())
        return found->second;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Normal);
    fonts.emplace(pixelSize, font);
    return font;
}

std::pair<QFont, QString> RecorderField::fittedText(const QString& text, qreal width) {
    int size = QFontInfo(QFont()).pixelSize();
    QFont font = fieldFont(size);
    // From 13 the sizes tried are 13, 12, 11 and 10. A default font of 10 or less is not shrunk.
    while (QFontMetricsF(font).horizontalAdvance(text) > width && size > smallestFontSize) {
        --size;
        font = fieldFont(size);
    }
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return {font, text};
    QString shortened = text;
    // Characters go from the end until the text fits with its ellipsis. One character is kept, so
    // "Ctrl" may end as "C…" and still be wider than `width`.
    if (shortened.size() >= 2) {
        while (metrics.horizontalAdvance(shortened + ellipsis) > width && shortened.size() > 1)
            shortened.chop(1);
    }
    return {font, shortened + ellipsis};
}

QSize RecorderField::sizeHint() const {
    return QSize(160, 26);
}

void RecorderField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    QColor stroke;
    QColor text;
    if (m_recording) {
        const QColor accent = palette().color(QPalette::Highlight);
        fill = accent;
        fill.setAlphaF(0.1f);
        stroke = accent;
        text = accent;
    } else {
        fill = palette().color(QPalette::Base);
        stroke = SystemColors::separator();
        text = palette().color(QPalette::Text);
    }
    // The pen reaches at most 0.75 beyond its path, so an inset of 1 keeps the border inside the
    // widget.
    const QRectF shape = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(shape, 5, 5);
    painter.fillPath(path, fill);
    painter.setPen(QPen(stroke, m_recording ? 1.5 : 1.0));
    painter.drawPath(path);

    // Leaves about 5 on each side of the centred text: a field 160 wide fits its text to 150.
    const auto [font, shown] = fittedText(m_recording ? m_recordingPrompt : m_displayString, width() - 10);
    painter.setFont(font);
    painter.setPen(text);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, shown);
    // Focused, recording or not (a window that comes back keeps the field's focus without recording).
    if (hasFocus())
        DesktopStyle::drawFocusRing(painter, rect(), palette(), {palette().color(QPalette::Window)}, 6);
}
