/*
 * Drives PreferencesModel through its callbacks, with in-memory hot keys, a snippet store and a
 * login item behind them, and then its stored form in real settings files. A change goes in
 * through setValues(), which registers the shortcuts, puts a refused one back, announces the error
 * and hands the resulting values to save. Launch is a separate path: registerAllShortcuts() tries
 * what is stored and leaves the values alone even when registration fails. The storage tests use a
 * temporary folder and a status board, where a failed save leaves its message.
 */
#include "preferences/PreferencesModel.h"
#include "tests/hotkeys/HotKeyRig.h"
#include "tests/preferences/FakeLoginItem.h"
#include "tests/support/QStringPrinting.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using namespace keys;

namespace {

const QString invalidMessage = QStringLiteral("Choose a shortcut with Ctrl, Alt or Super.");
const QString mustDifferMessage =
    QStringLiteral("The Quick Picker and Snippets window shortcuts must be different.");

// The model with its operations on the in-memory hot keys and library; saves and announcements recorded.
struct PreferencesRig {
    // Declared before the model so that they are destroyed after it: the model's callbacks and its
    // login service refer to them.
    HotKeyRig hotKeys;
    FakeLoginItem loginItem;
    std::vector<PreferenceValues> saved;
    QStringList announced;
    std::unique_ptr<PreferencesModel> model;

    // The callbacks capture this rig's address, so a rig has to stay where it was built. Nothing
    // is registered here; a test that needs the launch state calls registerAllShortcuts() itself.
    explicit PreferencesRig(const PreferenceValues& values = {}, const QList<Snippet>& library = {}) {
        hotKeys.store->setSnippets(library);
        model = std::make_unique<PreferencesModel>(values, loginItem.service());
        model->announce = [this](const QString& text) { announced << text; };
        model->save = [this](const PreferenceValues& stored) { saved.push_back(stored); };
        model->registerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
            return hotKeys.window.registerShortcut(shortcut);
        };
        model->registerQuickPickerShortcut = [this](const std::optional<WindowShortcut>& shortcut) {
            return hotKeys.picker.registerShortcut(shortcut);
        };
        model->snippets = [this] { return hotKeys.store->snippets(); };
        // Registers the store's whole snippet list again, which lets a snippet pick up a
        // combination that a shortcut has just given up.
        model->updateSnippetRegistrations = [this] {
            hotKeys.manager.registerSnippets(hotKeys.store->snippets());
        };
    }

    // Edits a copy of the current values and assigns it whole, so that even a change to one field
    // takes the full setValues() path.
    void change(const std::function<void(PreferenceValues&)>& edit) {
        PreferenceValues values = model->values();
        edit(values);
        model->setValues(values);
    }
};

// The other fields keep their defaults, so the result serves both as a starting value and as the
// exact value expected after a revert.
PreferenceValues withShortcuts(std::optional<WindowShortcut> window, std::optional<WindowShortcut> picker) {
    PreferenceValues values;
    values.windowShortcut = window;
    values.quickPickerShortcut = picker;
    return values;
}

TEST(PreferencesModel, PutsARefusedShortcutBackAndAnnouncesWhy) {
    const WindowShortcut window{s, command | option};
    const WindowShortcut picker{space, control};
    const WindowShortcut snippetCombo{k, command};
    const WindowShortcut takenElsewhere{j, control | shift};
    struct Case {
        const char* name;
        bool changesPicker;
        WindowShortcut wanted;
        QString message;
    };
    // Each row gives one reason for refusal and its exact sentence. A clash with the other
    // shortcut has its own message and isn't reported as a combination in use. Shift alone and an
    // unknown key code share the invalid message.
    const std::vector<Case> cases = {
        {"picker equal to the window shortcut", true, window, mustDifferMessage},
        {"picker equal to a snippet's", true, snippetCombo,
         u"The Quick Picker shortcut Super+K couldn't be registered because the snippet \u201CEmail "
         u"signature\u201D already uses it."_qs},
        {"picker with shift only", true, {k, shift}, invalidMessage},
        {"picker taken by another application", true, takenElsewhere,
         u"The Quick Picker shortcut Ctrl+Shift+J couldn't be registered. Another application may be using "
         u"it."_qs},
        {"window equal to the picker", false, picker, mustDifferMessage},
        {"window taken by another application", false, takenElsewhere,
         u"The window shortcut Ctrl+Shift+J couldn't be registered. Another application may be using it."_qs},
        {"window equal to a snippet's", false, snippetCombo,
         u"The window shortcut Super+K couldn't be registered because the snippet \u201CEmail "
         u"signature\u201D "
         u"already uses it."_qs},
        {"window with only shift", false, {k, shift}, invalidMessage},
        {"window with an unknown key", false, {200, command}, invalidMessage},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PreferencesRig rig(withShortcuts(window, picker), {makeSnippet("Email signature", k, command)});
        // Marked as taken before launch, but neither starting shortcut uses this combination.
        // Launch therefore succeeds, and an error seen later can only come from the change.
        rig.hotKeys.backend.setTakenByOtherApplication(int(j), int(control | shift), true);
        rig.model->registerAllShortcuts();
        ASSERT_FALSE(rig.model->shortcutError().has_value());
        // Created after launch so that it counts only what the change below causes.
        QSignalSpy valueChanges(rig.model.get(), &PreferencesModel::valuesChanged);

        rig.change([&](PreferenceValues& values) {
            (test.changesPicker ? values.quickPickerShortcut : values.windowShortcut) = test.wanted;
        });

        EXPECT_EQ(rig.model->values(), withShortcuts(window, picker));
        // Putting the values back isn't enough: the old combinations must also be the ones
        // registered, or the settings would show a shortcut that doesn't work.
        EXPECT_EQ(rig.hotKeys.window.registeredShortcut(), window);
        EXPECT_EQ(rig.hotKeys.picker.registeredShortcut(), picker);
        EXPECT_EQ(rig.model->shortcutError(), test.message);
        EXPECT_EQ(rig.announced, QStringList{test.message});
        // The assignment and the one that put the shortcut back; the restored values are saved.
        EXPECT_EQ(valueChanges.count(), 2);
        // Two value changes but one save: the refused shortcut never reaches save, so a restart in
        // between couldn't bring it back.
        ASSERT_EQ(rig.saved.size(), 1u);
        EXPECT_EQ(rig.saved.back(), withShortcuts(window, picker));
        // The flag must be down again once setValues() returns, since it describes only the
        // assignment that puts the old shortcut back.
        EXPECT_FALSE(rig.model->revertingShortcut());
    }
}

TEST(PreferencesModel, AnAcceptedShortcutIsRegisteredAndTheSnippetHotKeysFollow) {
    // At launch the picker holds a snippet's combination, so that snippet's hot key fails.
    PreferencesRig rig(withShortcuts(std::nullopt, WindowShortcut{k, command}),
                       {makeSnippet("Email signature", k, command)});
    // Shortcuts are registered before snippets, so the picker wins the shared combination. The
    // loser is reported on the board as a conflicted snippet, not as a shortcut error.
    rig.model->registerAllShortcuts();
    const QUuid snippetID = rig.hotKeys.store->snippets().at(0).id;
    EXPECT_FALSE(rig.model->shortcutError().has_value());
    EXPECT_EQ(rig.hotKeys.picker.registeredShortcut(), (WindowShortcut{k, command}));
    EXPECT_EQ(rig.hotKeys.board.conflictedSnippetIDs(), QSet<QUuid>{snippetID});
    EXPECT_EQ(rig.hotKeys.board.registrationErrorCode(), -9878);

    // The picker moves to option and lets go of the command combination. Registering the snippets
    // again then succeeds, which clears both the conflict and the error code.
    rig.change([](PreferenceValues& values) { values.quickPickerShortcut = WindowShortcut{k, option}; });
    EXPECT_EQ(rig.hotKeys.picker.registeredShortcut(), (WindowShortcut{k, option}));
    EXPECT_TRUE(rig.hotKeys.board.conflictedSnippetIDs().isEmpty());
    EXPECT_EQ(rig.hotKeys.board.registrationErrorCode(), 0);
    // The picker no longer holds this combination, so the grab now belongs to the snippet.
    EXPECT_TRUE(rig.hotKeys.backend.isGrabbed(int(k), int(command)));
    EXPECT_FALSE(rig.model->shortcutError().has_value());
    EXPECT_TRUE(rig.announced.isEmpty());

    rig.change([](PreferenceValues& values) { values.windowShortcut = WindowShortcut{j, command}; });
    EXPECT_EQ(rig.hotKeys.window.registeredShortcut(), (WindowShortcut{j, command}));
    // An empty shortcut is a valid choice: it releases the grab and raises no error.
    rig.change([](PreferenceValues& values) { values.windowShortcut.reset(); });
    EXPECT_FALSE(rig.hotKeys.window.registeredShortcut().has_value());
    EXPECT_FALSE(rig.hotKeys.backend.isGrabbed(int(j), int(command)));
    EXPECT_FALSE(rig.model->shortcutError().has_value());
    EXPECT_TRUE(rig.announced.isEmpty());
    // One save for each of the three accepted changes; launch added none.
    EXPECT_EQ(rig.saved.size(), 3u);
}

TEST(PreferencesModel, AnnouncesANewErrorOnlyAndNeverAClearing) {
    PreferencesRig rig;
    rig.model->registerAllShortcuts();
    const auto refuse = [&] {
        rig.change([](PreferenceValues& values) { values.windowShortcut = {k, shift}; });
    };

    refuse();
    EXPECT_EQ(rig.announced, QStringList{invalidMessage});
    // Every change clears the error first, so the same failure is announced again.
    refuse();
    EXPECT_EQ(rig.announced, (QStringList{invalidMessage, invalidMessage}));
    // The second refusal left this same text in place, so setting it again is no new error, and
    // clearing it is silent. The sound change that follows succeeds and has nothing to say either,
    // which keeps the count at 2.
    rig.model->setShortcutError(invalidMessage);
    rig.model->setShortcutError(std::nullopt);
    rig.change([](PreferenceValues& values) { values.playSound = true; });
    EXPECT_EQ(rig.announced.size(), 2);
    rig.model->setShortcutError(QStringLiteral("Another text."));
    EXPECT_EQ(rig.announced.size(), 3);
    EXPECT_EQ(rig.announced.back(), QStringLiteral("Another text."));
}

TEST(PreferencesModel, AtLaunchARefusedShortcutStaysStoredWithItsMessageShown) {
    struct Case {
        const char* name;
        PreferenceValues values;
        QString message;
        bool windowRegistered;
        bool pickerRegistered;
    };
    const QString takenMessage =
        u"The window shortcut Super+J couldn't be registered. Another application may be using it."_qs;
    // The window shortcut is tried first. When both are equal it is therefore registered and the
    // picker is refused, and when both fail the picker's message replaces the window's.
    const std::vector<Case> cases = {
        {"window taken elsewhere", withShortcuts(WindowShortcut{j, command}, WindowShortcut{k, option}),
         takenMessage, false, true},
        {"both equal: the picker is refused",
         withShortcuts(WindowShortcut{k, option}, WindowShortcut{k, option}), mustDifferMessage, true, false},
        {"both failing: the picker's message wins",
         withShortcuts(WindowShortcut{j, command}, WindowShortcut{k, shift}), invalidMessage, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PreferencesRig rig(test.values);
        // Set for every row, though only those with a window shortcut on this combination are
        // affected.
        rig.hotKeys.backend.setTakenByOtherApplication(int(j), int(command), true);
        rig.model->registerAllShortcuts();
        EXPECT_EQ(rig.model->shortcutError(), test.message);
        // Only the last announcement is compared, because with two failures the window's message
        // may have been announced before it.
        EXPECT_EQ(rig.announced.back(), test.message);
        EXPECT_EQ(rig.model->values(), test.values);
        EXPECT_EQ(rig.hotKeys.window.registeredShortcut().has_value(), test.windowRegistered);
        EXPECT_EQ(rig.hotKeys.picker.registeredShortcut().has_value(), test.pickerRegistered);
        // A combination taken at launch may be free next time, so the stored choice must not be
        // overwritten.
        EXPECT_TRUE(rig.saved.empty());
    }
}

TEST(PreferencesModel, EveryAssignmentSavesAndTheMenuIconFollowsShowMenuIcon) {
    PreferencesRig rig;
    QSignalSpy iconChanges(rig.model.get(), &PreferencesModel::menuIconInsertedChanged);
    EXPECT_TRUE(rig.model->menuIconInserted());

    // Assigning equal values still saves: there is no comparison that skips the write.
    rig.model->setValues(rig.model->values());
    EXPECT_EQ(rig.saved.size(), 1u);

    // A window appearing brings the icon in line with the preference; already in line, nothing changes.
    rig.model->syncMenuIcon();
    EXPECT_TRUE(rig.model->menuIconInserted());
    EXPECT_EQ(iconChanges.count(), 0);

    rig.change([](PreferenceValues& values) { values.showMenuIcon = false; });
    EXPECT_FALSE(rig.model->menuIconInserted());
    // A change to another preference saves but must not signal the icon, so the count stays at the
    // 1 from hiding it.
    rig.change([](PreferenceValues& values) { values.restoreDelay = 1.0; });
    EXPECT_EQ(iconChanges.count(), 1);
    rig.change([](PreferenceValues& values) { values.showMenuIcon = true; });
    EXPECT_TRUE(rig.model->menuIconInserted());
    // The unchanged assignment, hiding the icon, the delay and showing the icon again make four;
    // syncMenuIcon() saved nothing.
    EXPECT_EQ(rig.saved.size(), 4u);
    EXPECT_EQ(rig.saved.back().restoreDelay, 1.0);
}

TEST(PreferencesModel, StartsWithANormalisedDelayAndTheLoginStatus) {
    PreferenceValues values;
    values.restoreDelay = 0.3;
    // The service captures this object's address, so it is declared before the model and outlives
    // it.
    FakeLoginItem loginItem;
    loginItem.status = LoginItemService::Status::enabled;
    // No callback is set, so construction has to manage without them. It normalises the delay, 0.3
    // being nearer to 0.35 than to 0.2, and reads the login status once.
    const PreferencesModel model(values, loginItem.service());
    EXPECT_EQ(model.values().restoreDelay, 0.35);
    EXPECT_EQ(model.loginStatus(), LoginItemService::Status::enabled);
    EXPECT_TRUE(model.menuIconInserted());
    EXPECT_FALSE(model.shortcutError().has_value());
    EXPECT_FALSE(model.loginError().has_value());
}

TEST(PreferencesModel, TheLoginToggleReportsFailuresAndRereadsTheStatus) {
    PreferencesRig rig;
    QSignalSpy statusChanges(rig.model.get(), &PreferencesModel::loginStatusChanged);
    rig.model->setLoginEnabled(true);
    EXPECT_EQ(rig.model->loginStatus(), LoginItemService::Status::enabled);
    EXPECT_EQ(statusChanges.count(), 1);

    const QString failure = QStringLiteral("It failed.");
    rig.loginItem.failure = failure;
    // The same failure twice is announced twice, because each attempt starts by clearing the
    // error. The fake returns before it touches its status, so the status read afterwards is still
    // enabled and no change is signalled.
    rig.model->setLoginEnabled(false);
    rig.model->setLoginEnabled(false);
    EXPECT_EQ(rig.model->loginError(), failure);
    EXPECT_EQ(rig.announced, (QStringList{failure, failure}));
    EXPECT_EQ(rig.model->loginStatus(), LoginItemService::Status::enabled);
    EXPECT_EQ(statusChanges.count(), 1);

    // A success clears the error without an announcement, so the list stays at the two failures.
    rig.loginItem.failure.reset();
    rig.model->setLoginEnabled(false);
    EXPECT_FALSE(rig.model->loginError().has_value());
    EXPECT_EQ(rig.model->loginStatus(), LoginItemService::Status::notRegistered);
    EXPECT_EQ(rig.announced.size(), 2);
}

// The stored form in a settings file of the test's own.
class StoredPreferencesTest : public testing::Test {
protected:
    QString path() const { return folder.filePath(QStringLiteral("Keyquill.conf")); }
    // The JSON is kept as one string under a single key. The local QSettings writes its pending
    // change when it is destroyed, so the file is complete when this returns.
    void store(const QByteArray& json) {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(PreferencesModel::defaultsKey, QString::fromUtf8(json));
    }

    QTemporaryDir folder;
    StatusCenter board{[] { return true; }};
};

TEST_F(StoredPreferencesTest, LoadsWhatDecodesAndTheDefaultsOtherwise) {
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;
        double restoreDelay;
        bool playSound;
    };
    // Left open after the delay's colon so that a case appends the number and the closing brace.
    const QByteArray head =
        R"({"showMenuIcon":true,"playSound":true,"restoreClipboard":true,"restoreDelay":)";
    // playSound is true in the head and false by default, which tells a decoded value from a
    // fallback when both give 0.35. A delay of 5 decodes and is then normalised, so playSound
    // stays true; 1e400 doesn't fit a double, so the whole value is dropped and playSound is
    // false.
    const std::vector<Case> cases = {
        {"nothing stored", std::nullopt, 0.35, false},
        {"missing playSound", R"({"showMenuIcon":false,"restoreClipboard":false,"restoreDelay":1.0})", 0.35,
         false},
        {"not JSON", "{", 0.35, false},
        {"a NaN literal", head + "NaN}", 0.35, false},
        {"delay 0.3", head + "0.3}", 0.35, true},
        {"delay 0.75", head + "0.75}", 0.5, true},
        {"delay 5", head + "5}", 0.35, true},
        {"delay 0.2", head + "0.2}", 0.2, true},
        {"delay 1.0", head + "1.0}", 1.0, true},
        {"delay beyond double", head + "1e400}", 0.35, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row starts without a file, or the row with nothing stored could see an earlier
        // one's value.
        QFile::remove(path());
        if (test.stored)
            store(*test.stored);
        const PreferenceValues values = PreferencesModel::loadValues(path());
        EXPECT_EQ(values.restoreDelay, test.restoreDelay);
        EXPECT_EQ(values.playSound, test.playSound);
    }
}

TEST_F(StoredPreferencesTest, SavingANonFiniteDelayKeepsEverythingElseReadable) {
    PreferenceValues values = withShortcuts(WindowShortcut{k, command}, WindowShortcut{j, option});
    values.playSound = true;
    values.restoreDelay = std::nan("");
    PreferencesModel::saveValues(path(), board, values);

    // The NaN is stored as the default. It has to be replaced here before comparing, as NaN is
    // never equal to itself.
    values.restoreDelay = 0.35;
    EXPECT_EQ(PreferencesModel::loadValues(path()), values);
    EXPECT_FALSE(board.lastError().has_value());
}

TEST_F(StoredPreferencesTest, AFailedSaveKeepsWhatIsStoredAndSaysSo) {
    PreferenceValues stored;
    stored.playSound = true;
    PreferencesModel::saveValues(path(), board, stored);

    // A settings file that cannot be written: its folder is a regular file.
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString unwritable = blocker.fileName() + QStringLiteral("/Keyquill.conf");
    // The same board is used with another path, so the message stays up until the save further
    // down succeeds.
    PreferencesModel::saveValues(unwritable, board, PreferenceValues());
    EXPECT_EQ(board.lastError(),
              QStringLiteral("Your preferences couldn't be saved, so the ones saved before are kept."));
    EXPECT_EQ(PreferencesModel::loadValues(path()), stored);

    // Another message on the board is not ours to clear; ours goes with the next save that works.
    PreferencesModel::saveValues(path(), board, stored);
    EXPECT_FALSE(board.lastError().has_value());
    board.setLastError(QStringLiteral("The library couldn't be read."));
    PreferencesModel::saveValues(path(), board, stored);
    EXPECT_EQ(board.lastError(), QStringLiteral("The library couldn't be read."));
}

// A FIFO in place of the settings file would block the launch in open(): it reads as nothing stored, and a
// save says it failed and leaves the FIFO alone.
TEST_F(StoredPreferencesTest, AFifoInPlaceOfTheFileIsNeitherReadNorReplaced) {
    // The path goes through encodeName because mkfifo takes the file name in the system's own
    // encoding.
    ASSERT_EQ(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    EXPECT_EQ(PreferencesModel::loadValues(path()), PreferenceValues());
    PreferenceValues values;
    values.playSound = true;
    PreferencesModel::saveValues(path(), board, values);
    EXPECT_EQ(board.lastError(), PreferencesModel::saveFailureMessage);
    // A save that wrote a new file and renamed it over the path would leave a regular file here.
    EXPECT_TRUE(QFileInfo(path()).exists() && !QFileInfo(path()).isFile());
}

TEST_F(StoredPreferencesTest, AModelSavesEveryChangeToTheFile) {
    store(R"({"showMenuIcon":true,"playSound":false,"restoreClipboard":true,"restoreDelay":0.75})");
    // Loading normalises the stored 0.75 to 0.5 in memory only; the file keeps the old number
    // until something is saved.
    PreferencesModel model(PreferencesModel::loadValues(path()));
    model.save = [this](const PreferenceValues& values) {
        PreferencesModel::saveValues(path(), board, values);
    };
    EXPECT_EQ(model.values().restoreDelay, 0.5);

    // Only the clipboard setting is edited, but a save writes the whole value, so the normalised
    // delay reaches the file along with it.
    PreferenceValues changed = model.values();
    changed.restoreClipboard = false;
    model.setValues(changed);
    EXPECT_EQ(QSettings(path(), QSettings::IniFormat).value(PreferencesModel::defaultsKey).toString(),
              R"({"showMenuIcon":true,"playSound":false,"restoreClipboard":false,"restoreDelay":0.5})");
}

} // namespace
