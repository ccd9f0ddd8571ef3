#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class PreferencesModel;
class QLabel;
class QPushButton;
class SnippetsWindowModel;
class WelcomeStepCard;
class WelcomeWindowModel;
class WindowRegistry;

// The content of the Welcome window: three steps (allow pasting, add a snippet, try it), Skip for now and
// Continue. It polls the permission while it is shown and completes the welcome when its window closes,
// unless Keyquill is quitting.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int contentWidth = 500;

    // Each time the view is shown, its window becomes the Welcome window in `windows`.
    WelcomeView(WelcomeWindowModel& model, SnippetsWindowModel& snippets, PreferencesModel& preferences,
                WindowRegistry& windows, QWidget* parent = nullptr);

    // Fixes the Welcome window's width at 500, its height at what the content needs, and stops it from
    // being resized; nothing when `window` is null.
    static void fitWindow(QWidget* window);

    // Brings the Snippets window to the front; set by whoever places the view.
    std::function<void()> openSnippetsWindow = [] {};

    static QString tryItText(bool permissionGranted, bool restoreClipboard);

    // "Create a snippet": a new empty snippet, selected, in the Snippets window; the welcome stays open.
    void createSnippet();
    // Skip for now and Continue: the welcome is complete and the window closes.
    void finish();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    WelcomeWindowModel& m_model;
    SnippetsWindowModel& m_snippets;
    PreferencesModel& m_preferences;
    WindowRegistry& m_windows;
    WelcomeStepCard* m_permissionStep = nullptr;
    WelcomeStepCard* m_snippetStep = nullptr;
    QLabel* m_statusDot = nullptr;
    QLabel* m_statusText = nullptr;
    QPushButton* m_createSnippet = nullptr;
    QLabel* m_tryIt = nullptr;
    QPointer<QWidget> m_watchedWindow;
};
