#include "tests/import_export/SnippetIORig.h"

SnippetIORig::SnippetIORig(bool interactive, const QStringList& unreadable) {
    fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
    fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
    if (!unreadable.isEmpty())
        fixture.write(QStringLiteral("snippets.json"), "[]");
    fixture.open(unreadable);
    snippetsWindow.resize(600, 400);
    io = std::make_unique<SnippetIO>(fixture.scheduler, fixture.statusCenter, interactive);
    io->openPanel = [this] {
        ++openPanelCount;
        return chosenFile;
    };
    io->savePanel = [this] {
        ++savePanelCount;
        return chosenFile;
    };
    io->importAlert = [this](const QString& title, const QString& message) {
        importAlerts.emplace_back(title, message);
    };
    io->exportAlert = [this](const QString& title, const QString& message) {
        exportAlerts.emplace_back(title, message);
    };
    io->announce = [this](const QString& text) { announcements.append(text); };
    io->snippetsWindow = [this]() -> QWidget* { return windowExists ? &snippetsWindow : nullptr; };
    io->snippetsUndoManager = [this]() -> UndoManager* { return windowExists ? &undoManager : nullptr; };
    io->openSnippetsWindow = [this] { ++snippetsWindowOpenings; };
}

SnippetIORig::~SnippetIORig() {
    io.reset();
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
    if (!exists)
        snippetsWindow.hide();
}
