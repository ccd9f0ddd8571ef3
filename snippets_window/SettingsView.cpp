/*
 * Lays out the snippets window: a toolbar above a stack of two splitters, one for the list and one
 * for the table. A single detail column, holding the editor area and the brand footer, is moved
 * into whichever splitter shows, so the editor survives a change of view mode. showViewMode() does
 * that move, showSelection() replaces the editor when the selected ID changes, and
 * showTitleAndSaveState() passes on the title and save state; the model's signals drive all three.
 * The first showing sizes the splitters, and later layout changes keep the table's pane wide
 * enough and the window on screen.
 */
#include "snippets_window/SettingsView.h"

#include "snippets_window/SnippetHistoryArea.h"

#include "controls/BrandFooter.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "library/VersionStore.h"
#include "snippets_window/NoSelectionPlaceholder.h"
#include "snippets_window/SnippetRowActions.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetsCloseGuard.h"
#include "snippets_window/SnippetsFooter.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsTablePane.h"
#include "snippets_window/SnippetsToolbar.h"
#include "snippets_window/SnippetsWindowSymbols.h"
#include "window_requests/WindowMarker.h"
#include "window_requests/WindowRequests.h"

#include <QAction>
#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

SettingsView::SettingsView(SnippetsWindowModel& model, WindowRegistry& windows, WindowRequests& requests,
                           FindByShortcutControls::RecorderFactory makeRecorder, EditorFactory makeEditor,
                           QWidget* parent)
    : QWidget(parent), m_model(model), m_requests(requests), m_makeEditor(std::move(makeEditor)) {
    m_rows = new SnippetRowsModel(model, SnippetRowsModel::Shape::table, this);
    m_listRows = new SnippetRowsModel(model, SnippetRowsModel::Shape::list, this);
    m_rowActions = new SnippetRowActions(model, this);
    m_findControls = new FindByShortcutControls(model, std::move(makeRecorder), this);

    m_newSnippet = new QAction(SnippetsWindowSymbols::icon(QStringLiteral("plus"), QPalette::HighlightedText),
                               QStringLiteral("New Snippet"), this);
    m_newSnippet->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_newSnippet->setToolTip(QStringLiteral("Add a new snippet (%1)")
                                 .arg(m_newSnippet->shortcut().toString(QKeySequence::NativeText)));
    m_newSnippet->setEnabled(!model.store().isReadOnly());
    connect(m_newSnippet, &QAction::triggered, &model, &SnippetsWindowModel::newSnippet);
    m_importSnippets = new QAction(QStringLiteral("Import Snippets…"), this);
    // Queued, as every item that opens a file dialog: the dialog runs its own loop, and whoever triggered the
    // item (a screen reader's call, say) gets its answer first.
    connect(
        m_importSnippets, &QAction::triggered, this,
        [this] {
            // Tested when the queued call runs, since setImportExport() may have replaced or
            // cleared the function after the trigger.
            if (m_beginImport)
                m_beginImport();
        },
        Qt::QueuedConnection);
    m_exportSnippets = new QAction(QStringLiteral("Export Snippets…"), this);
    connect(
        m_exportSnippets, &QAction::triggered, this,
        [this] {
            if (m_exportAll)
                m_exportAll();
        },
        Qt::QueuedConnection);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar =
        new SnippetsToolbar(model,
                            {.newSnippet = m_newSnippet,
                             .importSnippets = m_importSnippets,
                             .exportSnippets = m_exportSnippets,
                             .postWindowRequest = [this](const AppWindow& kind) { m_requests.post(kind); },
                             .openSettings = [this] { m_requests.post(QStringLiteral("preferences")); }},
                            this);
    layout->addWidget(m_toolbar);

    m_layouts = new QStackedWidget(this);
    layout->addWidget(m_layouts, 1);
    m_listSplit = new QSplitter(Qt::Horizontal, m_layouts);
    m_listSplit->setChildrenCollapsible(false);
    m_sidebar = new SnippetsSidebar(model, *m_listRows, *m_rowActions, m_listSplit);
    m_listSplit->addWidget(m_sidebar);
    m_tableSplit = new QSplitter(Qt::Vertical, m_layouts);
    m_tableSplit->setChildrenCollapsible(false);
    m_tablePane = new SnippetsTablePane(model, *m_rows, *m_rowActions, m_tableSplit);
    m_tablePane->setMinimumHeight(tablePaneMinimumHeight);
    m_tableSplit->addWidget(m_tablePane);
    m_layouts->addWidget(m_listSplit);
    m_layouts->addWidget(m_tableSplit);

    // The detail column: the editor area (scrolling in the table mode) above the brand footer.
    m_detailColumn = new QWidget;
    m_detailColumn->setObjectName(QStringLiteral("snippets.detail"));
    m_detailColumnLayout = new QVBoxLayout(m_detailColumn);
    m_detailColumnLayout->setContentsMargins(0, 0, 0, 0);
    m_detailColumnLayout->setSpacing(0);
    m_tableDetail = new QScrollArea(m_detailColumn);
    m_tableDetail->setWidgetResizable(true);
    m_tableDetail->setFrameShape(QFrame::NoFrame);
    // The pane is as wide as the editor needs; only its height scrolls.
    m_tableDetail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detailColumnLayout->addWidget(m_tableDetail, 1);
    m_brandFooter = new BrandFooter(false, m_detailColumn);
    m_detailColumnLayout->addWidget(m_brandFooter);

    // Created without a parent: showViewMode(), called at the end of the constructor, places it in
    // the scroll area or straight in the detail column, before showSelection() puts an editor in
    // it.
    m_editorColumn = new QWidget;
    m_editorColumn->installEventFilter(this);
    m_editorLayout = new QVBoxLayout(m_editorColumn);
    m_editorLayout->setContentsMargins(0, 0, 0, 0);
    m_editorLayout->setSpacing(0);
    m_placeholder = new NoSelectionPlaceholder(model, m_editorColumn);
    m_editorLayout->addWidget(m_placeholder, 1);

    m_sidebar->footer()->openAccessibilitySettings = [this] { m_requests.post(AppWindow(AppWindow::help)); };
    m_tablePane->footer()->openAccessibilitySettings = m_sidebar->footer()->openAccessibilitySettings;
    setImportExport({}, {});

    connect(&model.list(), &SnippetListState::viewModeChanged, this, &SettingsView::showViewMode);
    connect(&model.list(), &SnippetListState::selectedIDChanged, this, &SettingsView::showSelection);
    // Changes in the store go through showSelection() too, since the selected snippet may have
    // been removed; while its ID is unchanged the editor stays.
    connect(&model.store(), &SnippetStore::snippetsChanged, this, &SettingsView::showSelection);
    connect(&model, &SnippetsWindowModel::changed, this, &SettingsView::showTitleAndSaveState);
    SnippetStore& store = model.store();
    connect(&store, &SnippetStore::saveErrorChanged, this, &SettingsView::showTitleAndSaveState);
    connect(&store, &SnippetStore::isDirtyChanged, this, &SettingsView::showTitleAndSaveState);
    connect(&model.statusCenter(), &StatusCenter::lastErrorChanged, this,
            &SettingsView::showTitleAndSaveState);

    // The title is set again here because showTitleAndSaveState() leaves it alone as long as the
    // view has no window around it.
    new WindowMarker(this, windows, AppWindow::snippets, [this](QWidget* window) {
        SnippetsCloseGuard::install(window, m_model);
        windowLanded(window);
        showTitleAndSaveState();
    });
    showViewMode();
    showSelection();
}

SettingsView::~SettingsView() {
    // The detail column lives in whichever layout shows it; make sure it goes with the view.
    if (!m_editorColumn->parent())
        delete m_editorColumn;
    if (!m_detailColumn->parent())
        delete m_detailColumn;
}

// Starts from the frame meant for the root view, adds what the window's own parts need, caps the
// sum at the screen and finally raises it to the window's minimum. The minimum comes last and so
// wins: with 700 pixels of available height and a minimum of 720, the height is 720.
QSize SettingsView::defaultWindowSize(const QWidget& window) {
    // The window's own parts (its menu bar) come on top of the root view's frame.
    QSize frame = defaultFrame;
    if (const auto* root = window.findChild<SettingsView*>())
        frame += window.minimumSizeHint() - root->minimumSizeHint();
    if (const QScreen* screen = window.screen())
        frame = frame.boundedTo(screen->availableGeometry().size());
    return frame.expandedTo(window.minimumSizeHint());
}

QSize SettingsView::minimumSizeHint() const {
    return QWidget::minimumSizeHint().expandedTo(minimumFrame);
}

bool SettingsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editorColumn && event->type() == QEvent::LayoutRequest) {
        // The width is corrected at once, while the move is queued: the window takes its new size
        // only as the pending layout is carried out, and the move has to measure the result.
        fitTableDetail();
        // Opening History or a comparison may have grown the window past the screen's edge.
        QMetaObject::invokeMethod(this, &SettingsView::keepWindowOnScreen, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// The scroll bar's width is added even while the bar is not showing, so that its appearance does
// not cut into the editor. An editor minimum of 480 and a bar of 16 give 496.
void SettingsView::fitTableDetail() {
    // A scroll area does not pass on its content's width; the table's detail pane needs it to stay whole.
    const int width =
        m_editorColumn->minimumSizeHint().width() + m_tableDetail->verticalScrollBar()->sizeHint().width();
    if (m_tableDetail->minimumWidth() != width)
        m_tableDetail->setMinimumWidth(width);
}

// Moves a window that sticks out on the right or at the bottom, without resizing it.
// QRect::right() is the last pixel inside, hence the + 1: on a screen spanning 0 to 1919, a frame
// 1000 wide at 1000 ends at 1999 and moves to 920. A frame 2000 wide would come out at -80, which
// std::max turns into 0, so its left edge stays on the screen.
void SettingsView::keepWindowOnScreen() {
    QWidget* shown = window();
    const QScreen* screen = shown->screen();
    if (shown == this || !shown->isVisible() || !screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = shown->frameGeometry();
    QPoint moved = frame.topLeft();
    if (frame.right() > available.right())
        moved.rx() = std::max(available.left(), available.right() - frame.width() + 1);
    if (frame.bottom() > available.bottom())
        moved.ry() = std::max(available.top(), available.bottom() - frame.height() + 1);
    if (moved != frame.topLeft())
        shown->move(moved);
}

// An empty function disables its action. Import also needs a store that is not read-only; export
// does not depend on that.
void SettingsView::setImportExport(std::function<void()> beginImport, std::function<void()> exportAll) {
    m_beginImport = std::move(beginImport);
    m_exportAll = std::move(exportAll);
    m_importSnippets->setEnabled(m_beginImport && !m_model.store().isReadOnly());
    m_exportSnippets->setEnabled(bool(m_exportAll));
}

void SettingsView::setExportMessage(const std::optional<QString>& message) {
    m_sidebar->footer()->setExportMessage(message);
    m_tablePane->footer()->setExportMessage(message);
}

QList<QAction*> SettingsView::fileActions() const {
    return {m_newSnippet, m_importSnippets, m_exportSnippets};
}

QWidget* SettingsView::editorArea() const {
    return m_editor ? m_editor.data() : static_cast<QWidget*>(m_placeholder);
}

// Looks the selected ID up in the store on each call and returns a copy. An ID whose snippet is no
// longer there counts as no selection, so callers need not tell the two cases apart.
std::optional<Snippet> SettingsView::selectedSnippet() const {
    const std::optional<QUuid>& id = m_model.list().selectedID();
    if (!id)
        return std::nullopt;
    for (const Snippet& snippet : m_model.store().snippets()) {
        if (snippet.id == *id)
            return snippet;
    }
    return std::nullopt;
}

QString SettingsView::windowTitle() const {
    const std::optional<Snippet> snippet = selectedSnippet();
    if (!snippet)
        return QStringLiteral("Snippets");
    return snippet->displayLabel();
}

// Two wordings of the last error are matched literally, so they have to stay in step with the text
// that the status centre is given. The error is left out only while the selected snippet has a
// note; after switching to a snippet without one, the same error shows again. The save error is
// passed on regardless.
SnippetsWindowModel::SaveState SettingsView::currentSaveState() const {
    const SnippetStore& store = m_model.store();
    const std::optional<QString>& lastError = m_model.statusCenter().lastError();
    const std::optional<QUuid>& id = m_model.list().selectedID();
    // A history problem that the selected snippet's own note reports is not repeated.
    const bool historyNoteShown =
        id && store.publicationNote(*id) && lastError &&
        (*lastError == QStringLiteral("Saved without a version: History can't be written.") ||
         lastError->startsWith(QStringLiteral("Could not save or load snippet history:")));
    return SnippetsWindowModel::saveState(store.isReadOnly(), store.saveError(),
                                          historyNoteShown ? std::nullopt : lastError, store.isDirty());
}

// The sizing happens once, at the first showing, because the view's width and height are not
// settled before that; later showings keep what the user has dragged.
void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_sizedSplits)
        return;
    m_sizedSplits = true;
    m_listSplit->setSizes({SnippetsSidebar::idealWidth, std::max(0, width() - SnippetsSidebar::idealWidth)});
    m_listSplit->setStretchFactor(0, 0);
    m_listSplit->setStretchFactor(1, 1);
    // The lower pane takes the odd pixel: 701 becomes 350 and 351. The sizes are remembered even
    // when the list is showing, ready for the first switch to the table.
    const int half = m_layouts->height() / 2;
    m_tableSplitSizes = {half, m_layouts->height() - half};
    if (m_tableSplit->indexOf(m_detailColumn) >= 0)
        m_tableSplit->setSizes(m_tableSplitSizes);
}

// Moves the shared find controls, editor column and detail column into the layout of the current
// mode. Adding a widget to another layout or splitter gives it a new parent, and Qt hides a widget
// whose parent changes, hence the show() calls.
void SettingsView::showViewMode() {
    const bool table = m_model.list().viewMode() == SnippetListState::ViewMode::table;
    QLayout* tableItem = m_toolbar->tableItem()->layout();
    if (table) {
        m_findControls->chip()->setContentsMargins(0, 0, 0, 0);
        tableItem->addWidget(m_findControls->chip());
        tableItem->addWidget(m_findControls->findButton());
        if (m_tableDetail->widget() != m_editorColumn)
            m_tableDetail->setWidget(m_editorColumn);
        m_editorColumn->show();
        m_tableDetail->show();
        // Inserted only when absent, so that a repeated call in table mode does not undo sizes the
        // user has dragged.
        if (m_tableSplit->indexOf(m_detailColumn) < 0) {
            m_tableSplit->insertWidget(1, m_detailColumn);
            if (!m_tableSplitSizes.isEmpty())
                m_tableSplit->setSizes(m_tableSplitSizes);
        }
        m_detailColumn->show();
        m_layouts->setCurrentWidget(m_tableSplit);
        fitTableDetail();
    } else {
        m_sidebar->placeFindControls(*m_findControls);
        // The table's split keeps its sizes for the next time the table shows.
        if (m_tableSplit->indexOf(m_detailColumn) >= 0 && m_sizedSplits)
            m_tableSplitSizes = m_tableSplit->sizes();
        // takeWidget() makes the scroll area give the column up without deleting it, before the
        // detail column's layout adopts it.
        if (m_tableDetail->widget() == m_editorColumn)
            m_tableDetail->takeWidget();
        m_tableDetail->hide();
        m_detailColumnLayout->insertWidget(0, m_editorColumn, 1);
        m_editorColumn->show();
        // This takes the column out of the table's splitter, which is why that splitter's sizes
        // were read above: afterwards only one pane is left there.
        m_listSplit->insertWidget(1, m_detailColumn);
        m_detailColumn->show();
        m_layouts->setCurrentWidget(m_listSplit);
    }
    // Only the shown layout's minimum counts towards the window's.
    m_tableSplit->setSizePolicy(table ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                table ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_listSplit->setSizePolicy(table ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                               table ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    m_findControls->findButton()->show();
    m_findControls->refresh();
    showTitleAndSaveState();
}

// Runs for a new selection and whenever the store reports changed snippets. Only a different ID
// rebuilds the editor: after a rename the ID is the same, so the editor stays and just the minimum
// heights, title and save state are refreshed. A selected snippet that has left the store gives no
// ID, which removes the editor and brings the placeholder back.
void SettingsView::showSelection() {
    const std::optional<Snippet> snippet = selectedSnippet();
    const std::optional<QUuid> id = snippet ? std::optional<QUuid>(snippet->id) : std::nullopt;
    if (id != m_editorID) {
        if (m_editor) {
            // It goes at the next turn of the event loop; until then it must not follow the new selection
            // (it would build a second editor for it, which could take the new snippet's name focus).
            m_editor->hide();
            for (const QObject* sender :
                 {static_cast<const QObject*>(&m_model), static_cast<const QObject*>(&m_model.list()),
                  static_cast<const QObject*>(&m_model.versionActions()),
                  static_cast<const QObject*>(&m_model.store()),
                  static_cast<const QObject*>(&m_model.store().versions())})
                QObject::disconnect(sender, nullptr, m_editor, nullptr);
            m_editor->deleteLater();
        }
        m_editor = nullptr;
        // Recorded before the factory runs, so that a nested call of showSelection() would find
        // the ID unchanged and build no second editor.
        m_editorID = id;
        if (snippet && m_makeEditor) {
            m_editor = m_makeEditor(snippet->id);
            m_editorLayout->insertWidget(0, m_editor, 1);
        }
        m_placeholder->setVisible(!snippet);
    }
    const int detailMinimum = snippet ? detailPaneMinimumHeightWithSelection : detailPaneMinimumHeight;
    // The footer under the scrolling editor area counts towards the pane's minimum.
    m_tableDetail->setMinimumHeight(detailMinimum - BrandFooter::barHeight);
    m_editorColumn->setMinimumHeight(snippet ? editorMinimumHeight : 0);
    showTitleAndSaveState();
}

void SettingsView::showTitleAndSaveState() {
    const SnippetsWindowModel::SaveState state = currentSaveState();
    m_placeholder->setSaveState(state);
    // The cast gives null both without an editor and for an editor of another type; then only the
    // placeholder gets the state.
    if (auto* area = qobject_cast<SnippetHistoryArea*>(m_editor.data())) {
        area->setSaveState(state);
        area->setEditingDisabled(m_model.store().isReadOnly());
    }
    // window() returns the view itself while it has no window around it, and then there is no host
    // whose title could be set.
    if (window() != this)
        window()->setWindowTitle(windowTitle());
}
