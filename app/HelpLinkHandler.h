#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class WindowRequests;

// Opens "keyquill-help:" links (the copy-only notification's action, "Turn on paste permission…") in the
// settings window at Help, for as long as it lives.
class HelpLinkHandler : public QObject {
    Q_OBJECT
public:
    static inline const QString scheme = QStringLiteral("keyquill-help");

    // Posts its requests to `requests`.
    explicit HelpLinkHandler(WindowRequests& requests, QObject* parent = nullptr);
    ~HelpLinkHandler() override;

public slots:
    void open(const QUrl& link);

private:
    WindowRequests& m_requests;
};
