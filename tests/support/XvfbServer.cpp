#include "tests/support/XvfbServer.h"

namespace {

QList<QByteArray> serverArguments(const QStringList& extraArguments) {
    // The server writes its display number to the pipe once it is ready.
    QList<QByteArray> arguments{"Xvfb",      "-displayfd", ReadyLineProcess::pipePlaceholder,
                                "-nolisten", "tcp",        "-screen",
                                "0",         "1024x768x24"};
    for (const QString& extra : extraArguments)
        arguments.append(extra.toUtf8());
    return arguments;
}

} // namespace

XvfbServer::XvfbServer(const QStringList& extraArguments) : m_process(serverArguments(extraArguments)) {
    if (!m_process.readyLine().isEmpty())
        m_display = ":" + m_process.readyLine();
}
