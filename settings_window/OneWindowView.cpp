/*
 * Builds the frame of the settings window once and replaces only the pane below the title. The
 * shared model drives it: a new pane set there, by the sidebar or from elsewhere, raises the
 * model's signal, which runs showPane, and that has makeContent build a new widget. A pane is
 * deleted when another is chosen, so whatever lives only in its controls is lost with it. The
 * services are mostly references, so the objects behind them must outlive this view.
 */
#include "settings_window/OneWindowView.h"

#include "platform/UndoManager.h"
#include "settings_window/AboutPane.h"
#include "settings_window/HistorySettingsSection.h"
#include "settings_window/OneWindowModel.h"
#include "settings_window/PreferencesView.h"
#include "settings_window/SettingsSidebar.h"
#include "settings_window/UpdatesView.h"
#include "window_requests/WindowMarker.h"
#include "window_requests/WindowRequests.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

OneWindowView::OneWindowView(Services services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_undoManager(new UndoManager(this)) {
    setMinimumSize(minimumFrame);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sidebar = new SettingsSidebar(
        m_services.model, [this] { openSnippets(); }, this);
    layout->addWidget(m_sidebar);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    auto* detail = new QWidget(this);
    m_detail = new QVBoxLayout(detail);
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_detail->setSpacing(0);
    m_title = new QLabel(detail);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(17);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAccessibleDescription(QStringLiteral("Heading"));
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(22, 22, 22, 22);
    titleRow->addWidget(m_title);
    m_detail->addLayout(titleRow);
    layout->addWidget(detail, 1);

    // Escape closes the window, as it closes Welcome and What's New; a recording takes its Escape first.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // window() is the top-level widget, so this closes the whole window even when the view sits
    // inside another widget.
    connect(close, &QShortcut::activated, this, [this] { window()->close(); });
    new WindowMarker(this, m_services.windows, AppWindow::preferences);
    connect(&m_services.model, &OneWindowModel::selectedPaneChanged, this, &OneWindowView::showPane);
    // The model signals only changes, so the pane already chosen before this view existed has to
    // be built by hand here.
    showPane();
}

void OneWindowView::openSnippets() {
    m_services.requests.post(AppWindow(AppWindow::snippets));
}

void OneWindowView::showPane() {
    m_title->setText(m_services.model.selectedPane().rawValue());
    // Deleting the old pane also takes it out of the layout, so the next addWidget leaves a single
    // pane under the title. On the first call m_content is null and the delete does nothing.
    delete m_content;
    m_content = makeContent();
    m_detail->addWidget(m_content, 1);
}

QWidget* OneWindowView::makeContent() {
    // The title's parent is the detail column, which makes each new pane a sibling of the title
    // and a child of the widget that m_detail lays out.
    QWidget* detail = m_title->parentWidget();
    const SettingsPane pane = m_services.model.selectedPane();
    switch (pane) {
    case SettingsPane::general:
    case SettingsPane::pasting:
    case SettingsPane::shortcuts: {
        // Stays null for Pasting and Shortcuts; PreferencesView takes null to mean that there is
        // no history section to add.
        HistorySettingsSection* history = nullptr;
        if (pane == SettingsPane::general)
            history = new HistorySettingsSection(m_services.store, m_services.snippetsWindowUndoManager,
                                                 m_undoManager, m_services.alerts);
        return new PreferencesView(pane, m_services.preferences, m_services.updater, m_services.hotKeys,
                                   m_services.alerts, m_services.announcer, history, detail);
    }
    case SettingsPane::updates:
        return new UpdatesView(m_services.updater, detail);
    case SettingsPane::statistics:
        if (m_services.makeStatistics)
            return m_services.makeStatistics(detail);
        break;
    case SettingsPane::help:
        if (m_services.makeHelp)
            return m_services.makeHelp(detail);
        break;
    case SettingsPane::about:
        return new AboutPane(m_services.updater, m_services.requests, detail);
    }
    // Without a maker, the pane shows its title over an empty area.
    return new QWidget(detail);
}
