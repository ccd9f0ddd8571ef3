#include "import_export/SnippetIO.h"
#include "library/SnippetJSON.h"
#include "tests/app/AccessibilityBusService.h"
#include "tests/app/AccessibilityTreeReader.h"
#include "tests/app/AnnouncementListener.h"
#include "tests/app/AtSpiEventRegistry.h"
#include "tests/app/KeyquillDesktopTest.h"
#include "tests/app/KeyquillProcess.h"
#include "tests/app/TrayHostOnTheBus.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <optional>

// The built program as a screen reader user meets it: everything is read from its accessibility tree on the
// accessibility bus and done through the tree's actions; only text and shortcuts are typed, as on a keyboard.

namespace {

const QString settingsTitle = QStringLiteral("Keyquill");
// P and G with Control-Option, in the stored form.
constexpr int keyCodeP = 35;
constexpr int keyCodeG = 5;
constexpr int controlOption = 4096 | 2048;
// What Qt prints when a reader meets a menu or a table it cannot read.
const QStringList unreadableWarnings{QStringLiteral("Cannot create accessible"),
                                     QStringLiteral("QAccessibleTable")};

} // namespace

class ScreenReaderProcessTest : public KeyquillDesktopTest {
protected:
    void SetUp() override {
        KeyquillDesktopTest::SetUp();
        ASSERT_TRUE(accessibilityBus.isRegistered());
        ASSERT_TRUE(eventRegistry.isRegistered());
        ASSERT_TRUE(announcements.isListening());
    }

    // The settings a later run has: Welcome seen, and the Quick Picker on Ctrl+Alt+P when asked for.
    void writeSettings(bool quickPickerShortcut) {
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/Keyquill")));
        QSettings settings(home.filePath("config/Keyquill/Keyquill.conf"), QSettings::IniFormat);
        settings.setValue("hasShownWelcome", true);
        if (quickPickerShortcut) {
            const QJsonObject values{
                {"showMenuIcon", true},
                {"playSound", false},
                {"restoreClipboard", true},
                {"restoreDelay", 0.5},
                {"quickPickerShortcut", QJsonObject{{"keyCode", keyCodeP}, {"modifiers", controlOption}}}};
            settings.setValue("preferences", QJsonDocument(values).toJson(QJsonDocument::Compact));
        }
    }

    QJsonObject storedPreferences() {
        const QSettings settings(home.filePath("config/Keyquill/Keyquill.conf"), QSettings::IniFormat);
        return QJsonDocument::fromJson(settings.value("preferences").toByteArray()).object();
    }

    QJsonArray storedSnippets() {
        const QJsonDocument library = QJsonDocument::fromJson(readFile(dataFile("snippets.json")));
        return library.isArray() ? library.array() : library.object().value("snippets").toArray();
    }

    void launch(const QString& windowTitle) {
        keyquill.emplace(home.path(), server.display());
        keyquill->start();
        reader.emplace(QDBusConnection::sessionBus(), keyquill->process.processId());
        ASSERT_NE(waitForFocusedWindow(windowTitle), 0ul)
            << keyquill->process.readAllStandardError().toStdString();
    }

    // The node once it is in the window's tree.
    AccessibilityTreeReader::Node waitForNode(const QString& windowTitle, const QString& name,
                                              const QString& role = {}) {
        AccessibilityTreeReader::Node node;
        waitUntil([&] {
            node = reader->findInWindow(windowTitle, name, role);
            return !node.isNull();
        });
        return node;
    }

    bool act(const QString& windowTitle, const QString& name, const QString& action) {
        const AccessibilityTreeReader::Node node = waitForNode(windowTitle, name);
        return !node.isNull() && reader->doAction(node, action);
    }

    bool treeHas(const QString& text) {
        return waitUntil([&] { return reader->dumpAll().contains(text); });
    }

    std::string tree() { return reader->dumpAll().toStdString(); }

    // The program's window whose title starts with `title` (the desktop may add " — Keyquill").
    AccessibilityTreeReader::Node window(const QString& title) {
        for (const AccessibilityTreeReader::Node& candidate : reader->windows()) {
            if (reader->name(candidate).startsWith(title))
                return candidate;
        }
        return {};
    }

    // Gives the node the keyboard as a reader does; asked again while a pane that has just come up still
    // settles its own focus.
    bool focus(const AccessibilityTreeReader::Node& node) {
        return waitUntil([&] { return reader->doAction(node, "SetFocus") && reader->isFocused(node); });
    }

    // The pictures shown in the window.
    QList<AccessibilityTreeReader::Node> pictures(const QString& windowTitle) {
        return shown(windowTitle, "graphic") + shown(windowTitle, "image");
    }

    // The shown nodes of the window with this role.
    QList<AccessibilityTreeReader::Node> shown(const QString& windowTitle, const QString& role) {
        QList<AccessibilityTreeReader::Node> found;
        for (const AccessibilityTreeReader::Node& node : reader->findAll(window(windowTitle), role)) {
            if (reader->isShowing(node))
                found.append(node);
        }
        return found;
    }

    // Walks every shown list and table of the window as readers do: child by child, and cell by cell with
    // the row and column headers. Answers how many views it read.
    int readListsAndTables(const QString& windowTitle) {
        int read = 0;
        for (const AccessibilityTreeReader::Node& window : reader->windows()) {
            if (reader->name(window) != windowTitle)
                continue;
            for (const QString& role : {QStringLiteral("list"), QStringLiteral("table")}) {
                for (const AccessibilityTreeReader::Node& view : reader->findAll(window, role)) {
                    if (!reader->isShowing(view))
                        continue;
                    ++read;
                    const int children = reader->childCount(view);
                    for (int index = 0; index < children; ++index)
                        reader->childAtIndex(view, index);
                    const int rows = reader->rowCount(view);
                    const int columns = reader->columnCount(view);
                    for (int row = 0; row < rows; ++row) {
                        reader->rowHeader(view, row);
                        for (int column = 0; column < columns; ++column)
                            reader->cellAt(view, row, column);
                    }
                    for (int column = 0; column < columns; ++column)
                        reader->columnHeader(view, column);
                }
            }
        }
        return read;
    }

    // Ends the program and hands back what it printed.
    QString quitKeyquill() {
        keyquill->sendSigterm();
        EXPECT_TRUE(keyquill->finish());
        return QString::fromUtf8(keyquill->process.readAllStandardError());
    }

    static void expectNoUnreadableWarnings(const QString& errors) {
        for (const QString& warning : unreadableWarnings)
            EXPECT_FALSE(errors.contains(warning)) << errors.toStdString();
    }

    const AccessibilityBusService accessibilityBus{QDBusConnection::sessionBus()};
    // A screen reader listens to the objects' events.
    const AtSpiEventRegistry eventRegistry{QDBusConnection::sessionBus(), {QStringLiteral("Object:")}};
    AnnouncementListener announcements{QDBusConnection::sessionBus()};
    std::optional<KeyquillProcess> keyquill;
    std::optional<AccessibilityTreeReader> reader;
};

TEST_F(ScreenReaderProcessTest, AQuickPickerFilterIsAnnouncedWithItsCount) {
    writeLibrary({labelled("Alpha"), labelled("Alpine"), labelled("Beta")});
    writeSettings(true);
    launch("Alpha");
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_TRUE(waitUntil([&] { return announcements.texts().contains("3 matching snippets"); }))
        << announcements.texts().join(" | ").toStdString()
        << keyquill->process.readAllStandardError().toStdString();
    ASSERT_NE(waitForFocusedWindow("Quick Picker"), 0ul);
    ASSERT_TRUE(xdotool({"type", "alp"}));
    EXPECT_TRUE(waitUntil([&] { return announcements.texts().contains("2 matching snippets"); }))
        << announcements.texts().join(" | ").toStdString();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, ChecksTogglesAndMenusDoWhatAClickDoes) {
    Snippet kept = labelled("Kept");
    kept.keyCode = keyCodeG;
    kept.modifiers = controlOption;
    writeLibrary({kept});
    writeSettings(false);
    launch("Kept");

    // History's toolbar button shows the history pane.
    ASSERT_TRUE(act("Kept", "History", "Toggle")) << tree();
    EXPECT_TRUE(treeHas("Keeps your last 5 saved versions")) << tree();

    // The shortcut row's menu opens without holding the reader, and is read before it opens.
    const AccessibilityTreeReader::Node change = waitForNode("Kept", "Change shortcut");
    ASSERT_FALSE(change.isNull()) << tree();
    EXPECT_EQ(reader->roleName(change), "button with drop down");
    const AccessibilityTreeReader::Node clear = reader->find(change, "Clear shortcut");
    ASSERT_FALSE(clear.isNull()) << reader->dump(change).toStdString();
    ASSERT_TRUE(reader->doAction(change, "ShowMenu"));
    ASSERT_TRUE(waitUntil([&] { return reader->isShowing(clear); })) << reader->dump(change).toStdString();
    // Highlighting the item tells the reader which child of the menu has the focus.
    ASSERT_TRUE(xdotool({"key", "Down"}));
    ASSERT_TRUE(reader->doAction(clear, "Press"));
    EXPECT_TRUE(waitUntil([&] {
        const QJsonArray snippets = storedSnippets();
        return snippets.size() == 1 && !snippets.at(0).toObject().contains("keyCode");
    })) << readFile(dataFile("snippets.json")).toStdString();

    // Settings: each toggle changes the stored setting, as a click does.
    ASSERT_TRUE(act("Kept", "Settings…", "Press")) << tree();
    const AccessibilityTreeReader::Node login =
        waitForNode(settingsTitle, "Open Keyquill at login", "check box");
    ASSERT_FALSE(login.isNull()) << tree();
    ASSERT_TRUE(reader->doAction(login, "Toggle"));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(home.filePath("config/autostart/keyquill.desktop")); }));
    EXPECT_TRUE(reader->isChecked(login));
    const struct {
        const char* pane;
        const char* name;
        const char* key;
    } toggles[] = {{"General", "Play a sound when a snippet is pasted", "playSound"},
                   {"Pasting", "Restore clipboard after pasting", "restoreClipboard"}};
    for (const auto& toggle : toggles) {
        SCOPED_TRACE(toggle.name);
        ASSERT_TRUE(act(settingsTitle, toggle.pane, "Toggle")) << tree();
        const AccessibilityTreeReader::Node box = waitForNode(settingsTitle, toggle.name, "check box");
        ASSERT_FALSE(box.isNull()) << tree();
        const bool before = reader->isChecked(box);
        ASSERT_TRUE(reader->doAction(box, "Toggle"));
        EXPECT_TRUE(waitUntil([&] {
            const QJsonObject stored = storedPreferences();
            return stored.contains(toggle.key) && stored.value(toggle.key).toBool() != before;
        })) << QJsonDocument(storedPreferences()).toJson().toStdString();
        EXPECT_NE(reader->isChecked(box), before);
    }
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, WhatIsShownIsInTheTree) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    launch("Kept");

    // The empty list says why it is empty.
    const AccessibilityTreeReader::Node search = waitForNode("Kept", "Search", "text");
    ASSERT_FALSE(search.isNull()) << tree();
    ASSERT_TRUE(reader->setText(search, "zzz"));
    EXPECT_TRUE(treeHas("label: No matching snippets")) << tree();

    // The recorders are read with the shortcut they hold, the Help picker by its name.
    ASSERT_TRUE(act({}, "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "Shortcuts", "Toggle")) << tree();
    const AccessibilityTreeReader::Node recorder = waitForNode(settingsTitle, "Open Quick Picker shortcut");
    ASSERT_FALSE(recorder.isNull()) << tree();
    EXPECT_TRUE(reader->description(recorder).startsWith("Click to set"))
        << reader->description(recorder).toStdString();
    ASSERT_TRUE(reader->doAction(recorder, "Press"));
    ASSERT_TRUE(waitUntil([&] { return reader->description(recorder).startsWith("Press keys"); }))
        << reader->description(recorder).toStdString();
    // Starting to record is heard, as in the Snippets window.
    EXPECT_TRUE(waitUntil([&] {
        return announcements.texts().contains("Press a shortcut. Escape to cancel.");
    })) << announcements.texts().join(" | ").toStdString();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    EXPECT_TRUE(waitUntil([&] { return reader->description(recorder).startsWith("Ctrl+Alt+P"); }))
        << reader->description(recorder).toStdString();

    ASSERT_TRUE(act(settingsTitle, "Help", "Toggle")) << tree();
    const AccessibilityTreeReader::Node topics = waitForNode(settingsTitle, "Getting started", "combo box");
    ASSERT_FALSE(topics.isNull()) << tree();
    EXPECT_EQ(reader->description(topics), "Help topic");
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, HelpIsHeardWhereTheKeyboardIs) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    launch("Kept");
    ASSERT_TRUE(act("Kept", "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "Help", "Toggle")) << tree();

    // The topic picker is read by its topic; a change by the arrow keys renames it, which readers speak.
    // Found anew and the window given the keyboard on every try: on a busy machine the pane that has just
    // come up may still replace its controls, and the window may not have the keyboard yet.
    AccessibilityTreeReader::Node topics;
    ASSERT_TRUE(waitUntil([&] {
        topics = reader->findInWindow(settingsTitle, "Getting started", "combo box");
        return !topics.isNull() && waitForFocusedWindow(settingsTitle) != 0 &&
               reader->doAction(topics, "SetFocus") && reader->isFocused(topics);
    })) << tree();
    ASSERT_TRUE(xdotool({"key", "Down"}));
    EXPECT_TRUE(waitUntil([&] {
        return reader->name(topics) == "Choosing shortcuts" &&
               announcements.renamedObjects().contains(topics.path);
    })) << reader->name(topics).toStdString()
        << " " << announcements.renamedObjects().join(" ").toStdString();
    ASSERT_TRUE(xdotool({"key", "Down", "Down", "Down"}));
    ASSERT_TRUE(waitUntil([&] { return reader->name(topics) == "Troubleshooting"; }))
        << reader->name(topics).toStdString();

    // "Run check again" keeps the keyboard, the same button stays, and the result is heard.
    const AccessibilityTreeReader::Node again = waitForNode(settingsTitle, "Run check again", "push button");
    ASSERT_FALSE(again.isNull()) << tree();
    ASSERT_TRUE(focus(again)) << tree();
    const qsizetype heardBefore = announcements.texts().size();
    ASSERT_TRUE(reader->doAction(again, "Press"));
    EXPECT_TRUE(waitUntil([&] {
        const QStringList heard = announcements.texts().mid(heardBefore);
        return !heard.isEmpty() && heard.constFirst().startsWith("Everything looks good.");
    })) << announcements.texts().join(" | ").toStdString();
    EXPECT_TRUE(reader->isFocused(again)) << tree();
    EXPECT_EQ(reader->name(again), "Run check again");
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, AColumnHeadersPressSortsAndADropDownItemsPressChoosesIt) {
    writeLibrary({labelled("Beta"), labelled("Alpha")});
    writeSettings(false);
    launch("Beta");
    ASSERT_TRUE(act({}, "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();

    // Statistics: the Snippet header's Press sorts by name, and a second Press turns the order around.
    ASSERT_TRUE(act(settingsTitle, "Statistics", "Toggle")) << tree();
    const AccessibilityTreeReader::Node table = waitForNode(settingsTitle, "", "table");
    ASSERT_FALSE(table.isNull()) << tree();
    const auto names = [&] {
        QStringList read;
        for (int row = 0; row < reader->rowCount(table); ++row)
            read.append(reader->name(reader->cellAt(table, row, 0)));
        return read;
    };
    for (const QStringList& order : {QStringList{"Alpha", "Beta"}, QStringList{"Beta", "Alpha"}}) {
        SCOPED_TRACE(order.join(", ").toStdString());
        // Found anew: a new order makes the table's children anew.
        const AccessibilityTreeReader::Node header = reader->find(table, "Snippet", "column header");
        ASSERT_FALSE(header.isNull()) << reader->dump(table).toStdString();
        ASSERT_TRUE(reader->doAction(header, "Press")) << reader->dump(table).toStdString();
        EXPECT_TRUE(waitUntil([&] { return names() == order; })) << names().join(", ").toStdString();
    }

    // Pasting: an item of the open delay list is chosen by its Press, as by a click, and the list closes.
    ASSERT_TRUE(act(settingsTitle, "Pasting", "Toggle")) << tree();
    const AccessibilityTreeReader::Node delay = waitForNode(settingsTitle, "0.35 s", "combo box");
    ASSERT_FALSE(delay.isNull()) << tree();
    const AccessibilityTreeReader::Node longer = reader->find(delay, "0.5 s", "list item");
    ASSERT_FALSE(longer.isNull()) << reader->dump(delay).toStdString();
    ASSERT_TRUE(reader->doAction(delay, "ShowMenu"));
    ASSERT_TRUE(waitUntil([&] { return reader->isShowing(longer); })) << reader->dump(delay).toStdString();
    ASSERT_TRUE(reader->doAction(longer, "Press")) << reader->dump(delay).toStdString();
    EXPECT_TRUE(waitUntil([&] { return storedPreferences().value("restoreDelay").toDouble() == 0.5; }))
        << QJsonDocument(storedPreferences()).toJson().toStdString();
    const AccessibilityTreeReader::Node list = reader->find(delay, "", "list");
    ASSERT_FALSE(list.isNull()) << reader->dump(delay).toStdString();
    EXPECT_TRUE(waitUntil([&] { return reader->name(delay) == "0.5 s" && !reader->isShowing(list); }))
        << reader->dump(delay).toStdString();
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, HistoryRowsArePressedAndListedNewestFirst) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    launch("Kept");
    ASSERT_TRUE(act("Kept", "History", "Toggle")) << tree();
    ASSERT_TRUE(treeHas("No saved versions yet")) << tree();
    const auto versionRows = [&] {
        QList<AccessibilityTreeReader::Node> rows;
        for (const AccessibilityTreeReader::Node& button : shown("Kept", "push button")) {
            if (reader->name(button).startsWith("Version "))
                rows.append(button);
        }
        return rows;
    };
    const auto rowNumbers = [&] {
        QStringList numbers;
        for (const AccessibilityTreeReader::Node& row : versionRows())
            numbers.append(reader->name(row).section(QLatin1Char('.'), 0, 0));
        return numbers;
    };
    // The first save keeps the text before it too; the second adds the newest version after the others.
    for (const char* typed : {"1", "2"}) {
        ASSERT_TRUE(focus(waitForNode("Kept", "Text to paste", "text"))) << tree();
        ASSERT_TRUE(xdotool({"key", "ctrl+End"}));
        ASSERT_TRUE(xdotool({"type", typed}));
        ASSERT_TRUE(xdotool({"key", "ctrl+s"}));
        ASSERT_TRUE(waitUntil([&] {
            return rowNumbers().contains(typed[0] == '1' ? "Version 2" : "Version 3");
        })) << tree();
    }
    EXPECT_EQ(rowNumbers(), (QStringList{"Version 3", "Version 2", "Version 1"})) << tree();

    // Press selects the row, as a click does: the comparison opens and the row reads selected.
    const QList<AccessibilityTreeReader::Node> rows = versionRows();
    ASSERT_EQ(rows.size(), 3) << tree();
    for (const AccessibilityTreeReader::Node& row : rows) {
        EXPECT_TRUE(reader->isSelectable(row));
        EXPECT_FALSE(reader->isSelected(row));
    }
    ASSERT_TRUE(reader->doAction(rows.at(1), "Press"));
    ASSERT_TRUE(treeHas("Back to Editing")) << tree();
    EXPECT_TRUE(waitUntil([&] { return reader->isSelected(rows.at(1)); })) << tree();
    EXPECT_FALSE(reader->isSelected(rows.at(0)));
    // The picker names itself; its caption is for the eye only.
    EXPECT_FALSE(waitForNode("Kept", "Compare with").isNull()) << tree();
    EXPECT_FALSE(reader->dump(window("Kept")).contains("label: Compare with")) << tree();
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, DecorationsAreLeftOutAndTheTreeFollowsTheDrawing) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    launch("Kept");

    // The search field's clear button has a name.
    const AccessibilityTreeReader::Node search = waitForNode("Kept", "Search", "text");
    ASSERT_FALSE(search.isNull()) << tree();
    ASSERT_TRUE(reader->setText(search, "zzz"));
    EXPECT_FALSE(waitForNode({}, "Clear search", "push button").isNull()) << tree();
    ASSERT_TRUE(reader->setText(search, ""));

    // Find by Shortcut's Esc hint is for the eye; the recorder tells readers what to press.
    ASSERT_TRUE(act({}, "Find by Shortcut", "Press")) << tree();
    ASSERT_TRUE(waitUntil([&] {
        return announcements.texts().contains("Press a shortcut. Escape to cancel.");
    })) << announcements.texts().join(" | ").toStdString();
    EXPECT_FALSE(reader->dumpAll().contains("label: Esc")) << tree();
    ASSERT_TRUE(xdotool({"key", "Escape"}));

    // Settings' panes show no picture to readers.
    ASSERT_TRUE(act({}, "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "Statistics", "Toggle")) << tree();
    ASSERT_FALSE(waitForNode(settingsTitle, "Usage").isNull()) << tree();
    EXPECT_EQ(pictures(settingsTitle).size(), 0) << reader->dump(window(settingsTitle)).toStdString();

    // Each tile is one text; the brand footer comes after the content, as drawn.
    const AccessibilityTreeReader::Node tile =
        waitForNode(settingsTitle, "Last 7 days, 0 pastes · 0 snippets.");
    ASSERT_FALSE(tile.isNull()) << tree();
    EXPECT_EQ(reader->roleName(tile), "label");
    EXPECT_EQ(reader->childCount(tile), 0);
    const QString statistics = reader->dump(window(settingsTitle));
    EXPECT_LT(statistics.indexOf("Stored only on this computer"), statistics.lastIndexOf("Ostrevane"))
        << statistics.toStdString();
    EXPECT_NE(statistics.indexOf("Stored only on this computer"), -1) << statistics.toStdString();

    for (const char* pane : {"About", "Help"}) {
        SCOPED_TRACE(pane);
        ASSERT_TRUE(act(settingsTitle, pane, "Toggle")) << tree();
        ASSERT_TRUE(waitUntil([&] {
            return reader->dump(window(settingsTitle))
                .contains(pane == QString("About") ? "Privacy Policy" : "Help topic");
        })) << tree();
        EXPECT_EQ(pictures(settingsTitle).size(), 0) << reader->dump(window(settingsTitle)).toStdString();
    }
    const AccessibilityTreeReader::Node topics = waitForNode(settingsTitle, "Getting started", "combo box");
    ASSERT_FALSE(topics.isNull()) << tree();
    ASSERT_TRUE(focus(topics)) << tree();
    ASSERT_TRUE(xdotool({"key", "Down", "Down", "Down", "Down"}));
    ASSERT_FALSE(waitForNode(settingsTitle, "Run check again").isNull()) << tree();
    EXPECT_EQ(pictures(settingsTitle).size(), 0) << reader->dump(window(settingsTitle)).toStdString();

    // Welcome: no icon, status dot or step number.
    ASSERT_TRUE(xdotool({"key", "Up", "Up", "Up", "Up"}));
    ASSERT_TRUE(act(settingsTitle, "Show welcome again", "Press")) << tree();
    ASSERT_FALSE(waitForNode("Welcome to Keyquill", "Step 1").isNull()) << tree();
    const QString welcome = reader->dump(window("Welcome to Keyquill"));
    EXPECT_EQ(pictures("Welcome to Keyquill").size(), 0) << welcome.toStdString();
    EXPECT_FALSE(welcome.contains("label: 1\n") || welcome.contains("label: 2\n")) << welcome.toStdString();
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, UnderTheGtkThemeOnlyOneBridgeRegisters) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    keyquill.emplace(home.path(), server.display());
    QProcessEnvironment environment = keyquill->process.processEnvironment();
    environment.insert("QT_QPA_PLATFORMTHEME", "gtk3");
    keyquill->process.setProcessEnvironment(environment);
    keyquill->start();
    reader.emplace(QDBusConnection::sessionBus(), keyquill->process.processId());
    ASSERT_NE(waitForFocusedWindow("Kept"), 0ul) << keyquill->process.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !reader->findInWindow("Kept", "History").isNull(); })) << tree();
    EXPECT_EQ(reader->registrationCount(), 1);
    quitKeyquill();
}

TEST_F(ScreenReaderProcessTest, ANewUserWorksThroughTheTreeAndHearsTheQuickPicker) {
    writeLibrary({labelled("Alpha"), labelled("Beta")});
    writeSettings(false);
    launch("Alpha");

    // A new snippet, named by typing; its shortcut recorded from "Change…".
    ASSERT_TRUE(act("Alpha", "New Snippet", "Press")) << tree();
    ASSERT_TRUE(waitUntil([&] { return storedSnippets().size() == 3; }));
    ASSERT_TRUE(act({}, "Snippet name", "SetFocus")) << tree();
    ASSERT_TRUE(xdotool({"type", "Greeting"}));
    ASSERT_TRUE(waitUntil([&] { return labelsIn(readFile(dataFile("snippets.json"))).contains("Greeting"); }))
        << readFile(dataFile("snippets.json")).toStdString();
    ASSERT_TRUE(act("Greeting", "Change shortcut", "Press")) << tree();
    ASSERT_TRUE(treeHas("Press keys")) << tree();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+g"}));
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonValue& snippet : storedSnippets()) {
            if (snippet.toObject().value("label") == "Greeting")
                return snippet.toObject().value("keyCode").toInt() == keyCodeG;
        }
        return false;
    })) << readFile(dataFile("snippets.json")).toStdString();

    // History.
    ASSERT_TRUE(act("Greeting", "History", "Toggle")) << tree();
    ASSERT_TRUE(treeHas("Keeps your last 5 saved versions")) << tree();

    // The Quick Picker's shortcut, recorded in Settings.
    ASSERT_TRUE(act("Greeting", "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "Shortcuts", "Toggle")) << tree();
    ASSERT_TRUE(act(settingsTitle, "Open Quick Picker shortcut", "Press")) << tree();
    ASSERT_TRUE(treeHas("Press keys")) << tree();
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_TRUE(waitUntil([&] {
        return storedPreferences().value("quickPickerShortcut").toObject().value("keyCode").toInt() ==
               keyCodeP;
    })) << QJsonDocument(storedPreferences()).toJson().toStdString();

    // The Quick Picker opens on it; a filter is heard with its count.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_TRUE(waitUntil([&] { return announcements.texts().contains("3 matching snippets"); }))
        << announcements.texts().join(" | ").toStdString();
    ASSERT_NE(waitForFocusedWindow("Quick Picker"), 0ul);
    ASSERT_TRUE(xdotool({"type", "gree"}));
    EXPECT_TRUE(waitUntil([&] { return announcements.texts().contains("1 matching snippet"); }))
        << announcements.texts().join(" | ").toStdString();
    ASSERT_TRUE(xdotool({"key", "Escape"}));
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, ListsAndTablesAnswerEveryChildAndCellAReaderAsksFor) {
    writeLibrary({labelled("Kept"), labelled("Other")});
    writeSettings(true);
    const QString importFile = home.filePath("in.json");
    {
        QFile file(importFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SnippetJSON::encodeArray({labelled("First"), labelled("Second")}, false));
    }
    launch("Kept");

    // The sidebar list, full and empty.
    EXPECT_EQ(readListsAndTables("Kept"), 1) << tree();
    const AccessibilityTreeReader::Node list = waitForNode("Kept", "Snippets", "list");
    ASSERT_FALSE(list.isNull()) << tree();
    EXPECT_EQ(reader->childCount(list), 2) << reader->dump(list).toStdString();
    const AccessibilityTreeReader::Node search = waitForNode("Kept", "Search", "text");
    ASSERT_TRUE(reader->setText(search, "zzz"));
    ASSERT_TRUE(waitUntil([&] { return reader->childCount(list) == 0; }));
    readListsAndTables("Kept");
    ASSERT_TRUE(reader->setText(search, ""));

    // The table, full and empty.
    ASSERT_TRUE(act("Kept", "Table", "Toggle")) << tree();
    ASSERT_FALSE(waitForNode("Kept", "Snippets", "table").isNull()) << tree();
    readListsAndTables("Kept");
    ASSERT_TRUE(reader->setText(search, "zzz"));
    ASSERT_TRUE(treeHas("label: No matching snippets")) << tree();
    readListsAndTables("Kept");
    ASSERT_TRUE(reader->setText(search, ""));

    // The Quick Picker's rows.
    ASSERT_TRUE(xdotool({"key", "ctrl+alt+p"}));
    ASSERT_NE(waitForFocusedWindow("Quick Picker"), 0ul);
    ASSERT_FALSE(waitForNode("Quick Picker", "Kept, shortcut No shortcut").isNull()) << tree();
    EXPECT_GE(readListsAndTables("Quick Picker"), 1) << tree();
    ASSERT_TRUE(xdotool({"key", "Escape"}));

    // Statistics, with no use counted yet.
    ASSERT_TRUE(act("Kept", "Statistics", "Press")) << tree();
    ASSERT_FALSE(waitForNode(settingsTitle, "Usage").isNull()) << tree();
    EXPECT_GE(readListsAndTables(settingsTitle), 1) << tree();

    // The import preview.
    ASSERT_TRUE(act("Kept", "Import & Export", "ShowMenu")) << tree();
    ASSERT_TRUE(act({}, "Import Snippets…", "Press")) << tree();
    ASSERT_TRUE(chooseInFileDialog(SnippetIO::importDialogTitle, importFile))
        << keyquill->process.readAllStandardError().toStdString();
    ASSERT_FALSE(waitForNode("Import Snippets", "Import First, New").isNull()) << tree();
    EXPECT_GE(readListsAndTables("Import Snippets"), 1) << tree();
    ASSERT_TRUE(xdotool({"key", "Escape"}));

    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, TogglingTheTrayIconAsksFirstAndTheViewPickerSwitchesViews) {
    // Qt decides at start whether there is a tray: the tray comes first.
    const TrayHostOnTheBus tray;
    ASSERT_TRUE(tray.isRegistered());
    writeLibrary({labelled("Kept")});
    writeSettings(true);
    keyquill.emplace(home.path(), server.display());
    keyquill->start();
    reader.emplace(QDBusConnection::sessionBus(), keyquill->process.processId());
    // With its tray icon shown, Keyquill opens no window by itself: a second launch asks for the Snippets
    // window, as the applications menu does.
    ASSERT_TRUE(waitUntil([&] { return !tray.items().isEmpty(); }))
        << keyquill->process.readAllStandardError().toStdString();
    KeyquillProcess second(home.path(), server.display());
    second.start();
    ASSERT_TRUE(second.finish());
    ASSERT_NE(waitForFocusedWindow("Kept"), 0ul) << keyquill->process.readAllStandardError().toStdString();

    // The view picker's Toggle shows the table, and the list again, as its clicks do.
    ASSERT_TRUE(act("Kept", "Table", "Toggle")) << tree();
    const AccessibilityTreeReader::Node table = waitForNode("Kept", "Snippets", "table");
    ASSERT_FALSE(table.isNull()) << tree();
    ASSERT_TRUE(waitUntil([&] { return reader->isShowing(table); })) << tree();
    ASSERT_TRUE(act("Kept", "List", "Toggle")) << tree();
    const AccessibilityTreeReader::Node list = waitForNode("Kept", "Snippets", "list");
    ASSERT_FALSE(list.isNull()) << tree();
    EXPECT_TRUE(waitUntil([&] { return reader->isShowing(list) && !reader->isShowing(table); })) << tree();

    ASSERT_TRUE(act("Kept", "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "General", "Toggle")) << tree();
    const AccessibilityTreeReader::Node icon = waitForNode(settingsTitle, "Show icon in tray", "check box");
    ASSERT_FALSE(icon.isNull()) << tree();
    ASSERT_TRUE(reader->isChecked(icon));

    // Toggle asks, as a click does; Cancel keeps the icon.
    ASSERT_TRUE(reader->doAction(icon, "Toggle"));
    ASSERT_TRUE(treeHas("Hide the tray icon?")) << tree();
    EXPECT_TRUE(storedPreferences().value("showMenuIcon").toBool());
    EXPECT_TRUE(reader->isChecked(icon));
    ASSERT_TRUE(act({}, "Cancel", "Press")) << tree();
    ASSERT_TRUE(waitUntil([&] { return !reader->dumpAll().contains("Hide the tray icon?"); })) << tree();
    EXPECT_TRUE(storedPreferences().value("showMenuIcon").toBool());
    EXPECT_TRUE(reader->isChecked(icon));

    // Asked again and confirmed, the setting changes.
    ASSERT_TRUE(reader->doAction(icon, "Toggle"));
    ASSERT_TRUE(treeHas("Hide the tray icon?")) << tree();
    ASSERT_TRUE(act({}, "Hide icon", "Press")) << tree();
    EXPECT_TRUE(waitUntil([&] { return !storedPreferences().value("showMenuIcon").toBool(); }))
        << QJsonDocument(storedPreferences()).toJson().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !reader->isChecked(icon); }));

    // Turning it on again asks nothing.
    ASSERT_TRUE(reader->doAction(icon, "Toggle"));
    EXPECT_TRUE(waitUntil([&] { return storedPreferences().value("showMenuIcon").toBool(); }))
        << QJsonDocument(storedPreferences()).toJson().toStdString();
    EXPECT_FALSE(reader->dumpAll().contains("Hide the tray icon?"));
    expectNoUnreadableWarnings(quitKeyquill());
}

TEST_F(ScreenReaderProcessTest, ImportRowsToggleAndLinksOpenThroughTheirActions) {
    writeLibrary({labelled("Kept")});
    writeSettings(false);
    const QString importFile = home.filePath("in.json");
    {
        QFile file(importFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(SnippetJSON::encodeArray({labelled("First"), labelled("Second")}, false));
    }
    // Links open through the test's own xdg-open, which only writes down what it was given.
    ASSERT_TRUE(QDir().mkpath(home.filePath("bin")));
    const QString openedFile = home.filePath("opened.txt");
    {
        QFile opener(home.filePath("bin/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write(("#!/bin/sh\necho \"$1\" >> '" + openedFile + "'\n").toUtf8());
        opener.close();
        ASSERT_TRUE(
            opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    keyquill.emplace(home.path(), server.display());
    QProcessEnvironment environment = keyquill->process.processEnvironment();
    environment.insert("PATH", home.filePath("bin") + ':' + environment.value("PATH"));
    keyquill->process.setProcessEnvironment(environment);
    keyquill->start();
    reader.emplace(QDBusConnection::sessionBus(), keyquill->process.processId());
    ASSERT_NE(waitForFocusedWindow("Kept"), 0ul) << keyquill->process.readAllStandardError().toStdString();

    // A row's Toggle unticks it, as a click on its check box does.
    ASSERT_TRUE(act("Kept", "Import & Export", "ShowMenu")) << tree();
    ASSERT_TRUE(act({}, "Import Snippets…", "Press")) << tree();
    ASSERT_TRUE(chooseInFileDialog(SnippetIO::importDialogTitle, importFile))
        << keyquill->process.readAllStandardError().toStdString();
    ASSERT_FALSE(waitForNode("Import Snippets", "Import 2 snippets").isNull()) << tree();
    ASSERT_TRUE(act("Import Snippets", "Import First, New", "Toggle")) << tree();
    EXPECT_FALSE(waitForNode("Import Snippets", "Import 1 snippet").isNull()) << tree();
    ASSERT_TRUE(xdotool({"key", "Escape"}));

    // About's links and the maker's name are links whose Press opens them.
    ASSERT_TRUE(act("Kept", "Settings…", "Press")) << tree();
    ASSERT_NE(waitForFocusedWindow(settingsTitle), 0ul) << tree();
    ASSERT_TRUE(act(settingsTitle, "About", "Toggle")) << tree();
    const AccessibilityTreeReader::Node maker = waitForNode(settingsTitle, "Ostrevane", "link");
    ASSERT_FALSE(maker.isNull()) << tree();
    ASSERT_TRUE(reader->doAction(maker, "Press"));
    ASSERT_TRUE(act(settingsTitle, "Privacy Policy", "Press")) << tree();
    EXPECT_TRUE(waitUntil([&] {
        const QByteArray opened = readFile(openedFile);
        return opened.contains("/keyquill/privacy/") && opened.count('\n') == 2;
    })) << readFile(openedFile).toStdString();
    expectNoUnreadableWarnings(quitKeyquill());
}
