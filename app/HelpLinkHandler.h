#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class HelpWindowModel;
class WindowRequests;

// Opens "keyquill-help:" links (the copy-only notification's action, "Turn on paste permission…") in the
// settings window at Help's Troubleshooting topic, for as long as it lives.
class HelpLinkHandler : public QObject {
    Q_OBJECT
public:
    static inline const QString scheme = QStringLiteral("keyquill-help");

    // Posts its requests to `requests` and chooses the topic on `help`.
    HelpLinkHandler(WindowRequests& requests, HelpWindowModel& help, QObject* parent = nullptr);
    ~HelpLinkHandler() override;

public slots:
    void open(const QUrl& link);

private:
    WindowRequests& m_requests;
    HelpWindowModel& m_help;
};
