#pragma once

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
typedef struct _XDisplay Display;

// The part of a window manager that focus hand-back relies on, for a test display that has none: it
// publishes the active window on the root window (_NET_ACTIVE_WINDOW) and honours activation requests the
// way pagers send them by giving the named window the keyboard. It does not announce itself as a window
// manager, so Qt still focuses its own windows directly, as it does on a display without one. Requests are
// handled as soon as the Qt event loop runs.
class StandInWindowManager {
public:
    explicit StandInWindowManager(const QByteArray& displayName);
    ~StandInWindowManager();
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // The window that has the keyboard now, as the server says.
    std::optional<unsigned long> focusedWindow();
    // Every window it was asked to activate, in order.
    const std::vector<unsigned long>& activationRequests() const { return m_activationRequests; }

private:
    void handleEvents();
    void activate(unsigned long window);

    Display* m_display = nullptr;
    unsigned long m_root = 0;
    unsigned long m_activeWindowAtom = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<unsigned long> m_activationRequests;
};
