/*
 * Runs the same checks on the two owners of a single hot key, the window shortcut and the Quick
 * Picker shortcut, through their common type ShortcutHotKey. Each test goes through owners() and
 * builds a rig per case, so numbers and grabs start afresh. It then registers combinations and
 * follows the outcome in the returned error, the backend's grabs and the signals. Presses emitted
 * by the backend become visible only after the rig's scheduler has run, whereas a lost grab is
 * reported at once.
 */
#include "tests/hotkeys/HotKeyRig.h"
#include "tests/support/QStringPrinting.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace keys;

namespace {

// What differs between the two owners. The domain and the spoken name are the parts of an error
// that depend on the owner; the rest of the expected text is shared.
struct OwnerCase {
    const char* name;
    // A function and not a reference, because the owner lives inside a rig that does not exist
    // until the test creates it.
    ShortcutHotKey& (*owner)(HotKeyRig&);
    quint32 signature;
    QString domain;
    QString spokenName;
};

// The table is built on the first call and kept for the whole run, so the returned reference stays
// valid.
const std::vector<OwnerCase>& owners() {
    static const std::vector<OwnerCase> cases = {
        {"window", [](HotKeyRig& rig) -> ShortcutHotKey& { return rig.window; }, SnippetsShortcut::signature,
         QStringLiteral("WindowShortcut"), QStringLiteral("window")},
        {"Quick Picker", [](HotKeyRig& rig) -> ShortcutHotKey& { return rig.picker; },
         QuickPickerShortcut::signature, QStringLiteral("QuickPickerShortcut"),
         QStringLiteral("Quick Picker")},
    };
    return cases;
}

TEST(ShortcutHotKey, RefusesAnInvalidCombinationAndLeavesNothingRegistered) {
    const std::vector<std::pair<const char*, WindowShortcut>> invalid = {
        {"shift only", {k, shift}},           {"no modifier", {k, 0}},
        {"unknown key code", {200, command}}, {"stray bit", {k, command | 0x400}},
        {"negative modifiers", {k, -1}},
    };
    for (const OwnerCase& owner : owners()) {
        for (const auto& [name, shortcut] : invalid) {
            SCOPED_TRACE(std::string(owner.name) + ": " + name);
            HotKeyRig rig;
            ShortcutHotKey& hotKey = owner.owner(rig);
            // A working registration comes first, to show that a refused combination also gives up
            // the previous one and does not leave it in force.
            ASSERT_FALSE(hotKey.registerShortcut(WindowShortcut{j, command}).has_value());

            const std::optional<ShortcutError> error = hotKey.registerShortcut(shortcut);
            // Stops here when there is no error, because the next line dereferences it.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(*error, (ShortcutError{owner.domain, HotKeyBackend::Outcome::refused,
                                             "Choose a shortcut with Ctrl, Alt or Super."}));
            EXPECT_FALSE(hotKey.registeredShortcut().has_value());
            EXPECT_FALSE(hotKey.registrationID().has_value());
            EXPECT_FALSE(rig.backend.isGrabbed(int(j), int(command)));
            // Only calls that reach the backend take a number.
            EXPECT_EQ(hotKey.nextID(), 1u);
        }
    }
}

TEST(ShortcutHotKey, ARefusalNamesTheSnippetHoldingTheCombinationOrAnotherApplication) {
    for (const OwnerCase& owner : owners()) {
        SCOPED_TRACE(owner.name);
        HotKeyRig rig;
        // Both snippets claim K, and the error must name the first, which holds the grab. Its
        // label is empty, so the message falls back to "Untitled snippet".
        rig.setLibrary({makeSnippet(QString(), k, command), makeSnippet("Later", k, command)});
        // No snippet uses this combination, so the second error can only point to another
        // application.
        rig.backend.setTakenByOtherApplication(int(j), int(option), true);
        ShortcutHotKey& hotKey = owner.owner(rig);

        EXPECT_EQ(
            hotKey.registerShortcut(WindowShortcut{k, command}),
            (ShortcutError{owner.domain, HotKeyBackend::Outcome::taken,
                           "The " + owner.spokenName +
                               u" shortcut Super+K couldn't be registered because the snippet \u201CUntitled "
                               u"snippet\u201D already uses it."_qs}));
        EXPECT_EQ(
            hotKey.registerShortcut(WindowShortcut{j, option}),
            (ShortcutError{owner.domain, HotKeyBackend::Outcome::taken,
                           "The " + owner.spokenName +
                               u" shortcut Alt+J couldn't be registered. Another application may be using "
                               u"it."_qs}));
        EXPECT_FALSE(hotKey.registeredShortcut().has_value());
        // Both attempts reached the backend and were turned down there, and each still used up a
        // number.
        EXPECT_EQ(hotKey.nextID(), 2u);
    }
}

TEST(ShortcutHotKey, PressesReachOnlyTheCurrentRegistration) {
    for (const OwnerCase& owner : owners()) {
        SCOPED_TRACE(owner.name);
        HotKeyRig rig;
        ShortcutHotKey& hotKey = owner.owner(rig);
        QSignalSpy presses(&hotKey, &ShortcutHotKey::pressed);

        ASSERT_FALSE(hotKey.registerShortcut(WindowShortcut{k, command}).has_value());
        const quint32 first = *hotKey.registrationID();
        rig.backend.press(int(k), int(command));
        // The press waits in the scheduler, so nothing is signalled until runDue.
        EXPECT_EQ(presses.count(), 0);
        rig.scheduler.runDue();
        EXPECT_EQ(presses.count(), 1);

        ASSERT_FALSE(hotKey.registerShortcut(WindowShortcut{j, command}).has_value());
        // An owner holds one combination at a time, so registering J releases K.
        EXPECT_FALSE(rig.backend.isGrabbed(int(k), int(command)));
        // A late press under the replaced number, followed by the current number under another
        // owner's signature. Neither matches fully, so the count stays at 1.
        hotKey.handlePress(first);
        emit rig.backend.hotKeyPressed(HotKeyManager::signature, *hotKey.registrationID());
        rig.scheduler.runDue();
        EXPECT_EQ(presses.count(), 1);
        rig.press(j, command);
        EXPECT_EQ(presses.count(), 2);

        // Clearing releases the hot key without an error.
        EXPECT_FALSE(hotKey.registerShortcut(std::nullopt).has_value());
        EXPECT_FALSE(rig.backend.isGrabbed(int(j), int(command)));
        // With no registration left, a press that arrives late is dropped.
        hotKey.handlePress(2);
        EXPECT_EQ(presses.count(), 2);
    }
}

TEST(ShortcutHotKey, ALostGrabReleasesTheRegistrationAndSaysSo) {
    for (const OwnerCase& owner : owners()) {
        SCOPED_TRACE(owner.name);
        HotKeyRig rig;
        ShortcutHotKey& hotKey = owner.owner(rig);
        QSignalSpy lost(&hotKey, &ShortcutHotKey::registrationLost);
        ASSERT_FALSE(hotKey.registerShortcut(WindowShortcut{k, command}).has_value());

        rig.backend.loseGrab(int(k), int(command));
        // Stops the test when the signal is missing, because lost.at(0) needs an entry.
        ASSERT_EQ(lost.count(), 1);
        // The signal carries the finished message, with the same wording as a registration refused
        // because of another application.
        EXPECT_EQ(lost.at(0).at(0).toString(),
                  "The " + owner.spokenName +
                      u" shortcut Super+K couldn't be registered. Another application may be using it."_qs);
        EXPECT_FALSE(hotKey.registeredShortcut().has_value());
        // Released in the backend, so it can be taken again.
        EXPECT_FALSE(hotKey.registerShortcut(WindowShortcut{k, command}).has_value());
    }
}

} // namespace
