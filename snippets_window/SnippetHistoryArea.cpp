/*
 * Fills the detail side of the Snippets window with either the snippet's editor or a comparison
 * with an old version, and the history inspector beside it. Selection and snippet changes enter
 * through selectionChanged(), which swaps the editor when the id differs; history changes enter
 * through historyChanged(). Both end in refresh(), which works out from the model what is visible.
 * Back, target and Restore in the comparison act on the model instead of the views. m_shownID and
 * m_comparedNumber record what the present views were built for, so they must change together with
 * those views.
 */
#include "snippets_window/SnippetHistoryArea.h"

#include "library/SnippetStore.h"
#include "platform/Scheduler.h"
#include "platform/UndoManager.h"
#include "platform/ui/SystemColorBinding.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/EditorBinding.h"
#include "snippets_window/SaveVersionButton.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetHistoryInspector.h"
#include "snippets_window/VersionCompareView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Views can go while one of their own signals runs (Back, Restore), so they leave on the next turn; they stay
// children of the area meanwhile, so they never outlive the model they show.
template <typename View> void discard(QPointer<View>& view) {
    if (view) {
        view->hide();
        // The widget lives on until the event loop deletes it, so its layout item is removed by
        // hand before a replacement goes in at index 0.
        if (QLayout* layout = view->parentWidget() ? view->parentWidget()->layout() : nullptr)
            layout->removeWidget(view);
        view->deleteLater();
    }
    // deleteLater() leaves the pointer set until the object dies. Clearing it now lets the
    // callers' null checks see at once that the view is gone.
    view = nullptr;
}

} // namespace

SnippetHistoryArea::SnippetHistoryArea(SnippetsWindowModel& model, UndoManager& undoManager,
                                       SnippetDetailServices& services, QWidget* parent)
    : QWidget(parent), m_model(model), m_undoManager(undoManager), m_services(services) {
    setObjectName(QStringLiteral("snippets.detail.area"));
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_placeholder = new QWidget(this);
    // The editor and the comparison are inserted with the same stretch of 1. Hidden widgets take
    // no room, so whichever of the three is visible fills what the divider and inspector leave.
    m_layout->addWidget(m_placeholder, 1);
    m_divider = new QFrame(this);
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    SystemColorBinding::bind(*m_divider, {QPalette::Window}, SystemColors::separator);
    m_layout->addWidget(m_divider);
    m_inspector = new SnippetHistoryInspector(m_model, m_undoManager, m_services.scheduler,
                                              m_services.animationsEnabled, this);
    m_layout->addWidget(m_inspector);

    m_saveShortcut = new QShortcut(SaveVersionButton::keySequence(), this);
    // The key works only while the focus is in this area or one of its children.
    m_saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_saveShortcut, &QShortcut::activated, this, &SnippetHistoryArea::saveVersion);

    SnippetStore& store = m_model.store();
    connect(&m_model.list(), &SnippetListState::selectedIDChanged, this,
            &SnippetHistoryArea::selectionChanged);
    for (auto signal : {&VersionActions::selectedVersionNumberChanged, &VersionActions::compareTargetChanged,
                        &VersionActions::historyShownChanged})
        connect(&m_model.versionActions(), signal, this, &SnippetHistoryArea::refresh);
    connect(&m_model, &SnippetsWindowModel::changed, this, &SnippetHistoryArea::refresh);
    // This goes to selectionChanged() because the snippet on show may itself have changed or gone.
    // While its id stays the same the editor is kept and only refreshed.
    connect(&store, &SnippetStore::snippetsChanged, this, &SnippetHistoryArea::selectionChanged);
    connect(&store, &SnippetStore::draftRevisionChanged, this, &SnippetHistoryArea::refresh);
    connect(&store.versions(), &VersionStore::dataChanged, this, &SnippetHistoryArea::historyChanged);
    connect(&store.versions(), &VersionStore::saveErrorChanged, this, &SnippetHistoryArea::refresh);
    // No signal announces a selection made before this area existed, so it is picked up here.
    selectionChanged();
}

SnippetHistoryArea::~SnippetHistoryArea() = default;

std::optional<Snippet> SnippetHistoryArea::snippet() const {
    if (!m_model.list().selectedID())
        return std::nullopt;
    // Asked for again on each call; between events the area keeps only the id, not a copy of the
    // snippet.
    return EditorBinding::current(m_model.store(), *m_model.list().selectedID());
}

void SnippetHistoryArea::setEditingDisabled(bool disabled) {
    // The root view passes it again on every draft change; only a real change redraws.
    if (disabled == m_editingDisabled)
        return;
    m_editingDisabled = disabled;
    if (m_detail)
        m_detail->setEditingDisabled(disabled);
    // An open comparison gets the new value through the inputs that refresh() has rebuilt.
    refresh();
}

void SnippetHistoryArea::setSaveState(const SnippetsWindowModel::SaveState& state) {
    // Kept as well as passed on, so that an editor created later can start with it.
    m_saveState = state;
    if (m_detail)
        m_detail->setSaveState(state);
}

void SnippetHistoryArea::selectionChanged() {
    const std::optional<Snippet> shown = snippet();
    const std::optional<QUuid> id = shown ? std::optional<QUuid>(shown->id) : std::nullopt;
    // Two empty optionals are equal, so going from no snippet to no snippet does nothing. Going
    // from a snippet to none discards the views and builds no editor.
    if (id != m_shownID) {
        // Another snippet gets a fresh editor and comparison.
        discard(m_detail);
        discard(m_compare);
        // Version numbers can repeat between snippets. If 3 stayed here and version 3 of the next
        // snippet were selected, showComparison() would skip building a view and then use the null
        // m_compare.
        m_comparedNumber.reset();
        m_shownID = id;
        if (shown) {
            m_detail = new SnippetDetail(m_model, m_undoManager, EditorBinding::make(m_model, shown->id),
                                         m_services, this);
            m_detail->setEditingDisabled(m_editingDisabled);
            m_detail->setSaveState(m_saveState);
            m_layout->insertWidget(0, m_detail, 1);
        }
    }
    refresh();
}

void SnippetHistoryArea::historyChanged() {
    // A version under comparison that left the history (an undo of its save, Clear All History) ends the
    // comparison.
    if (const std::optional<qint64> selected = m_model.versionActions().selectedVersionNumber();
        selected && m_shownID) {
        bool present = false;
        for (const VersionStore::Version& version : m_model.store().versions().versions(*m_shownID))
            present = present || version.number == *selected;
        // refresh() would close the comparison anyway, as no version matches. Clearing the number
        // also stops it from reopening by itself if a version with that number returns.
        if (!present)
            m_model.versionActions().setSelectedVersionNumber(std::nullopt);
    }
    refresh();
}

void SnippetHistoryArea::refresh() {
    // A signal raised by the work below may lead back here. The nested call returns at once and
    // the outer run finishes the update.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const std::optional<Snippet> shown = snippet();
    m_placeholder->setVisible(!shown);
    const bool historyShown = m_model.versionActions().historyShown() && shown;
    m_divider->setVisible(historyShown);
    m_inspector->setVisible(historyShown);
    std::optional<VersionStore::Version> selectedVersion;
    QList<VersionStore::Version> history;
    if (shown) {
        history = m_model.store().versions().versions(shown->id);
        for (const VersionStore::Version& version : history) {
            // An empty optional equals no number, so with nothing selected no version matches.
            if (version.number == m_model.versionActions().selectedVersionNumber())
                selectedVersion = version;
        }
        // A hidden inspector is not kept up to date. Showing the history also runs refresh(),
        // which gives it the current snippet then.
        if (historyShown)
            m_inspector->setSnippet(*shown);
    }
    if (shown && selectedVersion) {
        showComparison(*shown, *selectedVersion, history);
    } else if (m_compare) {
        discard(m_compare);
        m_comparedNumber.reset();
    }
    // The editor is hidden, not discarded, during a comparison, so the same widget comes back
    // afterwards.
    if (m_detail)
        m_detail->setVisible(!m_compare);
    m_refreshing = false;
}

void SnippetHistoryArea::showComparison(const Snippet& snippet, const VersionStore::Version& version,
                                        const QList<VersionStore::Version>& history) {
    // Empty before the first comparison, which therefore always builds a view. Moving from version
    // 4 to 5 builds another, while a refresh with 5 still selected only passes new inputs below.
    if (m_comparedNumber != version.number) {
        // Each selected version gets a comparison of its own.
        discard(m_compare);
        m_compare = new VersionCompareView(this);
        m_comparedNumber = version.number;
        connect(m_compare, &VersionCompareView::backRequested, this,
                [this] { m_model.versionActions().setSelectedVersionNumber(std::nullopt); });
        connect(m_compare, &VersionCompareView::restoreRequested, this,
                &SnippetHistoryArea::restoreSelectedVersion);
        connect(m_compare, &VersionCompareView::targetRequested, this,
                [this](VersionCompareTarget target) { m_model.versionActions().setCompareTarget(target); });
        m_layout->insertWidget(0, m_compare, 1);
        // Done only for a new view, so later refreshes leave the focus where the user has put it.
        m_compare->setFocus();
    }
    const SnippetStore& store = m_model.store();
    VersionCompareView::Inputs inputs;
    inputs.version = version;
    inputs.history = history;
    inputs.current = snippet.text;
    inputs.target = m_model.versionActions().compareTarget();
    // Any one of the three is enough: editing disabled from outside, a read-only snippet store, or
    // a version store that cannot be written.
    inputs.editingDisabled =
        m_editingDisabled || store.isReadOnly() || !m_model.store().versions().writable();
    inputs.savedText = m_model.versionActions().savedText(snippet.id);
    inputs.now = m_services.scheduler.now();
    m_compare->setInputs(inputs);
}

// Decided on showing and not in the constructor, since window() gives the real top-level window
// only once the area has been placed in it.
void SnippetHistoryArea::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // In a window with a menu bar, its Save Version owns Ctrl+S; two owners would leave the key ambiguous.
    m_saveShortcut->setEnabled(window()->findChild<QMenuBar*>() == nullptr);
}

void SnippetHistoryArea::saveVersion() {
    const std::optional<Snippet> shown = snippet();
    // The shortcut stays enabled when there is nothing to save, so this is checked at the moment
    // of the key press.
    if (shown && m_model.versionActions().versionFooter(*shown).canSave)
        m_model.versionActions().saveVersion();
}

void SnippetHistoryArea::restoreSelectedVersion() {
    if (!m_compare)
        return;
    // Takes the version from the comparison's own inputs, so what is restored is the version on
    // display.
    m_model.versionActions().restoreVersion(m_compare->inputs().version);
}
