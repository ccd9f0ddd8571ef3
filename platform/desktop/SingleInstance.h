#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class TerminationSignalSource;

// Keeps Keyquill to one process per user: the running one holds a well-known name on the session bus and
// answers there when a later launch asks it to show itself again or asks for its status report.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.keyquill.Keyquill")
public:
    static inline const QString serviceName = QStringLiteral("app.keyquill.Keyquill");
    static inline const QString objectPath = QStringLiteral("/app/keyquill/Keyquill");
    static inline const QString interfaceName = QStringLiteral("app.keyquill.Keyquill");
    // How long a later launch waits for the running one's status report.
    static constexpr int statusReplyMilliseconds = 10000;

    SingleInstance(const QDBusConnection& bus, std::function<void()> onReopen,
                   std::function<QString()> onStatusReport, QObject* parent = nullptr);
    // Gives the name back.
    ~SingleInstance() override;

    // Takes the name, answering from now on. False only when another process holds it; without a session
    // bus there is nobody to ask and this process runs alone.
    bool claim();

    // As a later launch: asks the running one to show itself; false when none answered.
    static bool askRunningToReopen(const QDBusConnection& bus);
    // Another process holds the name.
    static bool isRunning(const QDBusConnection& bus);
    // As a later launch: the running one's status report, waited for on the event loop for at most
    // `timeoutMilliseconds` and no longer than until `interruption` reads a signal; none when no instance
    // runs, the one that runs cannot answer in time, or a signal came.
    static std::optional<QString> runningStatusReport(const QDBusConnection& bus,
                                                      int timeoutMilliseconds = statusReplyMilliseconds,
                                                      const TerminationSignalSource* interruption = nullptr);

public slots:
    Q_SCRIPTABLE void reopen();
    Q_SCRIPTABLE QString statusReport();

private:
    QDBusConnection m_bus;
    std::function<void()> m_onReopen;
    std::function<QString()> m_onStatusReport;
    bool m_claimed = false;
};
