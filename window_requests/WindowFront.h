#pragma once

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class Scheduler;

// Brings a window to the front and key, and checks twice shortly afterwards that it stayed there: a program
// that is not active when the user asks it for a window may otherwise open it behind the others.
class WindowFront : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<double, 2> retryDelays{0.1, 0.35};

    // Live operations on `scheduler`, which also gives the uptime clock of the front requests.
    explicit WindowFront(Scheduler& scheduler, QObject* parent = nullptr);
    ~WindowFront() override;

    static WindowFront& shared();

    void bringToFront(QWidget* window);
    // Forgets the request in progress and stops watching its window close.
    void cancel();

    const std::optional<QUuid>& request() const { return m_request; }
    // The window whose closing ends the request in progress; null when idle.
    QWidget* closeObserver() const { return m_closeObserved; }

    // Replaceable operations.
    std::function<void()> activate;
    std::function<bool(QWidget*)> isKeyAndActive;
    std::function<void(double, std::function<void()>)> schedule;
    // Seconds of system uptime, the clock of every front deadline.
    std::function<double()> uptime;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void orderFront(QWidget* window);
    void retry(const QUuid& requestID, const QPointer<QWidget>& window, double delay);

    std::optional<QUuid> m_request;
    QPointer<QWidget> m_closeObserved;
    bool m_closeAsked = false;
};
