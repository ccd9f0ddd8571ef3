/*
 * Builds clipboard items from text and passes them to writeItems. A started write is carried out
 * within the call, and its result is kept for startedWriteTook to return later.
 */
#include "platform/Pasteboard.h"

#include <QGuiApplication>
#include <algorithm>

QString Pasteboard::sourceIdentifier() {
    const QString desktopFileName = QGuiApplication::desktopFileName();
    return desktopFileName.isEmpty() ? fallbackSourceIdentifier : desktopFileName;
}

Pasteboard::Item Pasteboard::textItem(const QString& text, const Item& markers) {
    const QByteArray utf8 = text.toUtf8();
    // The same bytes under two type names, so a reader that asks for either one finds the text.
    Item item{{plainTextType, utf8}, {utf8StringType, utf8}};
    item.append(markers);
    const bool transient = std::any_of(markers.begin(), markers.end(),
                                       [](const Entry& entry) { return entry.type == transientMarkerType; });
    if (transient)
        item.append({passwordManagerHintType, QByteArrayLiteral("secret")});
    return item;
}

bool Pasteboard::writeText(const QString& text, const Item& markers, bool currentHostOnly) {
    return writeItems({textItem(text, markers)}, currentHostOnly);
}

bool Pasteboard::startWritingText(const QString& text, const Item& markers, bool currentHostOnly) {
    return startWrite({textItem(text, markers)}, currentHostOnly);
}

bool Pasteboard::startWrite(const QList<Item>& items, bool currentHostOnly) {
    m_startedWriteTook = writeItems(items, currentHostOnly);
    return m_startedWriteTook;
}

bool Pasteboard::startedWriteTook() {
    return m_startedWriteTook;
}

QList<Pasteboard::DataRead> Pasteboard::readDataTogether(qsizetype item, const QStringList& types,
                                                         double timeoutSeconds, qint64 maxBytes) {
    QList<DataRead> reads;
    qint64 total = 0;
    for (const QString& type : types) {
        // The types share one byte budget: with maxBytes at 100, a first read of 60 leaves 40 for
        // the next, while a read that is not ok costs nothing. The timeout is not shared out but
        // passed whole to each read.
        reads.append(readData(item, type, timeoutSeconds, maxBytes - total));
        if (reads.last().status == ReadStatus::ok)
            total += reads.last().data.size();
    }
    return reads;
}
