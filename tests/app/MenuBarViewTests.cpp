/*
 * Drives the real menu over a temporary library and compares it, mostly as lines of text, with
 * what a person should read. Changes go in through the store or the status board, and the view
 * turns them into menu items either at the next turn of the event loop or when its content is
 * asked for. Choosing an item ends in one of two records: hooks that would touch the desktop
 * append to a list of events, and window requests are collected as posted objects. Several tests
 * depend on exactly when the menu is rebuilt, so their calls to process events must stay where
 * they are.
 */
#include "app/AppDelegate.h"
#include "app/MenuBarStatusLabel.h"
#include "app/MenuBarView.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "platform/ui/SystemColors.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/fakes/FakeUpdateChecker.h"
#include "window_requests/WindowRequests.h"

#include <QAction>
#include <QActionEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr qint64 command = Snippet::commandModifier;
constexpr qint64 option = Snippet::optionModifier;

// Without the last two arguments the snippet has no shortcut, and its row then reads as the label
// alone.
Snippet snippet(const QString& label, std::optional<qint64> keyCode = std::nullopt,
                std::optional<qint64> modifiers = std::nullopt) {
    Snippet made = Snippet::makeNew();
    made.label = label;
    made.text = QStringLiteral("text of ") + label;
    made.keyCode = keyCode;
    made.modifiers = modifiers;
    return made;
}

// The menu as a person reads it: one line per item, "—" for a divider, "(off) " before an item that cannot be
// chosen, a submenu's items in brackets after its title.
QStringList describe(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("—"));
            continue;
        }
        // Qt menus need a literal ampersand written twice, so the pair is folded back here and a
        // label such as "R&D address" compares as it was typed.
        QString line = (action->isEnabled() ? QString() : QStringLiteral("(off) ")) +
                       QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&"));
        // The submenu goes through the same function, so its items keep their own marks, as in
        // "Import & Export [(off) Import…, Export…]".
        if (action->menu() != nullptr)
            line += QStringLiteral(" [") + describe(*action->menu()).join(QStringLiteral(", ")) +
                    QLatin1Char(']');
        lines.append(line);
    }
    return lines;
}

// Searches depth first and returns the first item in menu order whose raw text begins with the
// given words, or null. Matching the beginning lets callers leave out the tab and the shortcut
// after it. It also means that "First" finds a row renamed to "First & renamed", and that an
// earlier row with the same beginning would win over a later one.
QAction* item(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (action->text().startsWith(text))
            return action;
        if (action->menu() != nullptr) {
            if (QAction* inner = item(*action->menu(), text))
                return inner;
        }
    }
    return nullptr;
}

// Samples the middle of a 16 by 16 rendering, which lies inside the dot that the permission icon
// draws.
QColor centreColour(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
}

// A library, board, window model and updater of the test's own, with every operation that would reach the
// desktop recorded instead.
class MenuBarViewTest : public testing::Test {
protected:
    // The order matters: the folder is prepared before the library opens, and the window model and
    // the view come last because both take the opened store by reference.
    explicit MenuBarViewTest(bool writable = true) {
        // A directory standing where the library's file belongs cannot be read or written as a
        // file, which makes the store open read-only.
        if (!writable)
            QDir(library.folder.path()).mkdir(QStringLiteral("snippets.json"));
        library.open();
        snippetsWindow = std::make_unique<TestSnippetsWindow>(*store, library.scheduler, board,
                                                              library.pathOf(QStringLiteral("defaults.ini")));
        view = std::make_unique<MenuBarView>(*store, board, snippetsWindow->model, updater, windowRequests);
        // The hooks from here on append a line to the events, so a test sees both which of them
        // ran and in what order. The exception is the question about the quick picker, which is
        // answered from a flag that the test sets.
        view->orderOutQuickPicker = [this] { events.append(QStringLiteral("order out")); };
        view->quickPickerIsKeyWindow = [this] { return quickPickerIsKey; };
        // The label is looked up when the paste happens, so "paste Third" proves that the id
        // belonged to that snippet at that moment. An id missing from the store would give index
        // -1, which at() does not accept, so the view has to turn unknown ids away before this
        // hook.
        view->paste = [this](const QUuid& id, SnippetStore& library) {
            EXPECT_EQ(&library, store.get());
            events.append(QStringLiteral("paste ") + store->snippets().at(indexOf(id)).label);
        };
        view->openAccessibilitySettings = [this] {
            events.append(QStringLiteral("open accessibility link"));
        };
        view->activateApplication = [this] { events.append(QStringLiteral("activate")); };
        view->terminate = [this] { events.append(QStringLiteral("terminate")); };
        view->beginImport = [this](SnippetStore& library) {
            EXPECT_EQ(&library, store.get());
            events.append(QStringLiteral("import"));
        };
        view->exportAll = [this](SnippetStore& library) {
            EXPECT_EQ(&library, store.get());
            events.append(QStringLiteral("export"));
        };
        requests = QObject::connect(&windowRequests, &WindowRequests::openSettingsRequest,
                                    [this](const WindowRequests::Object& object) { posted.append(object); });
    }
    // Cuts the connection while the members still exist: the list of posted objects is declared
    // after the sender and so is destroyed before it, and the slot appends to that list.
    ~MenuBarViewTest() override { QObject::disconnect(requests); }

    qsizetype indexOf(const QUuid& id) const {
        const QList<Snippet>& snippets = store->snippets();
        for (qsizetype index = 0; index < snippets.size(); ++index) {
            if (snippets.at(index).id == id)
                return index;
        }
        return -1;
    }
    // Reads through content(), which makes the snippet rows if they are absent. A test that needs
    // the menu exactly as it stands has to describe view->menu() instead.
    QStringList menu() const { return describe(view->content()); }
    // Returns nothing because gtest's fatal assertions need a void function. A failed lookup ends
    // only this helper, not the test that called it. Triggering a disabled action does nothing in
    // Qt, so a test of such an item sees no event.
    void trigger(const QString& text) {
        QAction* action = item(view->content(), text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        action->trigger();
        // Items that open a file dialog run on the next turn of the event loop.
        QCoreApplication::sendPostedEvents();
    }

    // Stands before the library because the library's permission check reads it through a lambda,
    // and members are initialised in the order of their declaration.
    bool permission = true;
    TestLibrary library{{.openAtOnce = false, .permission = [this] { return permission; }}};
    StatusCenter& board = library.board;
    // Refers to the owning pointer and not to the store, so it can be bound before the library is
    // opened and still reaches the store afterwards.
    std::unique_ptr<SnippetStore>& store = library.store;
    std::unique_ptr<TestSnippetsWindow> snippetsWindow;
    // Without an update checker the menu has no item for updates, which the expected lists of the
    // tests using this view rely on.
    AppUpdater updater{nullptr};
    WindowRequests windowRequests;
    // Declared after the window model, the updater and the requests it refers to, so it is
    // destroyed before them.
    std::unique_ptr<MenuBarView> view;
    bool quickPickerIsKey = false;
    QStringList events;
    QList<WindowRequests::Object> posted;
    QMetaObject::Connection requests;
};

class ReadOnlyMenuBarViewTest : public MenuBarViewTest {
protected:
    // gtest creates a fixture through its default constructor, so the read-only library needs a
    // class of its own to pass the argument.
    ReadOnlyMenuBarViewTest() : MenuBarViewTest(false) {}
};

TEST_F(MenuBarViewTest, ListsEverySnippetBetweenThePermissionAndTheCommands) {
    // The three rows differ in kind: a shortcut with a key equivalent, no shortcut, and a keypad
    // shortcut that has only its spelled-out text. In the menu the first and the last must read
    // alike.
    store->setSnippets({snippet(u"Greeting"_qs, 1, option | command), snippet(u"R&D address"_qs),
                        snippet(u"Pad"_qs, 83, option | command)});
    EXPECT_EQ(menu(), (QStringList{
                          u"(off) Ready to paste"_qs,
                          u"—"_qs,
                          u"Greeting\tAlt+Super+S"_qs,
                          u"R&D address"_qs,
                          u"Pad\tAlt+Super+Keypad 1"_qs,
                          u"—"_qs,
                          u"New Snippet…\tCtrl+N"_qs,
                          u"Snippets…"_qs,
                          u"Statistics…"_qs,
                          u"Import & Export [Import…, Export…]"_qs,
                          u"Settings…\tCtrl+,"_qs,
                          u"—"_qs,
                          u"Keyquill Help"_qs,
                          u"About Keyquill"_qs,
                          u"Quit Keyquill\tCtrl+Q"_qs,
                      }));
}

// A library of thousands is one column that scrolls within the screen, and the commands after the rows are
// reached from the keyboard.
TEST_F(MenuBarViewTest, ThousandsOfSnippetsScrollInOneColumnThatFitsTheScreen) {
    QList<Snippet> snippets;
    for (int index = 0; index < 3000; ++index)
        snippets.append(snippet(QStringLiteral("Snippet %1").arg(index)));
    store->setSnippets(snippets);
    QMenu& shown = view->content();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    shown.popup(screen.topLeft());
    // The geometry checked below is that of a laid-out window, so the test stops here if the menu
    // does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));

    EXPECT_LE(shown.height(), screen.height());
    EXPECT_LE(shown.width(), screen.width() / 2);
    const QList<QAction*> items = shown.actions();
    // A menu too tall for the screen can be broken into several columns. Comparing the left edge
    // of each item with that of the first one shows that this menu stays in one.
    const int column = shown.actionGeometry(items.first()).x();
    EXPECT_TRUE(std::all_of(items.begin(), items.end(),
                            [&](QAction* action) { return shown.actionGeometry(action).x() == column; }));
    QAction* quit = item(shown, MenuBarView::quitTitle);
    QAction* settings = item(shown, MenuBarView::settingsTitle);
    // Quit must start outside the visible part; otherwise finding it inside after the End key
    // would not prove that the menu scrolled.
    EXPECT_FALSE(shown.rect().intersects(shown.actionGeometry(quit)));

    QTest::keyClick(&shown, Qt::Key_End);
    EXPECT_EQ(shown.activeAction(), quit);
    EXPECT_TRUE(shown.rect().contains(shown.actionGeometry(quit)));
    // Three steps up from Quit pass About and Help and land on Settings, because the keyboard
    // skips the divider between Help and Settings.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&shown, Qt::Key_Up);
    EXPECT_EQ(shown.activeAction(), settings);
    EXPECT_TRUE(shown.rect().contains(shown.actionGeometry(settings)));
    QTest::keyClick(&shown, Qt::Key_Return);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(std::get<QString>(posted.at(0)), u"preferences"_qs);
}

// Counts the times the Quit item is added, which happens once per rebuild of the menu.
class RebuildCounter : public QObject {
public:
    explicit RebuildCounter(QMenu& menu) { menu.installEventFilter(this); }
    int rebuilds = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The type is compared first because only an event of this type may be cast to
        // QActionEvent.
        if (event->type() == QEvent::ActionAdded &&
            static_cast<QActionEvent*>(event)->action()->text().startsWith(MenuBarView::quitTitle))
            ++rebuilds;
        // Returning false lets the event go on to the menu, so counting does not change how the
        // menu handles its actions.
        return false;
    }
};

TEST_F(MenuBarViewTest, ABurstOfChangesRebuildsOnceAtTheNextTurnOrWhenTheMenuOpens) {
    // Asking for the content first settles the menu, so the counter starts after the initial build
    // and sees only what the changes below cause.
    QMenu& shown = view->content();
    RebuildCounter counter(shown);
    store->setSnippets({snippet(u"Greeting"_qs)});
    board.setPasteError(u"Couldn't paste."_qs);
    board.setAccessibilityGranted(false);
    // Three changes have been made and none has rebuilt the menu yet. They are gathered into the
    // single rebuild that the next turn of the event loop brings.
    EXPECT_EQ(counter.rebuilds, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.rebuilds, 1);
    EXPECT_EQ(describe(shown).mid(0, 5),
              (QStringList{u"(off) Couldn't paste."_qs, u"—"_qs, u"Turn on paste permission…"_qs, u"—"_qs,
                           u"Greeting"_qs}));

    // Opening the menu before the loop turns shows the change already, and the turn adds no second rebuild.
    store->setSnippets({snippet(u"Farewell"_qs)});
    emit shown.aboutToShow();
    EXPECT_EQ(counter.rebuilds, 2);
    EXPECT_TRUE(describe(shown).contains(u"Farewell"_qs));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.rebuilds, 2);
}

// Rows of a large library hold memory, so they exist only while the menu is in use: from its opening until a
// while after it closed. A choice that a desktop's tray reports after closing its copy still finds its row.
TEST_F(MenuBarViewTest, RowsAreMadeWhenTheMenuOpensAndLetGoAWhileAfterItCloses) {
    std::vector<std::function<void()>> releases;
    // Keeps the release instead of letting time pass, so the test decides when the wait after
    // closing is over.
    view->afterMenuCloses = [&](std::function<void()> release) { releases.push_back(std::move(release)); };
    store->setSnippets({snippet(u"Greeting"_qs), snippet(u"Farewell"_qs)});
    // Lets the rebuild caused by the new snippets run now, so that the description below shows a
    // settled menu that still has no snippet rows.
    QCoreApplication::processEvents();
    QMenu& shown = view->menu();
    // The divider below the rows comes and goes with them, while the one under the permission line
    // stays. That is why New Snippet follows the first divider directly here.
    const QStringList withoutRows = {
        u"(off) Ready to paste"_qs,  u"—"_qs,
        u"New Snippet…\tCtrl+N"_qs,  u"Snippets…"_qs,
        u"Statistics…"_qs,           u"Import & Export [Import…, Export…]"_qs,
        u"Settings…\tCtrl+,"_qs,     u"—"_qs,
        u"Keyquill Help"_qs,         u"About Keyquill"_qs,
        u"Quit Keyquill\tCtrl+Q"_qs,
    };
    EXPECT_EQ(describe(shown), withoutRows);

    emit shown.aboutToShow();
    EXPECT_EQ(describe(shown).mid(2, 3), (QStringList{u"Greeting"_qs, u"Farewell"_qs, u"—"_qs}));
    emit shown.aboutToHide();
    ASSERT_EQ(releases.size(), 1u);
    // The menu has reported its closing but the release has not run, so the row still exists and
    // its choice still pastes.
    item(shown, u"Farewell"_qs)->trigger();
    EXPECT_EQ(events, (QStringList{u"order out"_qs, u"paste Farewell"_qs}));

    // Opened again before the release came: the rows wait for the next closing.
    emit shown.aboutToShow();
    // This release belongs to the earlier closing and arrives while the menu is open again, so it
    // must leave the rows alone. The next closing hands over a new one, which then removes them.
    releases.at(0)();
    EXPECT_TRUE(describe(shown).contains(u"Greeting"_qs));
    emit shown.aboutToHide();
    ASSERT_EQ(releases.size(), 2u);
    releases.at(1)();
    EXPECT_EQ(describe(shown), withoutRows);

    // Without rows the menu still follows the library, and reading it brings them back.
    store->setSnippets({snippet(u"Welcome"_qs)});
    QCoreApplication::processEvents();
    EXPECT_EQ(describe(shown), withoutRows);
    EXPECT_EQ(menu().mid(2, 2), (QStringList{u"Welcome"_qs, u"—"_qs}));
}

TEST_F(MenuBarViewTest, AnEmptyLibraryWithProblemsPermissionOffAndAnUpdater) {
    board.setPasteError(u"Couldn't paste — Keyquill couldn't create the keyboard events. Try again."_qs);
    board.setCopyOnlyMessage(u"Copied “Note” — paste it with Ctrl+V."_qs);
    board.setAccessibilityGranted(false);
    // Shared between the test and the updater, so the test can switch the ability to check on and
    // off and count the checks that got through.
    const auto checker = std::make_shared<FakeUpdateChecker>();
    AppUpdater installed([&] { return checker; });
    MenuBarView withUpdater(*store, board, snippetsWindow->model, installed, windowRequests);
    // The paste error, the copied note and the permission line each bring a divider of their own,
    // in that order. With permission off the last of them is a command that can be chosen, and the
    // placeholder stands where the snippet rows would be.
    EXPECT_EQ(describe(withUpdater.content()),
              (QStringList{
                  u"(off) Couldn't paste — Keyquill couldn't create the keyboard events. Try again."_qs,
                  u"—"_qs,
                  u"(off) Copied “Note” — paste it with Ctrl+V."_qs,
                  u"—"_qs,
                  u"Turn on paste permission…"_qs,
                  u"—"_qs,
                  u"(off) No snippets yet"_qs,
                  u"—"_qs,
                  u"New Snippet…\tCtrl+N"_qs,
                  u"Snippets…"_qs,
                  u"Statistics…"_qs,
                  u"Import & Export [Import…, Export…]"_qs,
                  u"Settings…\tCtrl+,"_qs,
                  u"—"_qs,
                  u"Keyquill Help"_qs,
                  u"About Keyquill"_qs,
                  u"Check for Updates…"_qs,
                  u"Quit Keyquill\tCtrl+Q"_qs,
              }));

    checker->setCanCheck(false);
    QCoreApplication::processEvents();
    // The item is looked up again after each change, because a rebuild may replace the actions and
    // leave an older pointer dangling.
    QAction* update = item(withUpdater.content(), MenuBarView::checkForUpdatesTitle);
    EXPECT_FALSE(update->isEnabled());
    update->trigger();
    EXPECT_EQ(checker->checks, 0);
    checker->setCanCheck(true);
    QCoreApplication::processEvents();
    item(withUpdater.content(), MenuBarView::checkForUpdatesTitle)->trigger();
    EXPECT_EQ(checker->checks, 1);

    installed.setUpdater(nullptr);
    const QStringList withoutUpdater = describe(withUpdater.content());
    // Guards the subtraction below, which takes the last two lines by counting back from the size.
    ASSERT_GE(withoutUpdater.size(), 2);
    EXPECT_EQ(withoutUpdater.mid(withoutUpdater.size() - 2),
              (QStringList{u"About Keyquill"_qs, u"Quit Keyquill\tCtrl+Q"_qs}));
}

TEST_F(ReadOnlyMenuBarViewTest, AReadOnlyLibraryOffersNeitherNewSnippetNorImport) {
    ASSERT_TRUE(store->isReadOnly());
    EXPECT_TRUE(menu().contains(u"(off) New Snippet…\tCtrl+N"_qs));
    EXPECT_TRUE(menu().contains(u"Import & Export [(off) Import…, Export…]"_qs));
    // Calls the method directly, past the disabled menu item, to show that the method itself
    // refuses: no snippet is added and no window is asked for.
    view->newSnippet();
    EXPECT_TRUE(store->snippets().isEmpty());
    EXPECT_TRUE(posted.isEmpty());
    trigger(MenuBarView::exportTitle);
    EXPECT_EQ(events, QStringList{u"export"_qs});
}

TEST_F(MenuBarViewTest, TheDraftsNoteFollowsTheDrafts) {
    const Snippet first = snippet(u"First"_qs);
    const Snippet second = snippet(u"Second"_qs);
    store->setSnippets({first, second});
    // Returns the line directly above New Snippet. That is the note when drafts exist and the
    // divider when there are none, so one lookup covers both states.
    const auto note = [this] {
        const QStringList lines = menu();
        const qsizetype index = lines.indexOf(u"New Snippet…\tCtrl+N"_qs);
        return lines.at(index - 1);
    };
    EXPECT_EQ(note(), u"—"_qs);
    store->setDraft(u"changed"_qs, first.id, false);
    EXPECT_EQ(note(), u"(off) 1 snippet has unsaved changes. Their shortcuts paste the saved text."_qs);
    QAction* noteItem = item(view->content(), u"1 snippet"_qs);
    // The note is set in smaller type than the menu's own font, which the text description cannot
    // show.
    EXPECT_LT(noteItem->font().pointSizeF(), view->content().font().pointSizeF());
    store->setDraft(u"changed too"_qs, second.id, false);
    EXPECT_EQ(note(), u"(off) 2 snippets have unsaved changes. Their shortcuts paste the saved text."_qs);
    // Storing nullopt removes a draft, and the note goes away only when the second one is cleared
    // as well.
    store->setDraft(std::nullopt, first.id, false);
    store->setDraft(std::nullopt, second.id, false);
    EXPECT_EQ(note(), u"—"_qs);
}

TEST_F(MenuBarViewTest, ARowThatCannotRegisterIsOffAndWarnsInOrange) {
    const Snippet taken = snippet(u"Taken"_qs, 1, option | command);
    const Snippet fine = snippet(u"Fine"_qs, 2, option | command);
    store->setSnippets({taken, fine});
    board.setConflictedSnippetIDs({taken.id});
    // Skips the permission line and its divider, which take the first two places, and takes the
    // two snippet rows.
    EXPECT_EQ(menu().mid(2, 2), (QStringList{u"(off) Taken\tAlt+Super+S"_qs, u"Fine\tAlt+Super+D"_qs}));
    const QAction* warned = item(view->content(), u"Taken"_qs);
    ASSERT_FALSE(warned->icon().isNull());
    // The warning keeps its colour although the row is off.
    const QImage image = warned->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    EXPECT_EQ(image.pixelColor(4, 13).rgb(), SystemColors::orange().rgb());
    EXPECT_TRUE(item(view->content(), u"Fine"_qs)->icon().isNull());
}

// Each row shows, and pastes, the snippet that now stands at its place.
TEST_F(MenuBarViewTest, RowsFollowRenamesMovesRemovalsAndWarnings) {
    Snippet first = snippet(u"First"_qs, 1, option | command);
    const Snippet second = snippet(u"Second"_qs);
    const Snippet third = snippet(u"Third"_qs);
    store->setSnippets({first, second, third});
    board.setConflictedSnippetIDs({first.id});
    ASSERT_FALSE(item(view->content(), u"First"_qs)->icon().isNull());
    // Takes what lies between the first two lines and the divider above New Snippet. With two rows
    // New Snippet is at index 5, and 5 - 3 gives the count of 2.
    const auto rows = [this] { return menu().mid(2, menu().indexOf(u"New Snippet…\tCtrl+N"_qs) - 3); };

    first.label = u"First & renamed"_qs;
    // One assignment moves the third snippet up, removes the second and renames the first, so no
    // snippet keeps its old place. A row still tied to its earlier snippet would show or paste the
    // wrong one.
    store->setSnippets({third, first});
    board.setConflictedSnippetIDs({});
    EXPECT_EQ(rows(), (QStringList{u"Third"_qs, u"First & renamed\tAlt+Super+S"_qs}));
    // The warning went with the conflict, from the row that now shows "First" too.
    EXPECT_TRUE(item(view->content(), u"First"_qs)->icon().isNull());
    trigger(u"Third"_qs);
    trigger(u"First"_qs);
    EXPECT_EQ(events, (QStringList{u"order out"_qs, u"paste Third"_qs, u"order out"_qs,
                                   u"paste First & renamed"_qs}));

    // Going to an empty library and back checks that the placeholder replaces the rows and then
    // gives way to a row again.
    store->setSnippets({});
    EXPECT_EQ(rows(), QStringList{u"(off) No snippets yet"_qs});
    store->setSnippets({second});
    EXPECT_EQ(rows(), QStringList{u"Second"_qs});
}

TEST_F(MenuBarViewTest, ChoosingASnippetPastesItUnlessTheQuickPickerKeepsTheKeyboard) {
    const Snippet duplicate = snippet(u"Duplicate"_qs, 1, option | command);
    const Snippet invalid = snippet(u"Invalid"_qs, 0, Snippet::shiftModifier);
    const Snippet conflicted = snippet(u"Conflicted"_qs, 3, option | command);
    store->setSnippets({duplicate, invalid, conflicted});
    // Only a failed registration stops a paste.
    board.setDuplicateShortcutIDs({duplicate.id});
    board.setInvalidShortcutIDs({invalid.id});
    trigger(u"Duplicate"_qs);
    trigger(u"Invalid"_qs);
    EXPECT_EQ(events,
              (QStringList{u"order out"_qs, u"paste Duplicate"_qs, u"order out"_qs, u"paste Invalid"_qs}));

    events.clear();
    // The picker is still asked to leave, but as it remains the key window the text would land in
    // it, so no paste may follow.
    quickPickerIsKey = true;
    trigger(u"Duplicate"_qs);
    EXPECT_EQ(events, QStringList{u"order out"_qs});

    // The registration is checked again when the snippet is chosen.
    events.clear();
    quickPickerIsKey = false;
    QAction* chosen = item(view->content(), u"Conflicted"_qs);
    // The row was enabled when it was fetched, and the conflict arrives only afterwards. This
    // stands for a choice made from a menu that is out of date.
    ASSERT_TRUE(chosen->isEnabled());
    board.setConflictedSnippetIDs({conflicted.id});
    view->pasteSnippet(conflicted.id);
    // An id that no snippet has is ignored in the same way, without even sending the picker away.
    view->pasteSnippet(QUuid::createUuid());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MenuBarViewTest, PermissionOffOffersTheLinkUntilACheckFindsItOn) {
    // Changing the flag alone does nothing; the board learns of it when the permission is
    // refreshed, here and again further down.
    permission = false;
    board.refreshPermission();
    ASSERT_EQ(menu().first(), u"Turn on paste permission…"_qs);
    QAction* status = item(view->content(), MenuBarView::needsPermissionTitle);
    EXPECT_EQ(centreColour(status->icon()).rgb(), SystemColors::orange().rgb());
    trigger(MenuBarView::needsPermissionTitle);
    EXPECT_EQ(events, QStringList{u"open accessibility link"_qs});

    permission = true;
    board.refreshPermission();
    EXPECT_EQ(menu().first(), u"(off) Ready to paste"_qs);
    // The expected colour comes from the status label itself, so the menu's dot and the label
    // cannot drift apart. The last check then makes sure that this shared colour is not the orange
    // of the warning.
    const MenuBarStatusLabel ready(MenuBarModel::Status{MenuBarView::readyTitle, false});
    EXPECT_EQ(centreColour(item(view->content(), MenuBarView::readyTitle)->icon()).rgb(),
              ready.dotColor().rgb());
    EXPECT_NE(ready.dotColor().rgb(), SystemColors::orange().rgb());
}

TEST_F(MenuBarViewTest, CommandsAskForTheirWindows) {
    store->setSnippets({snippet(u"Existing"_qs)});
    trigger(MenuBarView::snippetsTitle);
    trigger(MenuBarView::statisticsTitle);
    trigger(MenuBarView::settingsTitle);
    trigger(MenuBarView::helpTitle);
    trigger(MenuBarView::aboutTitle);
    trigger(MenuBarView::importTitle);
    // Six commands were chosen but only five objects arrive, because Import goes through its own
    // hook instead of asking for a window.
    ASSERT_EQ(posted.size(), 5);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(posted.at(0)));
    EXPECT_EQ(std::get<AppWindow>(posted.at(1)), AppWindow::statistics);
    EXPECT_EQ(std::get<QString>(posted.at(2)), u"preferences"_qs);
    EXPECT_EQ(std::get<AppWindow>(posted.at(3)), AppWindow::help);
    EXPECT_EQ(std::get<AppWindow>(posted.at(4)), AppWindow::about);
    // The application is brought forward before the import begins, and the order of the two events
    // is part of the check.
    EXPECT_EQ(events, (QStringList{u"activate"_qs, u"import"_qs}));

    // The menu is rebuilt by the new snippet while its item's action still runs.
    posted.clear();
    trigger(MenuBarView::newSnippetTitle);
    // The new snippet is added at the end of the list and selected in the window model, and the
    // request for the Snippets window carries no object.
    ASSERT_EQ(store->snippets().size(), 2);
    EXPECT_EQ(snippetsWindow->model.list().selectedID(), store->snippets().last().id);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(posted.at(0)));
    EXPECT_TRUE(menu().contains(u"Untitled snippet"_qs));
}

TEST_F(MenuBarViewTest, AboutFromTheMenuOpensTheAboutPane) {
    trigger(MenuBarView::aboutTitle);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(std::get<AppWindow>(posted.at(0)), AppWindow::about);
}

TEST_F(MenuBarViewTest, QuitAsksToQuitTheProgram) {
    trigger(MenuBarView::quitTitle);
    EXPECT_EQ(events, QStringList{u"terminate"_qs});
}

} // namespace
