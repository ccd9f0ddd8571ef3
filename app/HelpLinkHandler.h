#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

// Opens "keyquill-help:" links (the copy-only notification's action, "Turn on paste permission…") in the
// settings window at Help, for as long as it lives.
class HelpLinkHandler : public QObject {
    Q_OBJECT
public:
    static inline const QString scheme = QStringLiteral("keyquill-help");

    explicit HelpLinkHandler(QObject* parent = nullptr);
    ~HelpLinkHandler() override;

public slots:
    void open(const QUrl& link);
};
