#pragma once

#include "controls/RecordingEndReason.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class SnippetsWindowModel;

// Find by Shortcut: the button that starts a shortcut search, and the chip beside it that shows the recorder
// while a search runs, else the active filter with a way to clear it. One pair per window: the list puts
// them in the sidebar, the table in the toolbar. After a search the keyboard focus goes to the chip when a
// filter is set, else to the button, unless the user moved it elsewhere.
class FindByShortcutControls : public QObject {
    Q_OBJECT
public:
    // Makes the recorder that listens while a search runs: it starts recording when shown, hands each
    // combination to `onCombo` and says why it ended through `onEnd`.
    using RecorderFactory = std::function<QWidget*(QWidget* parent, std::function<void(int, int)> onCombo,
                                                   std::function<void(RecordingEndReason)> onEnd)>;

    static constexpr QSize recorderSize{150, 26};

    FindByShortcutControls(SnippetsWindowModel& model, RecorderFactory makeRecorder,
                           QObject* parent = nullptr);
    ~FindByShortcutControls() override;

    QToolButton* findButton() const { return m_findButton; }
    // Hidden while neither a search runs nor a filter is set.
    QWidget* chip() const { return m_chip; }
    QPushButton* filterButton() const { return m_filterButton; }
    QWidget* recorder() const { return m_recorder; }

    // The recorder ended: the search ends, and after Escape or a capture the focus moves on the next turn.
    void finishShortcutSearch(RecordingEndReason reason);
    void clearShortcutFilter();
    // Shows what the model's state asks for; also after the controls moved to another place.
    void refresh();

private:
    void refocusAfterShortcutSearch();

    SnippetsWindowModel& m_model;
    RecorderFactory m_makeRecorder;
    QToolButton* m_findButton;
    QWidget* m_chip;
    QHBoxLayout* m_chipLayout;
    QPushButton* m_filterButton;
    QLabel* m_escapeHint;
    QPointer<QWidget> m_recorder;
};
