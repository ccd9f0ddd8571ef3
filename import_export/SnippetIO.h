#pragma once

#include "library/VersionStore.h"
#include "transfer/ImportUndoStep.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AlertPresenter;
class ImportFailure;
class ImportSelection;
class ImportWindow;
class Scheduler;
class SnippetStore;
class StatusCenter;
class UndoManager;

// The import and export commands of the tray menu and the Snippets window: the file dialogs, the alerts,
// the line that confirms an export, the preview of an import and the one undo step an import makes.
// Alerts go through the program's one `AlertPresenter`; every dialog and window query is a replaceable
// function, so the flow runs without a person.
class SnippetIO : public QObject {
    Q_OBJECT
public:
    static constexpr double feedbackSeconds = 3.0;
    static inline const QString exportDefaultName = QStringLiteral("Keyquill Snippets.json");
    static inline const QString exportDialogTitle =
        QStringLiteral("Export all snippets for backup or transfer to another computer");
    static inline const QString importDialogTitle =
        QStringLiteral("Choose a Keyquill export file to add its snippets");
    static inline const QString jsonFilter = QStringLiteral("JSON files (*.json)");
    static inline const QString exportFailedTitle = QStringLiteral("Export failed");
    static inline const QString savingFailedTitle = QStringLiteral("Saving failed");

    // A file path chosen by the person, or none when the dialog was cancelled.
    using FileDialog = std::function<std::optional<QString>()>;

    // `interactive` is false in the self-test mode: both commands do nothing, and nothing is shown. Alerts
    // are shown over the Snippets window while it is shown.
    SnippetIO(Scheduler& scheduler, StatusCenter& statusBoard, AlertPresenter& alerts, bool interactive,
              QObject* parent = nullptr);
    ~SnippetIO() override;

    // The save dialog of an export.
    FileDialog savePanel;
    // The open dialog of an import.
    FileDialog openPanel;
    std::function<void(const QString&)> announce;
    // The Snippets window while it exists, shown or not; null otherwise.
    std::function<QWidget*()> snippetsWindow = [] { return nullptr; };
    // The Snippets window's undo manager while that window exists.
    std::function<UndoManager*()> snippetsUndoManager = [] { return nullptr; };
    // Opens the Snippets window, so that the export's feedback line can be seen.
    std::function<void()> openSnippetsWindow = [] {};
    // Brings the stand-alone import window to the front.
    std::function<void(QWidget*)> bringToFront = [](QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
    };

    // The import being previewed as a sheet of the Snippets window; null otherwise.
    ImportSelection* preview() const;
    // The window that shows the preview, as a sheet or on its own, while there is one.
    ImportWindow* previewWindow() const;
    bool isStandalonePreview() const { return m_standalone; }
    const std::optional<QString>& exportMessage() const { return m_exportMessage; }
    bool hasPendingImportUndo() const { return m_pendingImportUndo.has_value(); }

    void exportAll(SnippetStore& store);
    void beginImport(SnippetStore& store);
    // Ends the preview without importing.
    void closeImport();
    void confirmImport(ImportSelection& selection);
    // Registers the undo step of an import made while no Snippets window existed, when the library and the
    // history are still as that import left them; drops it otherwise.
    void attachPendingImportUndo(UndoManager* undoManager);

    static QString importErrorTitle(const ImportFailure& failure);
    static QString exportedText(qint64 count);
    static QString savingFailedMessage(qint64 count);

    // The live dialogs, parented to the Snippets window when it is shown.
    static std::optional<QString> runSaveDialog(QWidget* parent);
    static std::optional<QString> runOpenDialog(QWidget* parent);

signals:
    void previewChanged();
    void exportMessageChanged();

private:
    struct PendingImportUndo {
        SnippetStore* store;
        ImportUndoStep step;
        QMap<QString, VersionStore::History> afterHistory;
    };

    bool snippetsWindowVisible() const;
    void showExportFeedback(qint64 count);
    void setExportMessage(const std::optional<QString>& message);
    void registerImportUndo(SnippetStore& store, ImportUndoStep step, UndoManager& undoManager) const;
    void endPreview();
    void alert(const QString& title, const QString& message) const;
    QWidget* shownSnippetsWindow() const;

    Scheduler& m_scheduler;
    StatusCenter& m_statusBoard;
    AlertPresenter& m_alerts;
    bool m_interactive;
    // The import being previewed, as a sheet or in the stand-alone window; the window owns it, so that
    // neither outlives the other.
    bool m_previewing = false;
    quint64 m_previewNumber = 0;
    QPointer<ImportSelection> m_selection;
    QPointer<ImportWindow> m_window;
    bool m_standalone = false;
    std::optional<QString> m_exportMessage;
    QUuid m_feedbackID = QUuid::createUuid();
    std::optional<PendingImportUndo> m_pendingImportUndo;
};
