#include "app/AppServices.h"
#include "app/LaunchSplash.h"
#include "app/LaunchSplashPanel.h"
#include "app/MenuBarView.h"
#include "library/SnippetStore.h"
#include "library/StatusCenter.h"
#include "platform/AppUpdater.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/app/ClickTargetWindow.h"
#include "tests/app/DBusMenuClient.h"
#include "tests/app/FakeStatusNotifierWatcher.h"
#include "tests/support/PasteTargetWindow.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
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

// A tray icon showing `menu`, and that menu as the desktop's tray reaches it: the tray item registered after
// the ones there before.
struct ShownTray {
    explicit ShownTray(QMenu* menu) {
        icon.setContextMenu(menu);
        icon.show();
        QStringList items;
        if (!waitUntil([&] { return (items = registeredTrayItems()).size() > known; }))
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (const std::optional<QString> menuPath = DBusMenuClient::menuPath(bus, items.constLast()))
            exported.emplace(bus, items.constLast(), *menuPath);
    }

    const qsizetype known = registeredTrayItems().size();
    QSystemTrayIcon icon{trayIcon()};
    std::optional<DBusMenuClient> exported;
};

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
    const ShownTray tray(&view.content());

    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    // The tray took the menu after its rows were made: they get the tray's texts when it is next read.
    view.content();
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

// As the program does it, the tray takes the menu before its rows are made. The desktop's tray announces each
// opening, which brings the rows; a while after it closed they go, until the next opening.
TEST(TrayEndToEnd, TheDesktopsTrayGetsTheRowsWhenItOpensTheMenu) {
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
    const ShownTray tray(&view.menu());
    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    const auto rows = [&] {
        const std::optional<DBusMenuClient::Node> layout = menu->layout();
        return layout ? labels(*layout).filter(u"Greeting"_qs) : QStringList{u"no layout"_qs};
    };
    QTest::qWait(0);
    EXPECT_EQ(rows(), QStringList());

    ASSERT_TRUE(menu->aboutToShow(0));
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});
    ASSERT_TRUE(menu->closed(0));
    ASSERT_TRUE(waitUntil([&] { return bool(release); }));
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});
    release();
    EXPECT_EQ(rows(), QStringList());
    ASSERT_TRUE(menu->aboutToShow(0));
    EXPECT_EQ(rows(), QStringList{u"Greeting"_qs});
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

    // As the program does it: the tray takes the menu before its rows are built.
    MenuBarView view(store, services.statusBoard(), services.snippetsWindow(), services.updater(),
                     services.windowRequests());
    const ShownTray tray(&view.menu());
    const std::optional<DBusMenuClient>& menu = tray.exported;
    ASSERT_TRUE(menu.has_value());
    view.content();
    const std::optional<DBusMenuClient::Node> layout = menu->layout();
    services.statusBoard().setPasteError(std::nullopt);
    ASSERT_TRUE(layout.has_value());

    const QStringList shown = labels(*layout);
    EXPECT_EQ(shown.first(), u"(off) Couldn't paste <i>A_B & C</i>"_qs);
    EXPECT_EQ(shown.mid(4, names.size()), names);
    EXPECT_TRUE(shown.contains(u"Import & Export [Import…, Export…]"_qs)) << shown.join(u'\n').toStdString();
    // The exact labels for two of them: nothing of the markup is touched, and the one underscore that is not
    // doubled marks an ampersand as the access key, never a letter.
    EXPECT_EQ(layout->children.at(4).label(), u"Tom _& Jerry &amp; __under__"_qs);
    EXPECT_EQ(layout->children.at(12).label(), u"<b>bold</b>"_qs);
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
