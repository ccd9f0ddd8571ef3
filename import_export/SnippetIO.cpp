/*
 * Runs the export and import commands from the file dialog to the final message. An export writes
 * the file and shows a line that clears itself. An import is read into a selection and shown in an
 * ImportWindow, whose buttons come back through closeImport and confirmImport. Confirming applies
 * the selection, closes the window and hands one undo step to the Snippets window's undo manager,
 * or keeps it until attachPendingImportUndo is called with one. m_previewing marks an open
 * preview; endPreview clears it, which stops a late close or destroyed signal from ending the same
 * preview twice.
 */
#include "import_export/SnippetIO.h"

#include "import_export/ImportSelection.h"
#include "import_export/ImportWindow.h"
#include "import_export/NameBasedIconProvider.h"
#include "library/SnippetStore.h"
#include "platform/Scheduler.h"
#include "platform/ui/AlertPresenter.h"
#include "transfer/ImportFailure.h"
#include "transfer/ImportReader.h"
#include "transfer/ImportUndo.h"
#include "transfer/SnippetExporter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Adds a plain "s" for any count but one: "0 snippets", "1 snippet", "2 snippets".
QString counted(qint64 count, const QString& noun) {
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

std::optional<QString> firstChosenFile(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

SnippetIO::SnippetIO(Scheduler& scheduler, StatusCenter& statusBoard, AlertPresenter& alerts,
                     bool interactive, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_statusBoard(statusBoard), m_alerts(alerts),
      m_interactive(interactive) {
    // The parent window is looked up when a dialog opens, not here, because snippetsWindow may be
    // replaced after construction.
    savePanel = [this] { return runSaveDialog(shownSnippetsWindow()); };
    openPanel = [this] { return runOpenDialog(shownSnippetsWindow()); };
    announce = [](const QString&) {};
}

SnippetIO::~SnippetIO() {
    // A stand-alone window has no parent to delete it, and its callbacks capture this object, so
    // it must go first. Deleting it in the body lets its destroyed handler run while the members
    // still exist; a null pointer is harmless.
    delete m_window.data();
}

ImportSelection* SnippetIO::preview() const {
    // A stand-alone preview gives null here, though previewWindow still returns its window.
    return m_previewing && !m_standalone ? m_selection.data() : nullptr;
}

ImportWindow* SnippetIO::previewWindow() const {
    return m_window.data();
}

bool SnippetIO::snippetsWindowVisible() const {
    const QWidget* window = snippetsWindow();
    return window != nullptr && window->isVisible();
}

QWidget* SnippetIO::shownSnippetsWindow() const {
    return snippetsWindowVisible() ? snippetsWindow() : nullptr;
}

void SnippetIO::alert(const QString& title, const QString& message) const {
    if (!m_interactive)
        return;
    m_alerts.present(shownSnippetsWindow(), {title, message, {QStringLiteral("OK")}, 0, 0}, [](int) {});
}

void SnippetIO::exportAll(SnippetStore& store) {
    if (!m_interactive)
        return;
    const std::optional<QString> destination = savePanel();
    if (!destination)
        return;
    const SnippetExporter exporter(store, store.versions(), store.drafts(), store.usage(), m_scheduler);
    if (const std::optional<ExportError> error = exporter.exportAll(*destination)) {
        alert(exportFailedTitle, error->errorDescription());
        return;
    }
    // Reached only after a successful export; a cancelled dialog or an error leaves the Snippets
    // window as it was.
    if (!snippetsWindowVisible())
        openSnippetsWindow();
    showExportFeedback(store.snippets().size());
}

QString SnippetIO::exportedText(qint64 count) {
    return QStringLiteral("Exported ") + counted(count, QStringLiteral("snippet"));
}

void SnippetIO::showExportFeedback(qint64 count) {
    m_feedbackID = QUuid::createUuid();
    const QString text = exportedText(count);
    setExportMessage(text);
    announce(text);
    // A later export takes a new token, so this timer leaves its message alone.
    m_scheduler.after(feedbackSeconds, [instance = QPointer<SnippetIO>(this), token = m_feedbackID] {
        // With exports at 0 and 2 seconds, the first timer fires at 3, finds another token and
        // does nothing; the second clears the line at 5. The QPointer covers this object being
        // destroyed before the timer fires.
        if (instance && instance->m_feedbackID == token)
            instance->setExportMessage(std::nullopt);
    });
}

void SnippetIO::setExportMessage(const std::optional<QString>& message) {
    m_exportMessage = message;
    emit exportMessageChanged();
}

QString SnippetIO::importErrorTitle(const ImportFailure& failure) {
    // The inner breaks lead to the "isn't a Keyquill export" title, the outer one to the read
    // failure at the end. Neither switch has a default label, so a compiler can warn when a new
    // enumerator is not handled.
    switch (failure.kind()) {
    case ImportFailure::Kind::import:
        switch (failure.importError()->errorCase()) {
        case ImportError::Case::fileTooLarge:
            return QStringLiteral("This file is too large to import");
        case ImportError::Case::libraryReadOnly:
            return QStringLiteral("Your snippet library is read-only");
        case ImportError::Case::unsupportedVersion:
        case ImportError::Case::wrongFormat:
        case ImportError::Case::unrecognisedWriter:
            break;
        }
        return QStringLiteral("This file isn't a Keyquill export");
    case ImportFailure::Kind::decoding:
        return QStringLiteral("This file isn't a Keyquill export");
    case ImportFailure::Kind::fileSystem:
        break;
    }
    return QStringLiteral("Couldn't read the import file");
}

void SnippetIO::beginImport(SnippetStore& store) {
    // One preview at a time: a second request while one is open is dropped.
    if (!m_interactive || m_previewing)
        return;
    const std::optional<QString> path = openPanel();
    if (!path)
        return;
    std::variant<ImportPreview, ImportFailure> read = ImportReader(store).previewImport(*path);
    if (const auto* failure = std::get_if<ImportFailure>(&read)) {
        alert(importErrorTitle(*failure), failure->errorDescription());
        return;
    }
    auto* selection = new ImportSelection(std::get<ImportPreview>(std::move(read)),
                                          QFileInfo(*path).fileName(), store, m_statusBoard, m_scheduler);
    QWidget* sheetParent = snippetsWindowVisible() ? snippetsWindow() : nullptr;
    m_previewing = true;
    m_standalone = sheetParent == nullptr;
    m_selection = selection;
    m_window = new ImportWindow(
        *selection, sheetParent, [this] { closeImport(); }, [this, selection] { confirmImport(*selection); });
    // The window's constructor needs the selection, so ownership passes only afterwards. From here
    // the selection lives as long as the window, which keeps the pointer captured by the confirm
    // callback valid.
    selection->setParent(m_window);
    // A Snippets window that goes away takes its sheet along; the import ends with it.
    connect(m_window, &QObject::destroyed, this, [this, number = ++m_previewNumber] {
        // A closed window is deleted later, perhaps when the next preview is already open. Its
        // handler then carries number 1 while m_previewNumber is 2, and the new preview is left
        // alone.
        if (m_previewing && m_previewNumber == number)
            endPreview();
    });
    if (m_standalone) {
        // The stand-alone window has a fixed size, so its centre is known before it is shown. On a
        // free area of 1920 by 1080 at the origin, 760 by 560 puts its corner at (580, 260).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
        bringToFront(m_window);
    } else {
        // open returns at once, unlike exec; the rest of the import runs from the window's
        // callbacks.
        m_window->open();
    }
    emit previewChanged();
}

void SnippetIO::closeImport() {
    if (!m_previewing)
        return;
    // Taken before endPreview, which clears m_window.
    ImportWindow* window = m_window.data();
    endPreview();
    if (window != nullptr) {
        // dismiss marks the window as dismissed before closing it, so its reject doesn't call the
        // cancel callback again. When Cancel started this, that mark is already set.
        window->dismiss();
        // The window may still be unwinding a click on its buttons; it goes, with the selection, once it has.
        window->deleteLater();
    }
}

// Only forgets the preview; the window is left to the caller. The state is cleared before the
// signal, so listeners already see preview() as null.
void SnippetIO::endPreview() {
    m_previewing = false;
    m_standalone = false;
    m_selection.clear();
    m_window.clear();
    emit previewChanged();
}

void SnippetIO::confirmImport(ImportSelection& selection) {
    // Fetched up front, because the store is still needed after closeImport has given up the
    // window and the selection with it.
    SnippetStore& store = selection.store();
    const ImportUndo undo(store, store.versions(), store.drafts(), m_statusBoard);
    ImportUndo::Capture before;
    const std::optional<std::variant<ImportPreview, ImportError>> applied = selection.apply(&before);
    // Without a result, or with an error, the function returns before closeImport and the preview
    // stays open.
    if (!applied)
        return;
    if (const auto* error = std::get_if<ImportError>(&*applied)) {
        alert(importErrorTitle(ImportFailure(*error)), error->errorDescription());
        return;
    }
    // Refers into the local result, not into the selection, so it stays valid after the preview is
    // closed.
    const ImportPreview& result = std::get<ImportPreview>(*applied);
    closeImport();

    // An import that changed nothing makes no undo step and leaves a kept one alone.
    if (std::optional<ImportUndoStep> step = undo.stepAfterImport(before, nullptr)) {
        // A new step replaces a kept one, so at most one import waits for an undo manager. It is
        // kept with the history as it stands after the import, for attachPendingImportUndo to
        // compare.
        m_pendingImportUndo.reset();
        UndoManager* undoManager = m_interactive ? snippetsUndoManager() : nullptr;
        if (undoManager != nullptr)
            registerImportUndo(store, std::move(*step), *undoManager);
        else
            m_pendingImportUndo =
                PendingImportUndo{&store, std::move(*step), store.versions().data().snippets};
    }
    // The import has been applied even when saving failed, so the message counts it: 3 added and 2
    // changed give "Imported 5 snippets".
    if (result.saveFailed)
        alert(savingFailedTitle, savingFailedMessage(result.added + result.changed));
}

QString SnippetIO::savingFailedMessage(qint64 count) {
    return QStringLiteral("Imported ") + counted(count, QStringLiteral("snippet")) +
           QStringLiteral(", but saving failed. Keyquill will retry.");
}

void SnippetIO::registerImportUndo(SnippetStore& store, ImportUndoStep step, UndoManager& undoManager) const {
    // Generation and undo manager are filled in at registration, because a kept step may be
    // registered long after its import.
    step.generation = store.versions().clearGeneration();
    step.undoManager = &undoManager;
    ImportUndo(store, store.versions(), store.drafts(), m_statusBoard).registerStep(std::move(step));
}

void SnippetIO::attachPendingImportUndo(UndoManager* undoManager) {
    if (undoManager == nullptr || !m_pendingImportUndo)
        return;
    // Taken out before the check, so a step that no longer fits is dropped for good. A null undo
    // manager returns earlier and leaves it waiting.
    PendingImportUndo pending = std::move(*m_pendingImportUndo);
    m_pendingImportUndo.reset();
    SnippetStore& store = *pending.store;
    // Anything changed since the import would make its undo put back the wrong state.
    if (store.snippets() != pending.step.expectedLibrary ||
        store.versions().data().snippets != pending.afterHistory)
        return;
    registerImportUndo(store, std::move(pending.step), *undoManager);
}

std::optional<QString> SnippetIO::runSaveDialog(QWidget* parent) {
    // Listing a folder must never read the files in it; the provider outlives the dialog.
    NameBasedIconProvider iconProvider;
    QFileDialog dialog(parent, exportDialogTitle);
    dialog.setIconProvider(&iconProvider);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(jsonFilter);
    // A name typed without a suffix gets one: "backup" is returned as "backup.json".
    dialog.setDefaultSuffix(QStringLiteral("json"));
    dialog.selectFile(exportDefaultName);
    return firstChosenFile(dialog);
}

std::optional<QString> SnippetIO::runOpenDialog(QWidget* parent) {
    // Declared before the dialog so that it is destroyed after it; the dialog doesn't own its icon
    // provider.
    NameBasedIconProvider iconProvider;
    QFileDialog dialog(parent, importDialogTitle);
    dialog.setIconProvider(&iconProvider);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(jsonFilter);
    return firstChosenFile(dialog);
}
