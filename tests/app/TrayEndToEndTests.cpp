#include "app/AppServices.h"
#include "app/LaunchSplash.h"
#include "app/LaunchSplashPanel.h"
#include "app/MenuBarExtra.h"
#include "app/MenuBarView.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/app/ClickTargetWindow.h"
#include "tests/app/DBusMenuClient.h"
#include "tests/app/DBusMenuSignals.h"
#include "tests/app/FakeStatusNotifierWatcher.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QAction>
#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

QStringList registeredTrayItems() {
    QDBusInterface watcher(FakeStatusNotifierWatcher::serviceName, FakeStatusNotifierWatcher::objectPath,
                           FakeStatusNotifierWatcher::serviceName);
    return watcher.property("RegisteredStatusNotifierItems").toStringList();
}

// A label as the desktop's tray shows it (com.canonical.dbusmenu): "__" stands for an underscore, and any
// other underscore is not shown (the first one marks the next character as the access key). Nothing else is
// special: an ampersand or markup shows as it is.
QString shownText(const QString& label) {
    QString shown;
    for (qsizetype index = 0; index < label.size(); ++index) {
        if (label.at(index) != QLatin1Char('_'))
            shown += label.at(index);
        else if (index + 1 < label.size() && label.at(index + 1) == QLatin1Char('_'))
            shown += label.at(++index);
    }
    return shown;
}

// The menu as the desktop's tray shows it, described as in the widget tests.
QStringList labels(const DBusMenuClient::Node& menu) {
    QStringList lines;
    for (const DBusMenuClient::Node& item : menu.children) {
        if (item.isSeparator()) {
            lines.append(QStringLiteral("—"));
            continue;
        }
        QString line = (item.isEnabled() ? QString() : QStringLiteral("(off) ")) + shownText(item.label());
        if (!item.children.isEmpty())
            line += QStringLiteral(" [") + labels(item).join(QStringLiteral(", ")) + QLatin1Char(']');
        lines.append(line);
    }
    return lines;
}

std::optional<int> idOf(const DBusMenuClient::Node& menu, const QString& label) {
    for (const DBusMenuClient::Node& item : menu.children) {
        if (item.label().startsWith(label))
            return item.id;
    }
    return std::nullopt;
}

QIcon trayIcon() {
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    return QIcon(pixmap);
}

// The program's tray icon for `view`, shown, and its menu as the desktop's tray reaches it: the tray item
// registered after the ones there before.
struct ShownTray {
    ShownTray(MenuBarView& view, AppServices& services)
        : extra(view, services.store(), services.statusBoard(), trayIcon()) {
        extra.setVisible(true);
        QStringList items;
        if (!waitUntil([&] { return (items = registeredTrayItems()).size() > known; }))
            return;
        item = items.constLast();
        QDBusConnection bus = QDBusConnection::sessionBus();
        menuPath = DBusMenuClient::menuPath(bus, item).value_or(QString());
        if (!menuPath.isEmpty())
            exported.emplace(bus, item, menuPath);
    }

    const qsizetype known = registeredTrayItems().size();
    MenuBarExtra extra;
    QString item;
    QString menuPath;
    std::optional<DBusMenuClient> exported;
};

// The snippet rows of an exported menu: the items between the first two dividers.
QList<DBusMenuClient::Node> rowsOf(const DBusMenuClient::Node& menu) {
    QList<DBusMenuClient::Node> rows;
    int dividers = 0;
    for (const DBusMenuClient::Node& item : menu.children) {
        if (item.isSeparator())
            ++dividers;
        else if (dividers == 1)
            rows.append(item);
    }
    return rows;
}

// The tray menu reaches the desktop over D-Bus, and the desktop's click on a snippet pastes it into the
// window that has the keyboard, a window of another X client.
TEST(TrayEndToEnd, TheExportedMenuListsTheSnippetsAndAClickPastesOne) {
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    Snippet greeting = Snippet::makeNew();
    greeting.label = QStringLiteral("Greeting");
    greeting.text = QStringLiteral("Hello from the tray ✓");
    greeting.keyCode = 1;
    greeting.modifiers = Snippet::optionModifier | Snippet::commandModifier;
    Snippet address = Snippet::makeNew();
    address.label = QStringLiteral("R&D address");
    address.text = QStringLiteral("1 Lab Road");
    store.setSnippets({greeting, address});

    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    services.connectTray(view);
    const ShownTray tray(view, services);

    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    const std::optional<DBusMenuClient::Node> layout = menu->layout();
    ASSERT_TRUE(layout.has_value());
    // Key equivalents travel as the items' "shortcut" property, not in their labels.
    EXPECT_EQ(labels(*layout), (QStringList{
                                   u"(off) Ready to paste"_qs,
                                   u"—"_qs,
                                   u"Greeting"_qs,
                                   u"R&D address"_qs,
                                   u"—"_qs,
                                   u"New Snippet…"_qs,
                                   u"Snippets…"_qs,
                                   u"Statistics…"_qs,
                                   u"Import & Export [Import…, Export…]"_qs,
                                   u"Settings…"_qs,
                                   u"—"_qs,
                                   u"Keyquill Help"_qs,
                                   u"About Keyquill"_qs,
                                   u"Quit Keyquill"_qs,
                               }));

    PasteTargetWindow target(qgetenv("DISPLAY"));
    ASSERT_TRUE(target.isOpen());
    const std::optional<int> greetingItem = idOf(*layout, u"Greeting"_qs);
    ASSERT_TRUE(greetingItem.has_value());
    ASSERT_TRUE(menu->click(*greetingItem));
    ASSERT_TRUE(waitUntil([&] { return target.pastedText().has_value(); }));
    EXPECT_EQ(QString::fromUtf8(*target.pastedText()), greeting.text);
    EXPECT_EQ(target.pasteKeystrokes(), 1);
    // Counted as the Quick Picker's pastes are.
    EXPECT_TRUE(waitUntil([&] { return store.usage().data().lifetimeTotal == 1; }));

    // A change of the library reaches the desktop's copy of the menu.
    store.setSnippets({address});
    QTest::qWait(0);
    const std::optional<DBusMenuClient::Node> changed = menu->layout();
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(labels(*changed).mid(2, 2), (QStringList{u"R&D address"_qs, u"—"_qs}));
}

// The desktop's tray finds the rows without announcing an opening first, and they stay after it closed the
// menu: they follow the library, and the menu Qt draws makes no rows of its own for the tray.
TEST(TrayEndToEnd, TheDesktopsTrayFindsTheRowsWithoutOpeningTheMenuFirst) {
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    Snippet greeting = Snippet::makeNew();
    greeting.label = QStringLiteral("Greeting");
    greeting.text = QStringLiteral("Hello");
    store.setSnippets({greeting});
    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    std::function<void()> release;
    view.afterMenuCloses = [&](std::function<void()> action) { release = std::move(action); };
    const ShownTray tray(view, services);
    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    const auto rows = [&] {
        const std::optional<DBusMenuClient::Node> layout = menu->layout();
        return layout ? labels(*layout).filter(u"Greeting"_qs) : QStringList{u"no layout"_qs};
    };
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});

    ASSERT_TRUE(menu->aboutToShow(0));
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});
    ASSERT_TRUE(menu->closed(0));
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});
    EXPECT_FALSE(release);
    const QList<QAction*> drawn = view.menu().actions();
    EXPECT_TRUE(
        std::none_of(drawn.begin(), drawn.end(), [](QAction* item) { return item->data().isValid(); }));
    store.setSnippets({});
}

// Names that a tray's mnemonics or markup could mangle reach the desktop so that it shows them as written;
// so do the menu's own titles and messages.
TEST(TrayEndToEnd, TheDesktopShowsEveryLabelAsWritten) {
    const QStringList names = {
        u"Tom & Jerry &amp; _under_"_qs,
        u"R&&D"_qs,
        u"&leading"_qs,
        u"trailing &"_qs,
        u"snake_case"_qs,
        u"double__under"_qs,
        u"_"_qs,
        u"&"_qs,
        u"<b>bold</b>"_qs,
    };
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    QList<Snippet> snippets;
    for (const QString& name : names) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = name;
        snippet.text = QStringLiteral("text");
        snippets.append(snippet);
    }
    store.setSnippets(snippets);
    services.statusBoard().setPasteError(u"Couldn't paste <i>A_B & C</i>"_qs);

    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    const ShownTray tray(view, services);
    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    const std::optional<DBusMenuClient::Node> layout = menu->layout();
    services.statusBoard().setPasteError(std::nullopt);
    ASSERT_TRUE(layout.has_value());

    const QStringList shown = labels(*layout);
    EXPECT_EQ(shown.first(), u"(off) Couldn't paste <i>A_B & C</i>"_qs);
    EXPECT_EQ(shown.mid(4, names.size()), names);
    EXPECT_TRUE(shown.contains(u"Import & Export [Import…, Export…]"_qs)) << shown.join(u'\n').toStdString();
    // The exact labels: nothing of the markup is touched, an ampersand goes as it is and every underscore is
    // doubled, so no character becomes an access key.
    for (qsizetype index = 0; index < names.size(); ++index)
        EXPECT_EQ(layout->children.at(4 + index).label(), QString(names.at(index)).replace(u'_', u"__"_qs));
}

// A screen reader on the desktop hears what a row means, as the menu drawn here says it: its shortcut, a
// shortcut that could not be registered, unsaved changes.
TEST(TrayEndToEnd, EachRowCarriesItsSpokenLabel) {
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    Snippet greeting = Snippet::makeNew();
    greeting.label = QStringLiteral("Greeting");
    greeting.keyCode = 1;
    greeting.modifiers = Snippet::optionModifier | Snippet::commandModifier;
    Snippet taken = Snippet::makeNew();
    taken.label = QStringLiteral("Taken");
    taken.keyCode = 2;
    taken.modifiers = Snippet::optionModifier | Snippet::commandModifier;
    Snippet plain = Snippet::makeNew();
    plain.label = QStringLiteral("Plain");
    store.setSnippets({greeting, taken, plain});
    store.setDraft(u"changed"_qs, plain.id, false);
    services.statusBoard().setConflictedSnippetIDs({taken.id});
    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    const ShownTray tray(view, services);
    ASSERT_TRUE(tray.exported.has_value());

    const std::optional<DBusMenuClient::Node> layout = tray.exported->layout();
    ASSERT_TRUE(layout.has_value());
    const QList<DBusMenuClient::Node> rows = rowsOf(*layout);
    QStringList spoken;
    for (const DBusMenuClient::Node& row : rows)
        spoken.append(row.accessibleDescription());
    EXPECT_EQ(spoken, (QStringList{
                          u"Greeting, shortcut Alt-Super-S"_qs,
                          u"Taken, shortcut Alt-Super-D, couldn't register"_qs,
                          u"Plain, shortcut No shortcut, Unsaved changes"_qs,
                      }));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows.at(1).isEnabled());
    EXPECT_TRUE(rows.at(1).properties.contains(u"icon-data"_qs));
    EXPECT_FALSE(rows.at(0).properties.contains(u"icon-data"_qs));
    store.setDraft(std::nullopt, plain.id, false);
    services.statusBoard().setConflictedSnippetIDs({});
    store.setSnippets({});
}

// An edit of the library reaches the desktop's tray as it happens, unasked: a rename as the new properties of
// that row alone, a snippet added or removed as a new layout in which the other rows keep their ids.
TEST(TrayEndToEnd, RowsFollowTheLibraryAndTheTrayHearsWhatChanged) {
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    Snippet first = Snippet::makeNew();
    first.label = QStringLiteral("First");
    Snippet second = Snippet::makeNew();
    second.label = QStringLiteral("Second");
    store.setSnippets({first, second});
    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    const ShownTray tray(view, services);
    ASSERT_TRUE(tray.exported.has_value());
    const DBusMenuSignals heard(QDBusConnection::sessionBus(), tray.item, tray.menuPath);
    ASSERT_TRUE(heard.isListening());
    using Row = std::pair<int, QString>;
    const auto rows = [&] {
        QList<Row> found;
        if (const std::optional<DBusMenuClient::Node> layout = tray.exported->layout()) {
            for (const DBusMenuClient::Node& row : rowsOf(*layout))
                found.append({row.id, row.label()});
        }
        return found;
    };
    const QList<Row> before = rows();
    ASSERT_EQ(before.size(), 2);
    const int firstID = before.at(0).first;
    const int secondID = before.at(1).first;

    first.label = QStringLiteral("First_renamed");
    store.setSnippets({first, second});
    ASSERT_TRUE(waitUntil([&] { return !heard.updatedProperties.isEmpty(); }));
    EXPECT_EQ(rows(), (QList<Row>{{firstID, u"First__renamed"_qs}, {secondID, u"Second"_qs}}));
    ASSERT_EQ(heard.updatedProperties.size(), 1);
    EXPECT_EQ(heard.updatedProperties.at(0).first, firstID);
    EXPECT_EQ(heard.updatedProperties.at(0).second.value(u"label"_qs).toString(), u"First__renamed"_qs);
    EXPECT_EQ(heard.layoutUpdates, 0);

    Snippet third = Snippet::makeNew();
    third.label = QStringLiteral("Third");
    store.setSnippets({first, third, second});
    ASSERT_TRUE(waitUntil([&] { return heard.layoutUpdates == 1; }));
    const QList<Row> added = rows();
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.at(0), (Row{firstID, u"First__renamed"_qs}));
    EXPECT_EQ(added.at(1).second, u"Third"_qs);
    EXPECT_EQ(added.at(2), (Row{secondID, u"Second"_qs}));

    store.setSnippets({third});
    ASSERT_TRUE(waitUntil([&] { return heard.layoutUpdates == 2; }));
    EXPECT_EQ(rows(), (QList<Row>{{added.at(1).first, u"Third"_qs}}));
    EXPECT_EQ(heard.updatedProperties.size(), 1);
    store.setSnippets({});
}

// Hiding the icon and showing it again ("Show icon in tray") brings back the same menu, rows and all.
TEST(TrayEndToEnd, TheIconShownAgainServesTheWholeMenu) {
    AppServices services(AppServices::liveParts(LaunchMode::fromArguments(QCoreApplication::arguments())));
    services.openLibrary();
    SnippetStore& store = services.store();
    Snippet greeting = Snippet::makeNew();
    greeting.label = QStringLiteral("Greeting");
    store.setSnippets({greeting});
    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    ShownTray tray(view, services);
    ASSERT_TRUE(tray.exported.has_value());

    tray.extra.setVisible(false);
    tray.extra.setVisible(true);
    tray.extra.setVisible(true);
    // Shown again, the item comes on a bus connection of its own.
    QStringList items;
    ASSERT_TRUE(waitUntil([&] {
        items = registeredTrayItems();
        return !items.isEmpty() && items.constLast() != tray.item;
    }));
    QDBusConnection bus = QDBusConnection::sessionBus();
    const std::optional<QString> menuPath = DBusMenuClient::menuPath(bus, items.constLast());
    ASSERT_TRUE(menuPath.has_value());
    const std::optional<DBusMenuClient::Node> layout =
        DBusMenuClient(bus, items.constLast(), *menuPath).layout();
    ASSERT_TRUE(layout.has_value());
    const QList<DBusMenuClient::Node> rows = rowsOf(*layout);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).accessibleDescription(), u"Greeting, shortcut No shortcut"_qs);
    store.setSnippets({});
}

// Counts the mouse presses that reach any of Keyquill's windows.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// On a real X server the card shows in the middle of the screen without taking the keyboard, and a click on
// it reaches the window below.
TEST(TrayEndToEnd, TheLaunchCardNeitherTakesTheKeyboardNorAClick) {
    ClickTargetWindow below(qgetenv("DISPLAY"));
    ASSERT_TRUE(below.isOpen());
    ASSERT_TRUE(below.hasFocus());
    PressCounter counter;
    qApp->installEventFilter(&counter);

    ManualScheduler scheduler;
    LaunchSplash splash{LaunchSplash::Timing(), scheduler};
    std::function<void()> departure;
    splash.schedule = [&](double, std::function<void()> action) { departure = std::move(action); };
    splash.animate = [](double, std::function<void(double)> step, std::function<void()> completion) {
        step(1);
        completion();
    };
    splash.show(LaunchMode(), false);
    ASSERT_NE(splash.panel(), nullptr);
    const QRect card = splash.panel()->geometry();
    EXPECT_EQ(card, QRect(192, 204, 640, 360));
    ASSERT_TRUE(waitUntil([&] { return splash.panel()->windowHandle()->isExposed(); }));
    // Exposed is not yet painted: the server shows the card once its colour is on the screen.
    ASSERT_TRUE(waitUntil([&] {
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return shown.pixelColor(card.left() + 200, card.top() + 60).rgb() == QColor(18, 63, 79).rgb();
    }));

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString path = QStringLiteral(KEYQUILL_SPLASH_XVFB_SCREENSHOT);
    ASSERT_TRUE(screen.save(path));
    std::printf("launch card on Xvfb: %s\n", qPrintable(path));
    EXPECT_EQ(screen.pixelColor(card.left() + 200, card.top() + 60).rgb(), QColor(18, 63, 79).rgb());
    EXPECT_EQ(screen.pixelColor(card.right() - 10, card.top() + 180).rgb(), QColor(Qt::white).rgb());
    // No compositor runs here: the corners are cut away rather than shown black.
    EXPECT_EQ(screen.pixelColor(card.left() + 1, card.top() + 1).rgb(), QColor(0x80, 0x80, 0x80).rgb());
    EXPECT_EQ(screen.pixelColor(card.right() - 1, card.bottom() - 1).rgb(), QColor(0x80, 0x80, 0x80).rgb());

    below.click(card.center());
    EXPECT_TRUE(waitUntil([&] { return below.presses() == 1; }));
    // The server sends a click's events to every client at once: after a round trip, whatever it sent this
    // program for the click has been read, and is delivered by one pass of the loop.
    QGuiApplication::sync();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.presses, 0);
    EXPECT_TRUE(below.hasFocus());

    ASSERT_TRUE(departure);
    departure();
    EXPECT_EQ(splash.panel(), nullptr);
    qApp->removeEventFilter(&counter);
}

} // namespace
