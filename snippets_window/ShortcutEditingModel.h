#pragma once

#include "library/Snippet.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// Every write of a snippet's shortcut from the Snippets window: it knows which row records, ignores writes
// that come at the wrong moment or are invalid, and refuses a combination another snippet has.
class ShortcutEditingModel : public QObject {
    Q_OBJECT
public:
    struct Rejection {
        QUuid id;
        QString message;
        bool operator==(const Rejection&) const = default;
    };

    // A read and write access to one snippet value, as the editor holds it.
    struct Binding {
        std::function<Snippet()> get;
        std::function<void(const Snippet&)> set;
    };

    using SnippetsProvider = std::function<QList<Snippet>()>;
    using Announce = std::function<void(const QString&)>;

    ShortcutEditingModel(SnippetsProvider snippets, Announce announce, QObject* parent = nullptr);

    const std::optional<QUuid>& recordingID() const { return m_recordingID; }
    void setRecordingID(const std::optional<QUuid>& id);
    const std::optional<Rejection>& rejection() const { return m_rejection; }
    void setRejection(const std::optional<Rejection>& rejection);

    std::optional<QString> rejectionMessage(const QUuid& id) const;
    void stopRecording(const QUuid& id);
    // Shows and announces why the snippet's recorder refused a combination.
    void refuseShortcut(const QUuid& id, const QString& sentence);
    // Reads through to `underlying`; writes go through applyShortcut. Writes after this model is gone do
    // nothing.
    Binding binding(Binding underlying, bool editable);
    void applyShortcut(const Snippet& newValue, const Binding& underlying, bool editable);

signals:
    void recordingIDChanged();
    void rejectionChanged();

private:
    SnippetsProvider m_snippets;
    Announce m_announce;
    std::optional<QUuid> m_recordingID;
    std::optional<Rejection> m_rejection;
};
