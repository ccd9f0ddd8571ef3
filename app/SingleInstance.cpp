#include "app/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

// A running instance answers at once; one that does not within this time is treated as absent.
constexpr int callTimeoutMilliseconds = 5000;

QDBusMessage callRunning(const QDBusConnection& bus, const QString& method) {
    if (!bus.isConnected())
        return QDBusMessage::createError(QDBusError::Disconnected, {});
    QDBusMessage call = QDBusMessage::createMethodCall(
        SingleInstance::serviceName, SingleInstance::objectPath, SingleInstance::interfaceName, method);
    // Only a running instance counts; the bus must not start one.
    call.setAutoStartService(false);
    return bus.call(call, QDBus::Block, callTimeoutMilliseconds);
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
    return callRunning(bus, QStringLiteral("reopen")).type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> SingleInstance::runningStatusReport(const QDBusConnection& bus) {
    const QDBusMessage reply = callRunning(bus, QStringLiteral("statusReport"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    return reply.arguments().constFirst().toString();
}

void SingleInstance::reopen() {
    m_onReopen();
}

QString SingleInstance::statusReport() {
    return m_onStatusReport();
}
