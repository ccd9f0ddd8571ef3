#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class SnippetsWindowModel;

// The footer under the snippet list and the table: on the left the paste readiness with a coloured dot and
// the count of snippets with unsaved changes, on the right the library count and the last export's message.
class SnippetsFooter : public QWidget {
    Q_OBJECT
public:
    // The three forms of the status.
    enum class StatusForm { permissionOff, registrationFailures, ready };

    // The footer's height, unless its wrapped status needs more.
    static constexpr int height = 36;
    static inline const QString permissionTooltip = QStringLiteral(
        "Keyquill can't send the paste keystroke on this display. Open Keyquill Help for how to fix it.");

    explicit SnippetsFooter(SnippetsWindowModel& model, QWidget* parent = nullptr);

    // Opens where the paste permission is explained; the window sets it.
    std::function<void()> openAccessibilitySettings = [] {};
    // The last export's feedback, shown under the count while present.
    void setExportMessage(const std::optional<QString>& message);

    StatusForm statusForm() const { return m_form; }
    QString statusText() const;
    QString countText() const;
    // While the permission is off the status acts as a button: a click, Return or Space opens the
    // explanation.
    bool isStatusButton() const { return m_form == StatusForm::permissionOff; }
    QLabel* statusLabel() const { return m_statusLabel; }

    // "Ready to paste", then " · 2 with unsaved changes" while snippets have drafts.
    static QString statusText(bool accessibilityGranted, qint64 failureCount, qint64 unsavedCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    SnippetsWindowModel& m_model;
    StatusForm m_form = StatusForm::ready;
    QWidget* m_dot;
    QLabel* m_statusLabel;
    QLabel* m_count;
    QLabel* m_exportMessage;
};
