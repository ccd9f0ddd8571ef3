/*
 * Drives the General, Pasting and Shortcuts panes through their controls and checks both sides of
 * the result: the value stored in the rig's preferences and what the widgets then show. The tests
 * build a PreferencesView over those preferences, so several views made in one test share one
 * state. Hooks of the model such as login, registerShortcut and announce are filled with fakes
 * before the step that uses them, and alerts wait in a list until the test answers. Recording a
 * shortcut by hand needs an active window, which startRecording waits for first.
 */
#include "controls/RecorderField.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/ui/AccessibleComboBox.h"
#include "settings_window/HistorySettingsSection.h"
#include "settings_window/PreferencesView.h"
#include "settings_window/WindowShortcutRecorder.h"
#include "tests/controls/KeyPresses.h"
#include "tests/settings_window/SettingsRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stored key codes and Carbon modifier masks.
constexpr int keyG = 5;
constexpr int keyK = 40;
constexpr int keyP = 35;
constexpr int control = 4096;
constexpr int option = 2048;
// The two masks share no bit, so 4096 | 2048 gives 6144 and both modifiers can still be read from
// it. The tests expect the first two shortcuts to be shown as Ctrl+Alt+G and Ctrl+Alt+K.
const WindowShortcut ctrlAltG{keyG, control | option};
const WindowShortcut ctrlAltK{keyK, control | option};
const WindowShortcut ctrlAltP{keyP, control | option};

// A login item whose status the test sets; turning it on or off moves between enabled and not registered
// unless the test makes it fail.
struct FakeLoginItem {
    // Both closures hold a pointer to this object, so it must stay at its address for as long as a
    // view may call the service. The tests declare the item before the view, which makes the view
    // go first.
    LoginItemService service() {
        return {[this] { return status; },
                [this](bool enabled) -> std::optional<QString> {
                    ++writes;
                    // A failing write returns before the status is touched, so a toggle that reads
                    // the status again finds the old one.
                    if (failure)
                        return failure;
                    status =
                        enabled ? LoginItemService::Status::enabled : LoginItemService::Status::notRegistered;
                    return std::nullopt;
                }};
    }
    LoginItemService::Status status = LoginItemService::Status::notRegistered;
    // While this is set, turning the item on or off returns this text and changes nothing; empty
    // means the write succeeds.
    std::optional<QString> failure;
    int writes = 0;
};

// googletest makes a new fixture for each test, so the preferences start from their defaults every
// time. The rig is a base class and is therefore built before the announcer and destroyed after
// it.
class PreferencesViewTest : public testing::Test, protected SettingsRig {
protected:
    // The view works on the fixture's own objects and holds no copy of the preferences a test
    // could miss: a change made through one view can be seen by the next one built here.
    std::unique_ptr<PreferencesView> view(SettingsPane pane) {
        return std::make_unique<PreferencesView>(pane, preferences, updater, hotKeys, alerts, &announcer);
    }
    // Edits a copy and stores it in one call, so values that depend on each other, such as two
    // shortcuts that must differ, reach the model together.
    void setValues(const std::function<void(PreferenceValues&)>& change) {
        PreferenceValues values = preferences.values();
        change(values);
        preferences.setValues(values);
    }

    // As a click into the field of the window in front does.
    static void startRecording(QWidget& window, RecorderField& field) {
        window.show();
        window.activateWindow();
        // activateWindow only asks the window system, and the answer comes later through the event
        // loop. The click waits for it so that the field is in the active window when it starts to
        // record.
        ASSERT_TRUE(waitUntil([&window] { return QApplication::activeWindow() == &window; }));
        QTest::mouseClick(&field, Qt::LeftButton);
        ASSERT_TRUE(field.isRecording());
    }

    AccessibilityAnnouncer announcer;
};

TEST_F(PreferencesViewTest, TheLoginToggleFollowsTheItemsStatusAndTheApprovalButtonNeverShowsHere) {
    struct Case {
        LoginItemService::Status status;
        bool on;
        bool approveShown;
    };
    // Two statuses count as on, enabled and requiresApproval, and of the four only
    // requiresApproval also shows the approval button. An item that was not found reads as off,
    // just like one not registered.
    const Case cases[] = {
        {LoginItemService::Status::enabled, true, false},
        {LoginItemService::Status::requiresApproval, true, true},
        {LoginItemService::Status::notRegistered, false, false},
        {LoginItemService::Status::notFound, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(int(testCase.status));
        FakeLoginItem item;
        item.status = testCase.status;
        // Set before the view is built, so that the toggle starts from this case's status.
        preferences.login = item.service();
        const auto general = view(SettingsPane::general);
        // isVisible is false for any child of a window that has not been shown, so without this
        // the approval button would look hidden in all four cases.
        general->show();
        EXPECT_EQ(PreferencesView::loginToggleIsOn(testCase.status), testCase.on);
        EXPECT_EQ(general->loginToggle()->isChecked(), testCase.on);
        EXPECT_EQ(general->approveButton()->isVisible(), testCase.approveShown);
    }
}

TEST_F(PreferencesViewTest, TurningTheLoginItemOnAndOffWritesItAndAFailureShowsUnderEveryPane) {
    FakeLoginItem item;
    preferences.login = item.service();
    const auto general = view(SettingsPane::general);
    general->show();
    general->loginToggle()->click();
    EXPECT_EQ(item.status, LoginItemService::Status::enabled);
    EXPECT_TRUE(general->loginToggle()->isChecked());
    general->loginToggle()->click();
    EXPECT_EQ(item.status, LoginItemService::Status::notRegistered);

    // From here the click still flips the check box, but the write is refused and the status stays
    // notRegistered, so the toggle has to go back to off by itself.
    item.failure = QStringLiteral("The autostart folder could not be written.");
    general->loginToggle()->click();
    EXPECT_FALSE(general->loginToggle()->isChecked()) << "the toggle shows the status read again";
    // These are new views that took no part in the failed click. They can show the text only
    // because it is kept in the shared preferences and not in the view where the write failed.
    for (SettingsPane::Kind pane : {SettingsPane::general, SettingsPane::pasting, SettingsPane::shortcuts}) {
        SCOPED_TRACE(SettingsPane(pane).rawValue().toStdString());
        const auto shown = view(pane);
        shown->show();
        EXPECT_TRUE(shown->loginErrorLabel()->isVisible());
        EXPECT_EQ(shown->loginErrorLabel()->text(), "The autostart folder could not be written.");
    }
}

TEST_F(PreferencesViewTest, ThePrivacyNoteIsOnGeneralOnlyAndNamesUpdateChecksWhenThereIsAnUpdater) {
    EXPECT_EQ(PreferencesView::privacyNote(false),
              "Saved only on this computer. Keyquill makes no network connections. Pasting and "
              "copying put snippets on the clipboard, and exported files aren't encrypted.");
    EXPECT_EQ(
        PreferencesView::privacyNote(true),
        "Saved only on this computer. Keyquill makes no network connections except to check for Keyquill "
        "updates. Pasting and copying put snippets on the clipboard, and exported files aren't encrypted.");

    const auto general = view(SettingsPane::general);
    ASSERT_NE(general->privacyNoteLabel(), nullptr);
    EXPECT_EQ(general->privacyNoteLabel()->text(), PreferencesView::privacyNote(false));
    // The view made before the updater is kept on purpose: its label must change its text in
    // place, without the pane being built again.
    installUpdater();
    EXPECT_EQ(general->privacyNoteLabel()->text(), PreferencesView::privacyNote(true));
    // The other panes have no such label at all, so the accessor gives null and callers must test
    // it before use.
    EXPECT_EQ(view(SettingsPane::pasting)->privacyNoteLabel(), nullptr);
    EXPECT_EQ(view(SettingsPane::shortcuts)->privacyNoteLabel(), nullptr);
}

TEST_F(PreferencesViewTest, HidingTheMenuIconAsksFirstAndOnlyHideIconHidesIt) {
    const auto general = view(SettingsPane::general);
    general->show();
    ASSERT_TRUE(preferences.menuIconInserted());

    general->menuIconToggle()->click();
    // An ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(alerts.shown.size(), 1);
    const AlertRequest asked = alerts.shown.front().alert;
    EXPECT_EQ(asked.messageText, "Hide the tray icon?");
    EXPECT_EQ(asked.informativeText,
              "To bring it back, open Keyquill from your applications menu, then turn on Show icon in tray "
              "in Settings.");
    // Answers are positions in this list: answerLast(0) is Cancel and answerLast(1) is Hide icon.
    // Escape therefore maps to 0, which keeps the icon, and the default button to 1.
    EXPECT_EQ(asked.buttons, (QStringList{"Cancel", "Hide icon"}));
    EXPECT_EQ(asked.escapeButton, 0);
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_TRUE(preferences.values().showMenuIcon);
    EXPECT_TRUE(general->menuIconToggle()->isChecked()) << "the toggle stays on until the answer";

    alerts.answerLast(0);
    EXPECT_TRUE(preferences.values().showMenuIcon);
    EXPECT_TRUE(preferences.menuIconInserted());
    EXPECT_TRUE(general->menuIconToggle()->isChecked());

    // Empties the list so that the next answer belongs to the question raised by the next click.
    alerts.shown.clear();
    general->menuIconToggle()->click();
    alerts.answerLast(1);
    EXPECT_FALSE(preferences.values().showMenuIcon);
    EXPECT_FALSE(preferences.menuIconInserted());
    EXPECT_FALSE(general->menuIconToggle()->isChecked());

    // Turning it on again applies at once.
    alerts.shown.clear();
    general->menuIconToggle()->click();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_TRUE(preferences.values().showMenuIcon);
    EXPECT_TRUE(preferences.menuIconInserted());
}

TEST_F(PreferencesViewTest, TheSoundToggleAndTheHistorySectionAreOnGeneral) {
    // The section is passed as a bare pointer and findChildren then finds it below the view, so
    // Qt's parent ownership deletes it together with the view.
    const auto general = std::make_unique<PreferencesView>(
        SettingsPane::general, preferences, updater, hotKeys, alerts, nullptr,
        new HistorySettingsSection(
            *store, [] { return nullptr; }, nullptr, alerts));
    // One click is enough to make playSound true, so the sound is off by default.
    general->soundToggle()->click();
    EXPECT_TRUE(preferences.values().playSound);
    EXPECT_EQ(general->findChildren<HistorySettingsSection*>().size(), 1);
}

TEST_F(PreferencesViewTest, TheDelayPickerOffersFourDelaysAndIsDisabledButKeptWhileRestoringIsOff) {
    const auto pasting = view(SettingsPane::pasting);
    QComboBox& picker = *pasting->delayPicker();
    ASSERT_EQ(picker.count(), 4);
    EXPECT_EQ(picker.itemText(0), "0.2 s");
    EXPECT_EQ(picker.itemText(1), "0.35 s");
    EXPECT_EQ(picker.itemText(2), "0.5 s");
    EXPECT_EQ(picker.itemText(3), "1 s");
    EXPECT_EQ(picker.currentText(), "0.35 s");

    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user. The test emits it by hand; index 2 is the item "0.5 s", stored as 0.5.
    picker.setCurrentIndex(2);
    emit picker.activated(2);
    EXPECT_EQ(preferences.values().restoreDelay, 0.5);

    // Restoring goes off and on again. In between the picker is disabled yet still shows 0.5 s, so
    // the chosen delay survives the round trip.
    pasting->restoreToggle()->click();
    EXPECT_FALSE(preferences.values().restoreClipboard);
    EXPECT_FALSE(picker.isEnabled());
    EXPECT_EQ(picker.currentText(), "0.5 s");
    pasting->restoreToggle()->click();
    EXPECT_TRUE(picker.isEnabled());
}

// A screen reader chooses from the open list through an item's Press, as a click on it does: the picker
// shows the item, the delay is stored and the list closes.
TEST_F(PreferencesViewTest, AReadersPressOnAnItemOfTheOpenDelayListChoosesIt) {
    // Installed before the picker's interface is first asked for, because Qt keeps the interface
    // it has made for an object and would go on handing out the old one.
    AccessibleComboBox::install();
    const auto pasting = view(SettingsPane::pasting);
    pasting->show();
    QComboBox& picker = *pasting->delayPicker();
    QSignalSpy activated(&picker, &QComboBox::activated);
    picker.showPopup();
    ASSERT_TRUE(waitUntil([&picker] { return picker.view()->isVisible(); }));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&picker)->child(0);
    ASSERT_NE(list, nullptr);
    // Children of the list follow the rows, so child 2 is the third delay, 0.5 s.
    QAccessibleInterface* item = list->child(2);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), "0.5 s");
    ASSERT_NE(item->actionInterface(), nullptr);
    ASSERT_TRUE(item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The choice may arrive after doAction has returned, so the test waits for the signal. Exactly
    // one is expected: a second would mean the press chose the item twice.
    ASSERT_TRUE(waitUntil([&activated] { return activated.count() == 1; }));
    // The first argument of the first recorded signal, which is the index of the chosen item.
    EXPECT_EQ(activated.at(0).at(0).toInt(), 2);
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(preferences.values().restoreDelay, 0.5);
    EXPECT_FALSE(picker.view()->isVisible());
}

TEST_F(PreferencesViewTest, ClearRemovesOnlyItsShortcutAndIsDisabledWithoutOne) {
    setValues([](PreferenceValues& values) {
        values.windowShortcut = ctrlAltG;
        values.quickPickerShortcut = ctrlAltP;
    });
    const auto shortcuts = view(SettingsPane::shortcuts);
    EXPECT_EQ(shortcuts->windowRecorder()->field()->displayString(), "Ctrl+Alt+G");
    EXPECT_EQ(shortcuts->clearWindowShortcut()->accessibleName(), "Clear open snippets window shortcut");
    EXPECT_EQ(shortcuts->clearQuickPickerShortcut()->accessibleName(), "Clear Quick Picker shortcut");
    EXPECT_EQ(shortcuts->windowRecorder()->field()->accessibleName(), "Open snippets window shortcut");

    shortcuts->clearWindowShortcut()->click();
    // A cleared shortcut is stored as an empty optional, and the field then shows its prompt
    // instead of a key combination.
    EXPECT_EQ(preferences.values().windowShortcut, std::nullopt);
    EXPECT_EQ(preferences.values().quickPickerShortcut, ctrlAltP);
    EXPECT_EQ(shortcuts->windowRecorder()->field()->displayString(), "Click to set");
    EXPECT_FALSE(shortcuts->clearWindowShortcut()->isEnabled());
    EXPECT_TRUE(shortcuts->clearQuickPickerShortcut()->isEnabled());
}

TEST_F(PreferencesViewTest, ARefusedShortcutPutsTheRecorderBackAndSaysWhyUnderTheForm) {
    struct Case {
        const char* name;
        WindowShortcut recorded;
        QString reason;
    };
    const QString taken = QStringLiteral("Ctrl+Alt+K is already used by another application.");
    // The fake registration refuses Ctrl+Alt+K alone. It would accept Ctrl+Alt+P, so the second
    // refusal has to come from the rule that the two shortcuts must differ, and its message shows
    // which check spoke.
    const Case cases[] = {
        {"taken by another program", ctrlAltK, taken},
        {"the Quick Picker's shortcut", ctrlAltP, PreferencesModel::shortcutsMustDifferMessage},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        preferences.registerShortcut = [&](const std::optional<WindowShortcut>& shortcut) {
            return shortcut == ctrlAltK
                       ? std::optional(ShortcutError{"Wind", HotKeyBackend::Outcome::taken, taken})
                       : std::optional<ShortcutError>();
        };
        // Run in each round after the hook is in place, so both cases start from the same pair of
        // shortcuts.
        setValues([](PreferenceValues& values) {
            values.windowShortcut = ctrlAltG;
            values.quickPickerShortcut = ctrlAltP;
        });
        const auto shortcuts = view(SettingsPane::shortcuts);
        shortcuts->show();
        RecorderField& field = *shortcuts->windowRecorder()->field();
        startRecording(*shortcuts, field);
        // Hands the field a finished combination without key events; the field must already be
        // recording.
        field.acceptCombo(int(testCase.recorded.keyCode), int(testCase.recorded.modifiers));

        EXPECT_EQ(preferences.values().windowShortcut, ctrlAltG);
        EXPECT_EQ(field.displayString(), "Ctrl+Alt+G");
        EXPECT_TRUE(shortcuts->shortcutErrorLabel()->isVisible());
        EXPECT_EQ(shortcuts->shortcutErrorLabel()->text(), testCase.reason);
    }
}

TEST_F(PreferencesViewTest, ThePasteKeystrokePressedInARecorderIsRefusedUnderTheFormAndAnnounced) {
    constexpr int keyV = 9;
    const QString ctrlV = u"Ctrl+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs;
    const QString ctrlShiftV =
        u"Ctrl+Shift+V is the paste keystroke Keyquill sends. Choose another shortcut."_qs;
    QStringList announced;
    preferences.announce = [&announced](const QString& text) { announced << text; };
    setValues([](PreferenceValues& values) {
        values.windowShortcut = ctrlAltG;
        values.quickPickerShortcut = ctrlAltP;
    });
    const auto shortcuts = view(SettingsPane::shortcuts);
    shortcuts->show();
    for (WindowShortcutRecorder* recorder : {shortcuts->windowRecorder(), shortcuts->quickPickerRecorder()}) {
        SCOPED_TRACE(recorder->field()->accessibleName().toStdString());
        // The announcements and the error left by the first recorder are cleared, or the second
        // round could pass on messages it did not cause.
        announced.clear();
        preferences.setShortcutError(std::nullopt);
        RecorderField& field = *recorder->field();
        const QString shown = field.displayString();
        ASSERT_NO_FATAL_FAILURE(startRecording(*shortcuts, field));

        pressKey(Qt::Key_V, Qt::ControlModifier, keyV);
        // A refused keystroke does not end the recording, which is why the second one can follow
        // without another click.
        EXPECT_TRUE(field.isRecording());
        EXPECT_TRUE(shortcuts->shortcutErrorLabel()->isVisible());
        EXPECT_EQ(shortcuts->shortcutErrorLabel()->text(), ctrlV);
        pressKey(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, keyV);
        EXPECT_EQ(shortcuts->shortcutErrorLabel()->text(), ctrlShiftV);
        // Compares the whole list, so each refusal must be announced once and in the order the
        // keys were pressed.
        EXPECT_EQ(announced, (QStringList{ctrlV, ctrlShiftV}));
        EXPECT_EQ(preferences.values().windowShortcut, ctrlAltG);
        EXPECT_EQ(preferences.values().quickPickerShortcut, ctrlAltP);
        EXPECT_EQ(field.displayString(), shown);
        // Ends this recording, which the refusals left running, before the next round clicks the
        // other field.
        pressKey(Qt::Key_Escape, Qt::NoModifier, RecorderField::escapeKeyCode);
    }
}

TEST_F(PreferencesViewTest, ARecordedShortcutIsStoredAtOnce) {
    const auto shortcuts = view(SettingsPane::shortcuts);
    shortcuts->show();
    RecorderField& field = *shortcuts->quickPickerRecorder()->field();
    EXPECT_EQ(field.displayString(), "Click to set");
    // Connected before the recording starts, since a spy does not hear signals sent earlier.
    QSignalSpy heard(&announcer, &AccessibilityAnnouncer::announced);
    startRecording(*shortcuts, field);
    // Readers hear what to do once it records.
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0][0].toString(), "Press a shortcut. Escape to cancel.");
    // Key code 40 with mask 6144 equals ctrlAltK, which the next line expects to find in the
    // preferences without any further step to save it.
    field.acceptCombo(keyK, control | option);
    EXPECT_EQ(preferences.values().quickPickerShortcut, ctrlAltK);
    EXPECT_EQ(field.displayString(), "Ctrl+Alt+K");
    EXPECT_FALSE(shortcuts->shortcutErrorLabel()->isVisible());
}

} // namespace
