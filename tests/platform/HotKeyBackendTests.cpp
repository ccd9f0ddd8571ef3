/*
 * Checks the bookkeeping of HotKeyBackend through a fake whose key presses and grabs by other
 * applications the tests control. A registration ties a key and modifier combination to an id made
 * of an owner signature and a number, and its outcome is registered, taken or refused. The tests
 * then press the combination and look at the emitted signal, or at the count of grab requests, to
 * see what the backend really holds.
 */
#include "platform/ShortcutModifiers.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr quint32 snippetsOwner = HotKeyBackend::fourCharCode("Keyq");
constexpr quint32 windowOwner = HotKeyBackend::fourCharCode("Wind");
constexpr quint32 pickerOwner = HotKeyBackend::fourCharCode("Pick");
constexpr int keyV = 9;
constexpr int command = ShortcutModifiers::command;
constexpr int shift = ShortcutModifiers::shift;

} // namespace

TEST(HotKeyBackend, SpellsOwnerSignaturesAsFourCharacterCodes) {
    // The first character lands in the highest byte: K, e, y, q are 0x4B, 0x65, 0x79, 0x71.
    EXPECT_EQ(snippetsOwner, 0x4B657971u);
    EXPECT_EQ(pickerOwner, 0x5069636Bu);
}

TEST(HotKeyBackend, RefusesACombinationAnyOwnerHoldsUntilItIsFreed) {
    FakeHotKeyBackend backend;
    QSignalSpy presses(&backend, &HotKeyBackend::hotKeyPressed);

    EXPECT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    EXPECT_EQ(backend.registerHotKey(keyV, command, {pickerOwner, 1}), HotKeyBackend::Outcome::taken);
    // The same owner is turned away too: a held combination is closed to every id, not just to
    // other signatures.
    EXPECT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 2}), HotKeyBackend::Outcome::taken);
    // Modifiers are part of the combination, so adding Shift makes it a different one.
    EXPECT_EQ(backend.registerHotKey(keyV, command | shift, {windowOwner, 1}),
              HotKeyBackend::Outcome::registered);
    // Four attempts but two requests: the taken ones are turned down before a grab is tried.
    EXPECT_EQ(backend.grabRequestCount(), 2);

    backend.press(keyV, command);
    ASSERT_EQ(presses.count(), 1);
    EXPECT_EQ(presses.at(0), (QVariantList{snippetsOwner, 1u}));

    backend.unregisterHotKey({snippetsOwner, 1});
    // The picker's earlier attempt was not queued, so freeing the combination leaves it ungrabbed
    // until someone registers again.
    EXPECT_FALSE(backend.isGrabbed(keyV, command));
    backend.press(keyV, command);
    EXPECT_EQ(presses.count(), 1);

    EXPECT_EQ(backend.registerHotKey(keyV, command, {pickerOwner, 1}), HotKeyBackend::Outcome::registered);
    backend.press(keyV, command);
    ASSERT_EQ(presses.count(), 2);
    EXPECT_EQ(presses.at(1), (QVariantList{pickerOwner, 1u}));
}

TEST(HotKeyBackend, UnregisteringAnUnknownIDLeavesOtherOwnersAlone) {
    FakeHotKeyBackend backend;
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    // An id matches only as a whole: this one shares just the number with the registered id, the
    // next just the signature.
    backend.unregisterHotKey({pickerOwner, 1});
    backend.unregisterHotKey({snippetsOwner, 2});
    EXPECT_TRUE(backend.isGrabbed(keyV, command));
    EXPECT_EQ(backend.registerHotKey(keyV, command, {pickerOwner, 1}), HotKeyBackend::Outcome::taken);
}

TEST(HotKeyBackend, RefusesWhatCannotBeGrabbedWithParamErr) {
    struct Case {
        const char* name;
        int keyCode;
        int modifiers;
    };
    // Each row has one fault, in either the key code or the modifiers, so a refusal points at that
    // check.
    const std::vector<Case> cases{
        {"key without a position (Command itself)", 55, command},
        {"key code outside the table", 200, command},
        {"caps lock bit", keyV, command | 0x400},
        {"bit above control", keyV, command | 0x2000},
        {"negative mask", keyV, -1},
    };
    FakeHotKeyBackend backend;
    quint32 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh number for each row keeps a duplicate id from being the reason for the refusal.
        EXPECT_EQ(backend.registerHotKey(c.keyCode, c.modifiers, {snippetsOwner, ++id}),
                  HotKeyBackend::Outcome::refused);
    }
    // Invalid input is rejected before any grab is requested.
    EXPECT_EQ(backend.grabRequestCount(), 0);
}

TEST(HotKeyBackend, RefusesAHotKeyIDThatIsAlreadyRegistered) {
    FakeHotKeyBackend backend;
    ASSERT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    // The combination is free here, so only the reused id can be the cause, and the outcome is
    // refused rather than taken.
    EXPECT_EQ(backend.registerHotKey(keyV, command | shift, {snippetsOwner, 1}),
              HotKeyBackend::Outcome::refused);
    EXPECT_FALSE(backend.isGrabbed(keyV, command | shift));
}

TEST(HotKeyBackend, ReportsACombinationHeldByAnotherApplication) {
    FakeHotKeyBackend backend;
    QSignalSpy presses(&backend, &HotKeyBackend::hotKeyPressed);
    backend.setTakenByOtherApplication(keyV, command, true);

    EXPECT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::taken);
    backend.press(keyV, command);
    EXPECT_EQ(presses.count(), 0);
    // The refused registration holds nothing: the id and the combination are both still free.
    backend.setTakenByOtherApplication(keyV, command, false);
    // A leftover id would give refused here, and a leftover combination would give taken.
    EXPECT_EQ(backend.registerHotKey(keyV, command, {snippetsOwner, 1}), HotKeyBackend::Outcome::registered);
    backend.press(keyV, command);
    EXPECT_EQ(presses.count(), 1);
}
