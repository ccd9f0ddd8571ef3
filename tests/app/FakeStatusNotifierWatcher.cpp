/*
 * Keeps each tray item once, yet announces every registration, repeated ones included.
 */
#include "tests/app/FakeStatusNotifierWatcher.h"

#include <QDBusMessage>

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& service) {
    // From caller :1.7, the path /Item is kept as :1.7/Item.
    const QString item = service.startsWith(QLatin1Char('/')) ? message().service() + service : service;
    if (!m_items.contains(item))
        m_items.append(item);
    emit StatusNotifierItemRegistered(item);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierHost(const QString&) {
    emit StatusNotifierHostRegistered();
}
