#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the window that handles a URL scheme of Keyquill's own.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};
