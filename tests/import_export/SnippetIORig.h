#pragma once

#include "import_export/SnippetIO.h"
#include "platform/UndoManager.h"
#include "tests/support/fakes/FakeAlertPresenter.h"
#include "tests/transfer/TransferFixture.h"

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

// The flow over a library in a temporary folder, with every dialog, alert and window query replaced by a
// recorder: the test says which file the dialogs choose and whether the Snippets window is shown. Alerts
// are answered at once.
class SnippetIORig {
public:
    // An alert's title and message.
    using Alert = std::pair<QString, QString>;

    explicit SnippetIORig(bool interactive = true, const QStringList& unreadable = {});
    ~SnippetIORig();

    SnippetStore& store() { return fixture.store(); }
    // Writes the file and makes it the one the open dialog chooses.
    void chooseImportFile(const QString& name, const QByteArray& bytes);
    void showSnippetsWindow(bool shown);
    // With an undo manager while the Snippets window exists, none otherwise.
    void setSnippetsWindowExists(bool exists);
    std::vector<Alert> shownAlerts() const;

    TransferFixture fixture;
    FakeAlertPresenter alerts;
    std::unique_ptr<SnippetIO> io;
    QWidget snippetsWindow;
    UndoManager undoManager;
    bool windowExists = true;
    std::optional<QString> chosenFile;
    int openPanelCount = 0;
    int savePanelCount = 0;
    int snippetsWindowOpenings = 0;
    QStringList announcements;
};
