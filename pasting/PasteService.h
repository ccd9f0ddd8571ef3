#pragma once

#include "platform/Pasteboard.h"
#include "platform/ScheduledTask.h"
#include "preferences/PreferenceValues.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Scheduler;
class SnippetStore;
class StatusCenter;
class UsageStore;

// Pastes a text into the application in front: saves the clipboard, puts the text on it, types the paste
// keystroke 0.05 s later, counts the use and, after the restore delay, puts the saved clipboard back unless
// someone else has written to it since. Without permission to type it only copies the text and says so.
// One request runs at a time, at most two wait, and one that waited more than a second is dropped. Every
// step runs on the main thread; a scheduled step carries the generation it was scheduled under and does
// nothing once that has moved on, so a cancelled request can never type or restore later.
class PasteService {
public:
    // Why a request was not pasted.
    enum class SnapshotFailure { incomplete, tooLarge, tooSlow, changing };

    // One entry per clipboard item, in the clipboard's order, with the types whose data were saved in the
    // item's own order. Empty when the clipboard held nothing.
    using SavedClipboard = QList<Pasteboard::Item>;
    struct SnapshotResult {
        SavedClipboard saved;
        // On a failure nothing is saved.
        std::optional<SnapshotFailure> failure;
    };
    using RecordUsage = std::function<void(const QUuid& id, const QString& name)>;

    // What a paste needs of the desktop and of the rest of the program. The composition root implements it;
    // tests implement it with a fake.
    class Environment {
    public:
        virtual ~Environment() = default;
        // Whether the paste keystroke may be typed.
        virtual bool canPostEvents() = 0;
        // Called just before the clipboard is checked for the last time, so that the poster can ask the
        // desktop what it needs meanwhile.
        virtual void preparePostKeystroke() = 0;
        // Types the paste keystroke; false when it could not.
        virtual bool postKeystroke() = 0;
        // Told after a copy-only write; the text is not needed.
        virtual void notifyCopyOnly(const QString& text) = 0;
        // Told of a failed snapshot, or, without a failure, of a restore that could not be written.
        virtual void notifyPasteFailure(std::optional<SnapshotFailure> failure) = 0;
        // Counts a use of the snippet `id`, shown as `name` when the library no longer holds it.
        virtual void recordUsage(const QUuid& id, const QString& name) = 0;
        virtual PreferenceValues preferences() = 0;
        virtual void playPasteSound() = 0;
        virtual void beep() = 0;
        // Seconds on a clock that never jumps.
        virtual double uptime() = 0;
    };

    static constexpr double postDelay = 0.05;
    // How long before the keystroke the desktop is asked what it needs, so that the keystroke waits for
    // nothing.
    static constexpr double postPreparationLead = 0.005;
    static constexpr double staleAfter = 1.0;
    static constexpr qsizetype maximumWaiting = 2;
    // A required read must start and end within the first second; no read is accepted after two.
    static constexpr double readTimeLimit = 1.0;
    static constexpr double absoluteTimeLimit = 2.0;
    static constexpr qint64 sizeBudget = 33554432;

    // Compressed images are saved first; the bulky bitmap forms of the same image are kept only when they
    // fit what is left of the budgets.
    static inline const QStringList preferredImageTypes = {Pasteboard::pngType, Pasteboard::jpegType,
                                                           Pasteboard::heicType};
    static inline const QStringList bulkyImageTypes = {Pasteboard::tiffType, Pasteboard::bmpType};

    // Marks our own clipboard contents when the application has no desktop file name.

    static inline const QString keystrokeFailureMessage =
        QStringLiteral("Couldn't paste — Keyquill couldn't create the keyboard events. Try again.");
    static inline const QString restoreFailureMessage =
        QStringLiteral("Pasted, but couldn't restore your previous clipboard. Your snippet is still on it.");
    static inline const QString clipboardWriteFailureMessage =
        QStringLiteral("Couldn't paste — Keyquill couldn't put the snippet on your clipboard. Try again.");
    static QString message(SnapshotFailure failure);

    PasteService(Pasteboard& pasteboard, Scheduler& scheduler, StatusCenter& statusCenter,
                 Environment& environment);
    ~PasteService();
    PasteService(const PasteService&) = delete;
    PasteService& operator=(const PasteService&) = delete;

    // Counts a use in `usage`: under the snippet's current display label while `library` still holds it,
    // otherwise under `name` and as deleted.
    static RecordUsage usageRecorder(const SnippetStore& library, UsageStore& usage);

    // Queues a paste. `onPosted` runs once, right after the keystroke was typed, never when only copying.
    void paste(const QString& text, std::function<void()> onPosted = {});
    // Pastes the snippet `id` of `store` and counts the use; a snippet that is no longer there is ignored.
    void pasteSnippet(const QUuid& id, const SnippetStore& store);
    // Stops the request in flight at once, putting the saved clipboard back; at quit, with `dropPending`,
    // the waiting requests are discarded too.
    void cancel(bool dropPending);

    // Everything on the clipboard, within the time and size budgets counted from `startTime` on `clock`.
    SnapshotResult snapshot(double startTime);

    bool inFlight() const { return m_inFlight; }
    qsizetype pendingCount() const { return qsizetype(m_pending.size()); }
    bool hasPendingRestore() const { return bool(m_restore); }

    Environment& environment() const { return *m_environment; }
    // Tests of the composition root put a fake in place of the root's own.
    void setEnvironment(Environment& environment) { m_environment = &environment; }

    // Replaces the restore delay of the preferences, used as it is.
    std::optional<double> restoreDelayOverride;

private:
    struct Request {
        QString text;
        double enqueued;
        std::function<void()> onPosted;
    };

    void drain();
    void copyOnly(const Request& request, double delay);
    void startPaste(Request request, const PreferenceValues& preferences, double delay);
    void preparePost(quint64 generation);
    void postKeystroke(quint64 generation, qint64 ours, const std::shared_ptr<bool>& postFailed,
                       const std::function<void()>& onPosted, bool playSound, double delay);
    void finishNow();
    void finishAfterDelay(quint64 generation);
    void restoreClipboard(qint64 ours, const SavedClipboard& saved, const QString& text,
                          const std::shared_ptr<bool>& postFailed);
    static Pasteboard::Item snippetMarkers();
    bool writeSnippet(const QString& text);
    void refuse(const QString& message);
    void schedule(double seconds, std::function<void()> step);

    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    Environment* m_environment;
    StatusCenter& m_statusCenter;
    std::deque<Request> m_pending;
    // The clipboard restore of the request in flight.
    std::function<void()> m_restore;
    quint64 m_generation = 0;
    bool m_inFlight = false;
    ScheduledTask m_step;
    ScheduledTask m_preparation;
};
