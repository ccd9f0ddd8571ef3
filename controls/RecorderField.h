#pragma once

#include "controls/RecordingEndReason.h"

#include <QFont>
#include <QWidget>
#include <functional>

class QKeyEvent;

// The field in which the user records one key combination: a rounded field that shows the current shortcut
// (or a placeholder) and, while it has the keyboard focus, records the next key press with modifiers. Only
// a combination with Ctrl, Alt or Super (Shift only in addition) on a supported key is accepted; any other
// press beeps and the recording goes on. A chord of the paste keystroke is refused the same way, and its
// sentence goes to `onRefused` for the host to show. While recording it takes every key press of its window,
// shortcuts of menus and actions included, so Ctrl+S is recorded rather than run.
class RecorderField : public QWidget {
    Q_OBJECT
public:
    static constexpr int escapeKeyCode = 53;

    explicit RecorderField(QWidget* parent = nullptr);

    // Called with an accepted combination (stored key code, modifier mask).
    std::function<void(int keyCode, int modifiers)> onCombo;
    std::function<void(RecordingEndReason reason)> onRecordingEnded;
    std::function<void()> onRecordingBegan;
    // Called with the sentence that refuses a chord the paste keystroke uses.
    std::function<void(const QString& sentence)> onRefused;
    // The refusal sound; silent until the host sets it.
    std::function<void()> beep;

    QString recordingPrompt() const { return m_recordingPrompt; }
    void setRecordingPrompt(const QString& prompt);
    // Text shown while not recording; the host sets it.
    QString displayString() const { return m_displayString; }
    void setDisplayString(const QString& displayString);
    // Begin recording once, as soon as the field is shown in a window.
    bool startsRecording() const { return m_startsRecording; }
    void setStartsRecording(bool startsRecording) { m_startsRecording = startsRecording; }
    bool isRecording() const { return m_recording; }

    // The text the field shows and screen readers read: the prompt while recording, else the display string.
    QString accessibleValue() const { return m_accessibleValue; }
    void refreshAccessibility();
    // What a click does: takes the focus, which starts a recording (in an inactive window, once the window
    // comes forward), or starts one when the field already has the focus without recording.
    void press();
    void endRecording(RecordingEndReason reason);
    // Records the combination when it is a valid one, or beeps (and tells `onRefused` of a paste chord).
    void acceptCombo(int keyCode, int modifiers);
    void handleKey(QKeyEvent& event);

    // The monospaced font of a pixel size, one per size for the life of the process.
    static QFont fieldFont(int pixelSize);
    // `text` as drawn in `width`: the font shrinks down to size 10, then the text ends in "…".
    static std::pair<QFont, QString> fittedText(const QString& text, qreal width);

    QSize sizeHint() const override;

signals:
    void accessibleValueChanged(const QString& value);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void beginRecording();
    // Takes the focus so that a recording starts now, or when the field's inactive window comes forward.
    void focusToRecord(Qt::FocusReason reason);
    void giveUpFocus();

    QString m_recordingPrompt = QStringLiteral("Press keys…");
    bool m_startsRecording = false;
    QString m_displayString = QStringLiteral("No shortcut");
    bool m_recording = false;
    QString m_accessibleValue;
    // Set by the deferred start when the window is not yet active.
    bool m_startOnFocusIn = false;
};
