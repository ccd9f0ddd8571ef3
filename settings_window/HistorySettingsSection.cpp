/*
 * Shows the state of the saved versions and runs their clearing. Store signals lead to `refresh`,
 * which rereads the statistics, the save error and the permission to clear. The button leads to
 * `confirmClear`, whose answer leads to `clearAllHistory`; that method can also be called directly
 * and then asks nothing.
 */
#include "settings_window/HistorySettingsSection.h"

#include "controls/CaptionLabel.h"
#include "library/SnippetStore.h"
#include "platform/UndoManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

HistorySettingsSection::HistorySettingsSection(SnippetStore& store,
                                               std::function<UndoManager*()> snippetsWindowUndoManager,
                                               UndoManager* undoManager, AlertPresenter& alerts,
                                               QWidget* parent)
    : QWidget(parent), m_store(store), m_snippetsWindowUndoManager(std::move(snippetsWindowUndoManager)),
      m_undoManager(undoManager), m_alerts(alerts) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto* title = new QLabel(QStringLiteral("Saved versions"), this);
    texts->addWidget(title);
    m_statistics = captionLabel(QString(), this);
    texts->addWidget(m_statistics);
    // The stretch factor gives the texts all the spare width and keeps the button at the right
    // edge.
    row->addLayout(texts, 1);
    m_clearButton = new QPushButton(QStringLiteral("Clear All History…"), this);
    connect(m_clearButton, &QPushButton::clicked, this, &HistorySettingsSection::confirmClear);
    row->addWidget(m_clearButton);
    layout->addLayout(row);

    layout->addWidget(captionLabel(explanation, this));
    m_saveError = captionLabel(QString(), this);
    layout->addWidget(m_saveError);

    VersionStore& versions = m_store.versions();
    // All three signals end in the same full reread, so it does not matter which comes first or
    // whether several come for one change.
    connect(&versions, &VersionStore::dataChanged, this, &HistorySettingsSection::refresh);
    connect(&versions, &VersionStore::saveErrorChanged, this, &HistorySettingsSection::refresh);
    connect(&m_store, &SnippetStore::snippetsChanged, this, &HistorySettingsSection::refresh);
    refresh();
}

// Decides both whether the button is enabled and whether `clearAllHistory` acts, so the two cannot
// follow different rules.
bool HistorySettingsSection::canClear() const {
    return !m_store.isReadOnly() && m_store.versions().writable();
}

void HistorySettingsSection::refresh() {
    VersionStore& versions = m_store.versions();
    m_statistics->setText(versions.statisticsText());
    m_clearButton->setEnabled(canClear());
    // Without an error the label is emptied and hidden, so it takes no room in the layout.
    m_saveError->setText(versions.saveError().value_or(QString()));
    m_saveError->setVisible(versions.saveError().has_value());
}

void HistorySettingsSection::confirmClear() {
    const AlertRequest alert{confirmationTitle,
                             explanation,
                             {QStringLiteral("Cancel"), QStringLiteral("Clear All History")},
                             0,
                             0};
    // Buttons count from 0 in the order listed, so 1 is Clear All History and any other answer
    // changes nothing. The QPointer becomes null if the section is destroyed before the answer
    // comes, which keeps the callback from using a deleted object.
    m_alerts.present(this, alert, [guarded = QPointer(this)](int button) {
        if (guarded && button == 1)
            guarded->clearAllHistory();
    });
}

void HistorySettingsSection::clearAllHistory() {
    // The Snippets window's manager is asked for now, not stored, because that window may have
    // come or gone since the section was made. The list can hold null when there is none.
    const QList<UndoManager*> undoManagers{
        m_snippetsWindowUndoManager ? m_snippetsWindowUndoManager() : nullptr, m_undoManager};
    // Checked again although the button is disabled in this state: the library may have become
    // read-only while the confirmation was open.
    if (!canClear())
        return;
    // Clearing comes before the flush, so that what is written is the emptied history.
    m_store.versions().clearAll(undoManagers);
    m_store.flushPendingSave();
    refresh();
}
