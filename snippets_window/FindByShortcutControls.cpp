/*
 * Builds the find button and the filter chip once, then keeps both in step with the list state of
 * the model. Clicks and the recorder's callbacks write to that state, and its two change signals
 * lead back to refresh(), which creates or drops the recorder and decides what the chip shows. The
 * end of a search also queues a focus move, so that it runs after the widgets have changed places.
 * The button and the chip start without a parent and wait for a layout to adopt them.
 */
#include "snippets_window/FindByShortcutControls.h"

#include "library/Snippet.h"
#include "platform/ui/AccessibleContainer.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

FindByShortcutControls::FindByShortcutControls(SnippetsWindowModel& model, RecorderFactory makeRecorder,
                                               QObject* parent)
    : QObject(parent), m_model(model), m_makeRecorder(std::move(makeRecorder)) {
    m_findButton = new QToolButton;
    m_findButton->setObjectName(QStringLiteral("snippets.findByShortcut"));
    m_findButton->setIcon(SnippetsWindowSymbols::icon(QStringLiteral("command")));
    m_findButton->setText(QStringLiteral("Find by Shortcut"));
    m_findButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_findButton->setToolTip(QStringLiteral("Find by Shortcut"));
    m_findButton->setAccessibleName(QStringLiteral("Find by Shortcut"));
    m_findButton->setFocusPolicy(Qt::StrongFocus);
    m_findButton->setAutoRaise(true);
    connect(m_findButton, &QToolButton::clicked, this, [this] { m_model.list().setFindingShortcut(true); });

    m_chip = new QWidget;
    m_chipLayout = new QHBoxLayout(m_chip);
    m_chipLayout->setContentsMargins(0, 0, 0, 0);
    m_chipLayout->setSpacing(4);
    m_filterButton = new QPushButton(m_chip);
    m_filterButton->setObjectName(QStringLiteral("snippets.shortcutChip"));
    m_filterButton->setToolTip(QStringLiteral("Clear shortcut filter"));
    m_filterButton->setIcon(SnippetsWindowSymbols::icon(QStringLiteral("xmark")));
    // Mirroring the button puts the icon after the text, so the cross stands at the trailing end
    // of the shortcut.
    m_filterButton->setLayoutDirection(Qt::RightToLeft);
    m_filterButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_filterButton, &QPushButton::clicked, this, &FindByShortcutControls::clearShortcutFilter);
    m_escapeHint = new QLabel(QStringLiteral("Esc"), m_chip);
    m_escapeHint->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = m_escapeHint->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_escapeHint->setFont(caption);
    // Only a hint for the eye; the recorder itself tells screen readers what to do.
    AccessibleContainer::hide(m_escapeHint);
    m_chipLayout->addWidget(m_filterButton);
    m_chipLayout->addWidget(m_escapeHint);
    m_chipLayout->addStretch(1);

    connect(&model.list(), &SnippetListState::findingShortcutChanged, this, &FindByShortcutControls::refresh);
    connect(&model.list(), &SnippetListState::shortcutFilterChanged, this, &FindByShortcutControls::refresh);
    // The state may already hold a search or a filter, and no signal would announce that.
    refresh();
}

// Deleting the chip also deletes its children: the filter button, the hint and a recorder still in
// it.
FindByShortcutControls::~FindByShortcutControls() {
    // The widgets belong to whichever layout holds them; one that nobody took goes with the controls.
    if (!m_findButton->parent())
        delete m_findButton;
    if (!m_chip->parent())
        delete m_chip;
}

// Can be called at any time and repeatedly: a recorder is made only when a search runs without one
// and dropped only when one is left over.
void FindByShortcutControls::refresh() {
    const bool finding = m_model.list().findingShortcut();
    const std::optional<SnippetListState::ShortcutFilter>& filter = m_model.list().shortcutFilter();
    if (finding && !m_recorder) {
        m_recorder = m_makeRecorder(
            m_chip,
            [this](int keyCode, int modifiers) {
                // The search is still on at this point, so a refresh caused by this keeps showing
                // the recorder; finishShortcutSearch() is what swaps it for the filter button.
                m_model.list().setShortcutFilter(SnippetListState::ShortcutFilter{keyCode, modifiers});
            },
            [this](RecordingEndReason reason) { finishShortcutSearch(reason); });
        m_recorder->setFixedSize(recorderSize);
        m_chipLayout->insertWidget(0, m_recorder);
    } else if (!finding && m_recorder) {
        // The recorder may be ending inside its own callback: it goes once that has returned.
        m_recorder->hide();
        m_recorder->deleteLater();
        // Cleared by hand because the QPointer would turn null only at the deferred deletion. A
        // search started before then would find the old, hidden recorder and make no new one.
        m_recorder = nullptr;
    }
    m_escapeHint->setVisible(finding);
    // During a search the recorder takes the filter button's place, even when an earlier filter is
    // still set.
    m_filterButton->setVisible(!finding && filter.has_value());
    if (filter) {
        const QString display = Snippet::shortcutDisplayString(filter->keyCode, filter->modifiers);
        m_filterButton->setText(display);
        m_filterButton->setAccessibleName(QStringLiteral("Clear shortcut filter ") + display);
    }
    m_chip->setVisible(finding || filter.has_value());
    if (m_recorder) {
        // A widget added to a shown layout appears only later; the recorder listens from the start.
        m_recorder->show();
        m_recorder->setFocus(Qt::OtherFocusReason);
    }
}

// Ending the search in the model comes first, as that is what makes refresh() remove the recorder.
// On a focus transfer the user has already chosen another widget, so nothing is queued to pull the
// focus back.
void FindByShortcutControls::finishShortcutSearch(RecordingEndReason reason) {
    m_model.list().setFindingShortcut(false);
    if (reason == RecordingEndReason::focusTransfer)
        return;
    // After the recorder has left and the chip or the button has taken its place.
    QTimer::singleShot(0, this, &FindByShortcutControls::refocusAfterShortcutSearch);
}

// Reads the filter when it runs, not when it was queued: with a filter set the visible target is
// the filter button, without one that button is hidden and the find button takes the focus.
void FindByShortcutControls::refocusAfterShortcutSearch() {
    if (m_model.list().shortcutFilter())
        m_filterButton->setFocus(Qt::OtherFocusReason);
    else
        m_findButton->setFocus(Qt::OtherFocusReason);
}

// Clearing the filter hides the very button that was clicked, so the focus is handed to the find
// button instead of being left to Qt.
void FindByShortcutControls::clearShortcutFilter() {
    m_model.list().setShortcutFilter(std::nullopt);
    m_findButton->setFocus(Qt::OtherFocusReason);
}
