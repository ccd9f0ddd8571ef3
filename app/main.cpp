#include "library/StatusCenter.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Until the application shell lands, Keyquill reports its status and exits.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    StatusCenter& board = StatusCenter::shared();
    QTextStream err(stderr);
    err << (board.accessibilityGranted() ? "Ready to paste" : "Paste permission off") << Qt::endl;
    return arguments.contains(QStringLiteral("--status")) ? 0 : 0;
}
