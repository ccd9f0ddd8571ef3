#pragma once

#include <QSignalSpy>
#include <QStringList>

// The texts an announcer's `announced` signal carried while `spy` listened, in order.
inline QStringList spokenTexts(const QSignalSpy& spy) {
    QStringList texts;
    for (const QList<QVariant>& call : spy)
        texts.append(call.at(0).toString());
    return texts;
}
