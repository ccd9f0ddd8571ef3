/*
 * Lays out the window's controls from left to right and ties them to the model. Clicks go to the
 * model, to the shared actions or to the callbacks in Commands. The way back is update(), which
 * reads the view mode and the history state from the model and sets the picker, the table item and
 * the History button to match; both the model's change signals and the end of the constructor lead
 * to it.
 */
#include "snippets_window/SnippetsToolbar.h"

#include "platform/ui/SystemColorBinding.h"
#include "snippets_window/SegmentedPicker.h"
#include "snippets_window/SnippetSearchField.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "snippets_window/SnippetsWindowSymbols.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

SnippetsToolbar::SnippetsToolbar(SnippetsWindowModel& model, const Commands& commands, QWidget* parent)
    : QToolBar(parent), m_model(model) {
    setObjectName(QStringLiteral("snippets.toolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(SnippetsWindowSymbols::side, SnippetsWindowSymbols::side));

    m_viewMode = new SegmentedPicker(QStringLiteral("View mode"),
                                     {{QStringLiteral("List"), QStringLiteral("sidebar.left")},
                                      {QStringLiteral("Table"), QStringLiteral("tablecells")}},
                                     true, this);
    m_viewMode->setObjectName(QStringLiteral("snippets.viewMode"));
    // The option number is the position in the list above, 0 for List and 1 for Table; update()
    // uses the same numbers, so a new order has to change in both places.
    connect(m_viewMode, &SegmentedPicker::chosen, this, [this](int option) {
        m_model.list().setViewMode(option == 1 ? SnippetListState::ViewMode::table
                                               : SnippetListState::ViewMode::list);
    });
    addWidget(m_viewMode);

    // The expanding spacer takes the free width and so pushes everything added after it to the
    // right edge.
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);

    m_tableItem = new QWidget(this);
    auto* tableLayout = new QHBoxLayout(m_tableItem);
    tableLayout->setContentsMargins(0, 0, 8, 0);
    // Table mode has no sidebar: its search field sits here, before Find by Shortcut.
    auto* search = new SnippetSearchField(model, m_tableItem);
    search->setFixedWidth(searchFieldWidth);
    tableLayout->addWidget(search);
    // QToolBar shows and hides an added widget through the action that addWidget() returns, not
    // through the widget itself, so update() needs this action.
    m_tableItemAction = addWidget(m_tableItem);

    m_importExport = addIconButton(QStringLiteral("Import & Export"), QStringLiteral("arrow.up.arrow.down"),
                                   QStringLiteral("Import & Export"));
    auto* menu = new QMenu(m_importExport);
    menu->addAction(commands.importSnippets);
    menu->addAction(commands.exportSnippets);
    m_importExport->setMenu(menu);
    // With InstantPopup a press opens the menu at once, so the button needs no clicked handler of
    // its own.
    m_importExport->setPopupMode(QToolButton::InstantPopup);
    // The menu's arrow stays hidden, as on the other icon buttons.
    m_importExport->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));

    QToolButton* statistics = addIconButton(QStringLiteral("Statistics"), QStringLiteral("chart.bar"),
                                            QStringLiteral("Statistics"));
    // The callback is captured as a copy, because `commands` is a reference that need not outlive
    // the constructor.
    connect(statistics, &QToolButton::clicked, this,
            [post = commands.postWindowRequest] { post(AppWindow(AppWindow::statistics)); });
    QToolButton* help = addIconButton(QStringLiteral("Help"), QStringLiteral("questionmark.circle"),
                                      QStringLiteral("Keyquill Help"));
    connect(help, &QToolButton::clicked, this,
            [post = commands.postWindowRequest] { post(AppWindow(AppWindow::help)); });

    m_history = addIconButton(QStringLiteral("History"), QStringLiteral("clock.arrow.circlepath"),
                              QStringLiteral("History"));
    m_history->setObjectName(QStringLiteral("snippets.history"));
    m_history->setCheckable(true);
    // The button proposes the inverse of what it shows; the model's toggle does exactly that.
    connect(m_history, &QToolButton::clicked, this, [this] {
        // A checkable button has already flipped its own check mark when clicked arrives. The
        // update() after the toggle sets it from the model, even if the toggle changed nothing and
        // no signal came.
        m_model.versionActions().toggleHistory();
        update();
    });
    connect(&model.versionActions(), &VersionActions::historyShownChanged, this, &SnippetsToolbar::update);

    // NativeText writes the keys in the platform's style, so macOS shows the Command sign instead
    // of "Ctrl". This only fills the tooltip and registers no shortcut.
    const QString settingsShortcut =
        QKeySequence(QStringLiteral("Ctrl+,")).toString(QKeySequence::NativeText);
    QToolButton* settings = addIconButton(QStringLiteral("Settings…"), QStringLiteral("gearshape"),
                                          QStringLiteral("Settings (%1)").arg(settingsShortcut));
    connect(settings, &QToolButton::clicked, this, [open = commands.openSettings] { open(); });

    m_newSnippet = new QToolButton(this);
    // The button takes its text, icon and enabled state from the action and triggers it on a
    // click, so disabling the action also brings up the disabled style below.
    m_newSnippet->setDefaultAction(commands.newSnippet);
    m_newSnippet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newSnippet->setObjectName(QStringLiteral("snippets.newSnippet"));
    // The window's main action stands out in the accent colour.
    SystemColorBinding::bindStyleSheet(*m_newSnippet, [] {
        return QStringLiteral("QToolButton { background: palette(highlight); color: "
                              "palette(highlighted-text); border-radius: 5px;"
                              " padding: 3px 8px; }"
                              "QToolButton:disabled { background: palette(midlight); color: palette(mid); }");
    });
    addWidget(m_newSnippet);

    connect(&model.list(), &SnippetListState::viewModeChanged, this, &SnippetsToolbar::update);
    // The signals only report later changes, so the starting state is set here. It has to come
    // last, since update() uses the picker, the table action and the History button.
    update();
}

// Appends the button at the toolbar's current end, so the order of calls is the order on screen.
// The title is not visible in the icon-only style, but it names the button for assistive
// technology.
QToolButton* SnippetsToolbar::addIconButton(const QString& title, const QString& symbol,
                                            const QString& tooltip) {
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setAccessibleName(title);
    button->setToolTip(tooltip);
    button->setIcon(SnippetsWindowSymbols::icon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

// This name hides QWidget::update(), so a call inside this class syncs the controls and does not
// ask for a repaint.
void SnippetsToolbar::update() {
    const bool table = m_model.list().viewMode() == SnippetListState::ViewMode::table;
    m_viewMode->setCurrent(table ? 1 : 0);
    m_tableItemAction->setVisible(table);
    m_history->setChecked(m_model.versionActions().historyShown());
}
