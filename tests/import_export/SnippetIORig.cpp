/*
 * Wires a SnippetIO to a temporary library and lets this object's fields answer for the dialogs
 * and windows. The side files are written before the fixture opens the library, and SnippetIO
 * comes after that because it takes the fixture's scheduler and status centre. The callbacks read
 * the fields at the moment they are called, so a test can change the chosen file or drop the
 * window between two steps.
 */
#include "tests/import_export/SnippetIORig.h"

SnippetIORig::SnippetIORig(bool interactive, const QStringList& unreadable) {
    fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
    fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
    if (!unreadable.isEmpty())
        fixture.write(QStringLiteral("snippets.json"), "[]");
    fixture.open(unreadable);
    snippetsWindow.resize(600, 400);
    // Index 0 is the flow's single OK button.
    alerts.answerWith = 0;
    io = std::make_unique<SnippetIO>(fixture.scheduler, fixture.statusCenter, alerts, interactive);
    io->openPanel = [this] {
        ++openPanelCount;
        return chosenFile;
    };
    io->savePanel = [this] {
        ++savePanelCount;
        return chosenFile;
    };
    io->announce = [this](const QString& text) { announcements.append(text); };
    io->snippetsWindow = [this]() -> QWidget* { return windowExists ? &snippetsWindow : nullptr; };
    io->snippetsUndoManager = [this]() -> UndoManager* { return windowExists ? &undoManager : nullptr; };
    io->openSnippetsWindow = [this] { ++snippetsWindowOpenings; };
}

SnippetIORig::~SnippetIORig() {
    // The callbacks use the window, undo manager and counters declared after io, which would
    // otherwise be destroyed before it.
    io.reset();
}

std::vector<SnippetIORig::Alert> SnippetIORig::shownAlerts() const {
    std::vector<Alert> shown;
    for (const AlertRequest& alert : alerts.alerts())
        shown.emplace_back(alert.messageText, alert.informativeText);
    return shown;
}

void SnippetIORig::chooseImportFile(const QString& name, const QByteArray& bytes) {
    fixture.write(name, bytes);
    chosenFile = fixture.pathOf(name);
}

void SnippetIORig::showSnippetsWindow(bool shown) {
    snippetsWindow.setVisible(shown);
}

void SnippetIORig::setSnippetsWindowExists(bool exists) {
    windowExists = exists;
    // A window said not to exist must not stay on screen.
    if (!exists)
        snippetsWindow.hide();
}
