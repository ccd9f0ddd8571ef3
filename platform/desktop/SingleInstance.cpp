#include "platform/desktop/SingleInstance.h"

#include "platform/TerminationSignalSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QEventLoop>

namespace {

// A running instance answers a reopen at once; one that does not within this time is treated as absent.
constexpr int reopenTimeoutMilliseconds = 5000;

QDBusMessage methodCall(const QString& method) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        SingleInstance::serviceName, SingleInstance::objectPath, SingleInstance::interfaceName, method);
    // Only a running instance counts; the bus must not start one.
    call.setAutoStartService(false);
    return call;
}

QDBusMessage callRunning(const QDBusConnection& bus, const QString& method, int timeoutMilliseconds) {
    if (!bus.isConnected())
        return QDBusMessage::createError(QDBusError::Disconnected, {});
    return bus.call(methodCall(method), QDBus::Block, timeoutMilliseconds);
}

// The reply on the event loop, so that a termination signal read there ends the wait; none after a signal.
std::optional<QDBusMessage> callRunningInterruptibly(const QDBusConnection& bus, const QString& method,
                                                     int timeoutMilliseconds,
                                                     const TerminationSignalSource* interruption) {
    if (!bus.isConnected())
        return QDBusMessage::createError(QDBusError::Disconnected, {});
    const auto interrupted = [interruption] {
        return interruption != nullptr && interruption->lastSignal() != 0;
    };
    QDBusPendingCallWatcher watcher(bus.asyncCall(methodCall(method), timeoutMilliseconds));
    if (!watcher.isFinished() && !interrupted()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (interruption != nullptr)
            QObject::connect(interruption, &TerminationSignalSource::received, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (interrupted())
        return std::nullopt;
    return watcher.reply();
}

QString nameOwner(const QDBusConnection& bus) {
    if (!bus.isConnected() || bus.interface() == nullptr)
        return {};
    const QDBusReply<QString> owner = bus.interface()->serviceOwner(SingleInstance::serviceName);
    return owner.isValid() ? owner.value() : QString();
}

} // namespace

SingleInstance::SingleInstance(const QDBusConnection& bus, std::function<void()> onReopen,
                               std::function<QString()> onStatusReport, QObject* parent)
    : QObject(parent), m_bus(bus), m_onReopen(std::move(onReopen)),
      m_onStatusReport(std::move(onStatusReport)) {}

SingleInstance::~SingleInstance() {
    if (!m_claimed)
        return;
    m_bus.interface()->unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

bool SingleInstance::claim() {
    if (!m_bus.isConnected() || m_bus.interface() == nullptr)
        return true;
    // The object answers before the name is visible, so a caller that sees the name can always call it.
    m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(serviceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    // Only a plain refusal means that another process holds the name; a bus that fails us leaves us alone.
    if (!reply.isValid() || reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_claimed = reply.isValid();
        return true;
    }
    m_bus.unregisterObject(objectPath);
    return false;
}

bool SingleInstance::askRunningToReopen(const QDBusConnection& bus) {
    return callRunning(bus, QStringLiteral("reopen"), reopenTimeoutMilliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

bool SingleInstance::isRunning(const QDBusConnection& bus) {
    return !nameOwner(bus).isEmpty();
}

std::optional<QString> SingleInstance::runningStatusReport(const QDBusConnection& bus,
                                                           int timeoutMilliseconds,
                                                           const TerminationSignalSource* interruption) {
    // A running instance may be busy loading a large library: it answers once it can, and loading the library
    // beside it would only double the work and could tell another story. One that is stopped or hangs never
    // answers, so the wait has an end.
    for (QString owner = nameOwner(bus); !owner.isEmpty();) {
        const std::optional<QDBusMessage> reply =
            callRunningInterruptibly(bus, QStringLiteral("statusReport"), timeoutMilliseconds, interruption);
        if (!reply)
            return std::nullopt;
        if (reply->type() == QDBusMessage::ReplyMessage && reply->arguments().size() == 1)
            return reply->arguments().constFirst().toString();
        const QString current = nameOwner(bus);
        // The one asked still holds the name and failed: it has no report to give.
        if (current == owner)
            return std::nullopt;
        // It went away unanswered; a successor, if any, is asked in turn.
        owner = current;
    }
    return std::nullopt;
}

void SingleInstance::reopen() {
    m_onReopen();
}

QString SingleInstance::statusReport() {
    return m_onStatusReport();
}
