#pragma once

#include "info_windows/HelpCheck.h"
#include "info_windows/HelpElement.h"
#include "info_windows/HelpTopic.h"
#include "platform/ScheduledTask.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>

class AccessibilityAnnouncer;
class HelpWindowModel;
class HotKeyManager;
class Pasteboard;
class PreferencesModel;
class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class Scheduler;
class SnippetStore;
class StatusCenter;
class WindowRequests;

// The Help pane: six topics chosen from a menu, drawn from their elements by one renderer; Troubleshooting
// adds the self-check card and the diagnostic report.
class HelpView : public QWidget {
    Q_OBJECT
public:
    static constexpr double copiedDuration = 1.5;

    // What Help reads and where it sends its requests.
    struct Services {
        SnippetStore& store;
        StatusCenter& status;
        HelpWindowModel& model;
        PreferencesModel& preferences;
        HotKeyManager& hotKeys;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        WindowRequests& requests;
        // Answers whether Keyquill may post keystrokes now.
        std::function<bool()> permissionCheck;
        // Tells screen readers the result of "Run check again".
        AccessibilityAnnouncer* announcer = nullptr;
    };
    // What the build and the system say.
    struct About {
        QString version;
        QString build;
        QString systemName;
        bool updaterInstalled = false;
        std::optional<QString> supportAddress;
    };

    HelpView(Services services, About about, QWidget* parent = nullptr);
    ~HelpView() override;

    HelpCheck check() const;
    bool copied() const { return m_copied; }

    // The button actions.
    void copyDiagnosticReport();
    void runCheckAgain();
    void perform(HelpElement::Action action);

private:
    // What the content shows; it is rebuilt only when this changes.
    struct Shown {
        HelpTopic::Kind topic;
        QList<HelpElement> elements;
        HelpCheck check;
        bool operator==(const Shown&) const = default;
    };

    void render();
    // Puts the keyboard focus back on what held it in content that has been rebuilt.
    void restoreFocus(const QString& focusKey);
    QWidget* renderElement(const HelpElement& element, QWidget* parent);
    QWidget* renderSection(const QString& title, const QString& body, QWidget* parent);
    QWidget* renderCheckCard(QWidget* parent);
    QWidget* renderReportRow(QWidget* parent);
    void setCopied(bool copied);

    Services m_services;
    About m_about;
    std::optional<QUrl> m_supportURL;
    bool m_copied = false;
    ScheduledTask m_resetCopied;
    std::optional<Shown> m_shown;
    QComboBox* m_topicMenu = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QPointer<QPushButton> m_copyButton;
};
