#pragma once

#include <QList>
#include <QObject>
#include <QWidget>
#include <functional>

class Scheduler;
class WindowRegistry;

// Keeps the activation policy in step with the program's own windows: regular (with a Dock icon and menu bar)
// exactly while one of them is open or minimised, accessory otherwise. Linux desktops have no Dock, so the
// live policy call does nothing; the rule still runs.
class DockPresence : public QObject {
    Q_OBJECT
public:
    enum class ActivationPolicy { regular, accessory };

    struct WindowState {
        bool visible = false;
        bool miniaturized = false;
        bool operator==(const WindowState&) const = default;
    };

    // `windows` are the program's windows that exist.
    DockPresence(Scheduler& scheduler, const WindowRegistry& windows, QObject* parent = nullptr);

    // Starts watching window and application changes; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }
    // Recomputes the policy and applies it when it changed; unless forced, nothing while the program is
    // hidden.
    void update(bool force);
    ActivationPolicy policy() const { return m_policy; }

    // The Snippets, settings, Welcome and What's New windows that exist, in that order.
    QList<QWidget*> knownWindows() const;
    // The program's top-level windows.
    static QList<QWidget*> applicationWindows();
    // Of `windows`, in their order and each once: those named "snippets" or "preferences" and the known
    // windows.
    QList<QWidget*> trackedWindows(const QList<QWidget*>& windows) const;
    QList<QWidget*> trackedWindows() const { return trackedWindows(applicationWindows()); }
    static WindowState state(const QWidget* window);

    // Replaceable operations.
    std::function<void(ActivationPolicy)> setPolicy;
    std::function<QList<WindowState>()> windows;
    std::function<bool()> isHidden;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Scheduler& m_scheduler;
    const WindowRegistry& m_windows;
    bool m_started = false;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};
