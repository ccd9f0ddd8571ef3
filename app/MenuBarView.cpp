#include "app/MenuBarView.h"

#include "app/AppUpdateMenuItem.h"
#include "app/MenuBarStatusLabel.h"
#include "app/MenuItemText.h"
#include "app/ScrollingMenuStyle.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "platform/ui/ReadableColour.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/SystemSymbols.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <malloc.h>

namespace {

constexpr int iconSide = 16;
// Making the rows of a large library anew takes a moment, so a menu opened again soon finds them still there.
constexpr int rowKeepingMilliseconds = 60000;
// The caption size against the menu's body text.
constexpr qreal captionScale = 10.0 / 13.0;

} // namespace

MenuBarView::MenuBarView(SnippetStore& store, StatusCenter& status, SnippetsWindowModel& model,
                         AppUpdater& updater, WindowRequests& requests, QObject* parent)
    : QObject(parent), orderOutQuickPicker([] {}), quickPickerIsKeyWindow([] { return false; }),
      paste([](const QUuid&, SnippetStore&) {}),
      openAccessibilitySettings([] { QDesktopServices::openUrl(StatusCenter::accessibilitySettingsURL()); }),
      terminate([] { QCoreApplication::quit(); }), afterMenuCloses([this](std::function<void()> release) {
          QTimer::singleShot(rowKeepingMilliseconds, this, std::move(release));
      }),
      m_store(store), m_status(status), m_model(model), m_updater(updater), m_requests(requests),
      m_menuStyle(std::make_unique<ScrollingMenuStyle>()), m_menu(std::make_unique<QMenu>()) {
    // Thousands of snippets scroll, so the commands after them stay on the screen.
    m_menu->setStyle(m_menuStyle.get());
    for (void (SnippetStore::*change)() :
         {&SnippetStore::snippetsChanged, &SnippetStore::draftRevisionChanged})
        connect(&m_store, change, this, &MenuBarView::requestRebuild);
    for (void (StatusCenter::*change)() :
         {&StatusCenter::accessibilityGrantedChanged, &StatusCenter::conflictedSnippetIDsChanged,
          &StatusCenter::duplicateShortcutIDsChanged, &StatusCenter::invalidShortcutIDsChanged,
          &StatusCenter::registrationErrorCodeChanged, &StatusCenter::lastErrorChanged,
          &StatusCenter::pasteErrorChanged, &StatusCenter::copyOnlyMessageChanged})
        connect(&m_status, change, this, &MenuBarView::requestRebuild);
    for (void (SnippetListState::*change)() :
         {&SnippetListState::selectedIDChanged, &SnippetListState::searchTextChanged,
          &SnippetListState::shortcutFilterChanged})
        connect(&m_model.list(), change, this, &MenuBarView::requestRebuild);
    connect(&m_updater, &AppUpdater::changed, this, &MenuBarView::requestRebuild);
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] {
        keepNotesReadable();
        ++m_openings;
        keepRows();
        rebuildIfPending();
    });
    connect(m_menu.get(), &QMenu::aboutToHide, this, &MenuBarView::menuClosed);
    requestRebuild();
}

MenuBarView::~MenuBarView() = default;

QMenu& MenuBarView::content() {
    keepRows();
    rebuildIfPending();
    return *m_menu;
}

void MenuBarView::keepRows() {
    if (m_rowsKept)
        return;
    m_rowsKept = true;
    m_rebuildPending = true;
}

void MenuBarView::menuClosed() {
    // A choice is made after the menu closes: its row goes later, never now.
    afterMenuCloses([this, opening = m_openings] {
        if (opening == m_openings && !m_menu->isVisible())
            releaseRows();
    });
}

void MenuBarView::releaseRows() {
    if (!m_rowsKept)
        return;
    m_rowsKept = false;
    // No row's action is running here, so they go at once, and the memory they held goes back to the system
    // rather than staying with the allocator.
    for (const RowItem& row : m_rows)
        delete row.action;
    m_rows.clear();
    rebuild();
    malloc_trim(0);
}

const std::vector<MenuBarView::Entry>& MenuBarView::entries() {
    rebuildIfPending();
    return m_entries;
}

QString MenuBarView::draftsNote(qsizetype count) {
    if (count < 1)
        return {};
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" snippet has") : QStringLiteral(" snippets have")) +
           QStringLiteral(" unsaved changes. Their shortcuts paste the saved text.");
}

void MenuBarView::requestRebuild() {
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &MenuBarView::rebuildIfPending, Qt::QueuedConnection);
}

void MenuBarView::rebuildIfPending() {
    // The tray may have taken the menu for export since its texts were made.
    if (!m_rebuildPending && textForm() == m_textForm)
        return;
    m_rebuildPending = false;
    rebuild();
}

MenuItemText::Form MenuBarView::textForm() const {
    return m_menu->platformMenu() != nullptr ? MenuItemText::Form::exportedToTray
                                             : MenuItemText::Form::drawnByQt;
}

QString MenuBarView::itemText(const QString& title) const {
    return MenuItemText::of(title, m_textForm);
}

void MenuBarView::setItem(QAction* action, const QString& title, const QKeySequence& keys,
                          const QString& keysText) const {
    if (m_textForm == MenuItemText::Form::exportedToTray) {
        action->setText(itemText(title));
        action->setShortcutVisibleInContextMenu(true);
        action->setShortcut(keys);
        return;
    }
    action->setText(itemText(keysText.isEmpty() ? title : title + QLatin1Char('\t') + keysText));
    action->setShortcut(QKeySequence());
}

void MenuBarView::rebuild() {
    m_textForm = textForm();
    // Making thousands of items anew on every change would be a noticeable pause, so the snippet rows are
    // kept and updated in place; only the few items around them are made anew. An item may be removed while
    // its own action runs: the old ones go once control is back.
    for (QAction* action : m_menu->actions()) {
        // Only the snippet rows carry data: their snippet's id.
        if (action->data().isValid())
            continue;
        m_menu->removeAction(action);
        if (QMenu* submenu = action->menu())
            submenu->deleteLater();
        else
            action->deleteLater();
    }
    m_entries.clear();
    updateSnippetRows();

    m_insertionPoint = m_rows.empty() ? nullptr : m_rows.front().action;
    addMessage(m_status.pasteError());
    addMessage(m_status.copyOnlyMessage());
    addStatus();
    addSeparator();
    const bool emptyLibrary = m_store.snippets().isEmpty();
    if (emptyLibrary)
        addItem(emptyLibraryTitle)->setEnabled(false);

    m_insertionPoint = nullptr;
    if (emptyLibrary)
        addSeparator();
    else
        addSeparatorAfterRows();
    addDraftsNote();
    QAction* newSnippetItem = addItem(newSnippetTitle, newSnippetKeys);
    newSnippetItem->setEnabled(!m_store.isReadOnly());
    connect(newSnippetItem, &QAction::triggered, this, &MenuBarView::newSnippet);
    connect(addItem(snippetsTitle), &QAction::triggered, this, &MenuBarView::openSnippets);
    connect(addItem(statisticsTitle), &QAction::triggered, this, &MenuBarView::openStatistics);
    addImportExportItems();
    QAction* settingsItem = addItem(settingsTitle, settingsKeys);
    settingsItem->setIcon(SystemSymbols::icon(settingsSymbol, QPalette::WindowText));
    connect(settingsItem, &QAction::triggered, this, &MenuBarView::openSettings);
    addSeparator();
    connect(addItem(helpTitle), &QAction::triggered, this, &MenuBarView::openHelp);
    connect(addItem(aboutTitle), &QAction::triggered, this,
            [this] { m_requests.post(AppWindow(AppWindow::about)); });
    if (m_updater.isInstalled()) {
        auto* updateItem = new AppUpdateMenuItem(itemText(checkForUpdatesTitle),
                                                 m_updater.canCheckForUpdates(), m_menu.get());
        connect(updateItem, &QAction::triggered, &m_updater, &AppUpdater::checkForUpdates);
        m_menu->insertAction(m_insertionPoint, updateItem);
        m_entries.push_back({Entry::Kind::item, updateItem, checkForUpdatesTitle, {}, {}});
    }
    connect(addItem(quitTitle, quitKeys), &QAction::triggered, this, &MenuBarView::quit);
    keepNotesReadable();
    emit rebuilt();
}

QAction* MenuBarView::addItem(const QString& title, const QKeySequence& keys) {
    auto* action = new QAction(m_menu.get());
    setItem(action, title, keys, keys.toString(QKeySequence::NativeText));
    m_menu->insertAction(m_insertionPoint, action);
    m_entries.push_back({Entry::Kind::item, action, title, keys, {}});
    return action;
}

void MenuBarView::addSeparator() {
    m_menu->insertSeparator(m_insertionPoint);
    m_entries.push_back({Entry::Kind::separator, nullptr, {}, {}, {}});
}

void MenuBarView::addSeparatorAfterRows() {
    m_entries.push_back({Entry::Kind::snippetRows, nullptr, {}, {}, {}});
    if (!m_rows.empty())
        m_menu->insertSeparator(m_insertionPoint);
    m_entries.push_back({Entry::Kind::separator, nullptr, {}, {}, {}});
}

void MenuBarView::addMessage(const std::optional<QString>& message) {
    if (!message)
        return;
    addItem(*message)->setEnabled(false);
    addSeparator();
}

QString MenuBarView::statusText() const {
    return m_status.accessibilityGranted() ? readyTitle : needsPermissionTitle;
}

void MenuBarView::addStatus() {
    const bool granted = m_status.accessibilityGranted();
    const MenuBarStatusLabel label(MenuBarModel::Status{statusText(), !granted});
    QAction* item = addItem(label.status.title);
    item->setIcon(label.icon());
    item->setEnabled(label.status.needsPermission);
    if (label.status.needsPermission)
        connect(item, &QAction::triggered, this, &MenuBarView::turnOnPastePermission);
}

void MenuBarView::updateSnippetRows() {
    const QList<Snippet>& snippets = m_store.snippets();
    const std::size_t wanted = m_rowsKept ? std::size_t(snippets.size()) : 0;
    while (m_rows.size() > wanted) {
        QAction* surplus = m_rows.back().action;
        m_rows.pop_back();
        m_menu->removeAction(surplus);
        surplus->deleteLater();
    }
    const DraftStore& drafts = m_store.drafts();
    for (std::size_t index = 0; index < wanted; ++index) {
        const Snippet& snippet = snippets.at(qsizetype(index));
        const MenuBarModel::Row row(snippet, m_status.conflictedSnippetIDs(),
                                    drafts.draft(snippet.id).has_value());
        const bool isNew = index == m_rows.size();
        if (isNew) {
            auto* made = new QAction(m_menu.get());
            connect(made, &QAction::triggered, this, [this, made] { pasteSnippet(made->data().toUuid()); });
            m_rows.push_back({made, {}});
        }
        RowItem& item = m_rows[index];
        // Setters that are given what the item already shows change nothing.
        if (row.shortcut)
            setItem(item.action, row.title,
                    QKeySequence(QKeyCombination(row.shortcut->modifiers, row.shortcut->key)),
                    Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers));
        else
            setItem(item.action, row.title, QKeySequence(), QString());
        item.action->setEnabled(row.isEnabled);
        item.action->setData(snippet.id);
        const QString marks =
            row.symbol.value_or(QString()) + (row.hasDraft ? QStringLiteral("+draft") : QString());
        if (marks != item.marks) {
            item.action->setIcon(rowIcon(row.symbol.has_value(), row.hasDraft));
            item.marks = marks;
        }
        // A new row goes after the last one, once it shows what it should: nothing else is in the menu yet,
        // and the menu hears of it once rather than of every setter.
        if (isNew)
            m_menu->addAction(item.action);
    }
}

QIcon MenuBarView::rowIcon(bool hasConflict, bool hasDraft) {
    // The warning before the title and the draft mark after it share the item's one icon place.
    QList<QPixmap> images;
    const QColor orange = SystemColors::orange();
    if (hasConflict)
        images.append(SystemSymbols::image(MenuBarModel::conflictSymbol, QSize(iconSide, iconSide), orange));
    if (hasDraft)
        images.append(SystemSymbols::image(draftSymbol, QSize(iconSide, iconSide), orange));
    images.removeIf([](const QPixmap& image) { return image.isNull(); });
    if (images.isEmpty())
        return {};
    QPixmap combined(iconSide * int(images.size()), iconSide);
    combined.fill(Qt::transparent);
    QPainter painter(&combined);
    for (qsizetype index = 0; index < images.size(); ++index)
        painter.drawPixmap(int(index) * iconSide, 0, images.at(index));
    painter.end();
    QIcon icon;
    // Keeps its orange on disabled rows, as a warning should.
    icon.addPixmap(combined, QIcon::Normal);
    icon.addPixmap(combined, QIcon::Disabled);
    return icon;
}

void MenuBarView::keepNotesReadable() {
    // The notes (drafts, status, messages) are disabled rows that must still read: their grey is the theme's
    // disabled text, deepened where it is too faint on the menu. Only these roles are the menu's own.
    const QPalette themed = QApplication::palette(m_menu.get());
    const QColor note = ReadableColour::textOn(
        themed.color(QPalette::Disabled, QPalette::Text), themed.color(QPalette::Active, QPalette::Text),
        // Fusion draws the menu a shade lighter than the palette's window and base colours.
        {themed.color(QPalette::Window), themed.color(QPalette::Base),
         themed.color(QPalette::Window).lighter(110), themed.color(QPalette::Base).lighter(110)});
    QPalette own;
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        own.setColor(QPalette::Disabled, role, note);
    m_menu->setPalette(own);
}

void MenuBarView::addDraftsNote() {
    const QString note = draftsNote(m_store.snippetsWithDrafts().size());
    if (note.isEmpty())
        return;
    QAction* item = addItem(note);
    QFont caption = m_menu->font();
    caption.setPointSizeF(caption.pointSizeF() * captionScale);
    item->setFont(caption);
    item->setEnabled(false);
}

void MenuBarView::addImportExportItems() {
    auto* submenu = new QMenu(itemText(importExportTitle), m_menu.get());
    QAction* importItem = submenu->addAction(itemText(importTitle));
    QAction* exportItem = submenu->addAction(itemText(exportTitle));
    importItem->setEnabled(!m_store.isReadOnly());
    // Queued: the file dialog runs its own loop, and the tray host's call that triggered the item gets its
    // answer first.
    connect(
        importItem, &QAction::triggered, this,
        [this] {
            if (beginImport)
                beginImport(m_store);
        },
        Qt::QueuedConnection);
    connect(
        exportItem, &QAction::triggered, this,
        [this] {
            if (exportAll)
                exportAll(m_store);
        },
        Qt::QueuedConnection);
    QAction* submenuItem = m_menu->insertMenu(m_insertionPoint, submenu);
    m_entries.push_back({Entry::Kind::item,
                         submenuItem,
                         importExportTitle,
                         {},
                         {{Entry::Kind::item, importItem, importTitle, {}, {}},
                          {Entry::Kind::item, exportItem, exportTitle, {}, {}}}});
}

void MenuBarView::pasteSnippet(const QUuid& id) {
    const QList<Snippet>& snippets = m_store.snippets();
    const auto snippet = std::find_if(snippets.begin(), snippets.end(),
                                      [&](const Snippet& candidate) { return candidate.id == id; });
    if (snippet == snippets.end())
        return;
    // A shortcut may have stopped registering since the menu was built.
    if (!MenuBarModel::Row(*snippet, m_status.conflictedSnippetIDs(), false).isEnabled)
        return;
    orderOutQuickPicker();
    if (quickPickerIsKeyWindow())
        return;
    paste(id, m_store);
}

void MenuBarView::turnOnPastePermission() {
    // X11 has nobody to ask for the permission: the link explains what is missing.
    openAccessibilitySettings();
}

void MenuBarView::newSnippet() {
    if (m_model.store().isReadOnly())
        return;
    m_model.newSnippet();
    m_requests.post();
}

void MenuBarView::openSnippets() {
    m_requests.post();
}

void MenuBarView::openStatistics() {
    m_requests.post(AppWindow(AppWindow::statistics));
}

void MenuBarView::openSettings() {
    m_requests.post(QStringLiteral("preferences"));
}

void MenuBarView::openHelp() {
    activateApplication();
    m_requests.post(AppWindow(AppWindow::help));
}

void MenuBarView::quit() {
    terminate();
}
