/*
 * Checks how HotKeyManager turns a snippet library into key grabs and a key press into a paste. A
 * library goes into the rig's store and on to registerSnippets, which sorts the shortcuts, asks
 * the fake backend for grabs and publishes problems on the status board. Presses come back from
 * the backend under a signature and a number and end in the rig's pasted list, unless a capturing
 * recorder takes them. Many tests count grab requests, because that total shows whether a call
 * registered again or kept the existing hot keys. Since the total and the pasted list keep
 * growing, table tests build a new rig for each row or clear the list.
 */
#include "tests/hotkeys/HotKeyRig.h"
#include "tests/support/QStringPrinting.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace keys;

namespace {

// Turns positions in a library into the set of ids the status board reports, so expectations can
// be written as indexes.
QSet<QUuid> idsOf(const QList<Snippet>& snippets, std::initializer_list<int> indexes) {
    QSet<QUuid> ids;
    for (int index : indexes)
        ids.insert(snippets.at(index).id);
    return ids;
}

// GoogleTest builds a new fixture for each test, so grab counts and hot-key numbers start afresh
// in each one.
class HotKeyManagerTest : public testing::Test {
protected:
    HotKeyRig rig;
};

TEST_F(HotKeyManagerTest, SortsShortcutsIntoRegisteredInvalidAndDuplicate) {
    struct Case {
        const char* name;
        QList<Snippet> snippets;
        // Positions in snippets, as in duplicate below. They are turned into ids once the library
        // is in the store.
        std::vector<int> invalid;
        std::vector<int> duplicate;
        // The combinations that must be held afterwards. The length is also the exact number of
        // grab requests allowed.
        std::vector<std::pair<qint64, qint64>> grabbed;
    };
    const std::vector<Case> cases = {
        {"no shortcut", {makeSnippet("plain")}, {}, {}, {}},
        {"key code only", {makeSnippet("key", k)}, {0}, {}, {}},
        {"modifiers only", {makeSnippet("mods", std::nullopt, command)}, {0}, {}, {}},
        {"no modifier", {makeSnippet("bare", k, 0)}, {0}, {}, {}},
        {"shift only", {makeSnippet("shift", k, shift)}, {0}, {}, {}},
        {"unknown key code", {makeSnippet("unknown", 200, command)}, {0}, {}, {}},
        {"stray bit", {makeSnippet("stray", k, command | 0x400)}, {0}, {}, {}},
        {"stray low bit", {makeSnippet("low", k, command | 0x1)}, {0}, {}, {}},
        {"shift in addition", {makeSnippet("ok", k, command | shift)}, {}, {}, {{k, command | shift}}},
        {"duplicates keep the first",
         {makeSnippet("first", k, command), makeSnippet("second", k, command),
          makeSnippet("other", k, option), makeSnippet("third", k, command)},
         {},
         {1, 3},
         {{k, command}, {k, option}}},
        {"an invalid one does not claim",
         {makeSnippet("invalid", 200, command), makeSnippet("valid", k, control),
          makeSnippet("dup", k, control)},
         {0},
         {2},
         {{k, control}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A rig per row, because the grab count would otherwise add up across rows.
        HotKeyRig fresh;
        fresh.setLibrary(test.snippets);
        const QList<Snippet>& library = fresh.store->snippets();
        QSet<QUuid> invalid, duplicate;
        for (int index : test.invalid)
            invalid.insert(library.at(index).id);
        for (int index : test.duplicate)
            duplicate.insert(library.at(index).id);
        EXPECT_EQ(fresh.board.invalidShortcutIDs(), invalid);
        EXPECT_EQ(fresh.board.duplicateShortcutIDs(), duplicate);
        EXPECT_TRUE(fresh.board.conflictedSnippetIDs().isEmpty());
        EXPECT_EQ(fresh.board.registrationErrorCode(), 0);
        // Invalid and duplicate shortcuts must not reach the backend at all. In the row with four
        // snippets, three share one combination, so there are two requests and not four.
        EXPECT_EQ(fresh.backend.grabRequestCount(), int(test.grabbed.size()));
        for (const auto& [keyCode, modifiers] : test.grabbed)
            EXPECT_TRUE(fresh.backend.isGrabbed(int(keyCode), int(modifiers)));
        EXPECT_EQ(fresh.manager.registeredCombos().size(), test.grabbed.size());
    }
}

TEST_F(HotKeyManagerTest, ReorderingKeepsTheHotKeyAndMovesThePressToTheNewFirstClaimant) {
    rig.setLibrary({makeSnippet("first", k, command), makeSnippet("second", k, command)});
    const QList<Snippet> library = rig.store->snippets();
    const quint32 number = rig.numberOf(k, command);
    // numberOf returns 0 for a combination that is not registered, which would make the later
    // comparison of numbers meaningless.
    ASSERT_NE(number, 0u);

    rig.press(k, command);
    EXPECT_EQ(rig.pasted, std::vector<QUuid>{library[0].id});

    // The set of combinations is the same and only its first claimant differs. The grab and its
    // number stay, while the duplicate mark moves to the snippet that is now second.
    rig.setLibrary({library[1], library[0]});
    EXPECT_EQ(rig.backend.grabRequestCount(), 1);
    EXPECT_EQ(rig.numberOf(k, command), number);
    EXPECT_EQ(rig.board.duplicateShortcutIDs(), QSet<QUuid>{library[0].id});
    rig.press(k, command);
    // The list still holds the first press, so the second entry shows that the same hot key now
    // leads to the other snippet.
    EXPECT_EQ(rig.pasted, (std::vector<QUuid>{library[0].id, library[1].id}));
}

TEST_F(HotKeyManagerTest, EditsOfLabelOrTextKeepNumbersWhileAddingASnippetRegistersAgain) {
    rig.setLibrary({makeSnippet("mail", k, command), makeSnippet("sign", j, command)});
    QList<Snippet> library = rig.store->snippets();
    const quint32 oldNumber = rig.numberOf(k, command);

    library[0].label = QStringLiteral("renamed");
    library[1].text = QStringLiteral("new text");
    rig.setLibrary(library);
    // Still the two requests of the first registration: a label or a text has no influence on the
    // grabs.
    EXPECT_EQ(rig.backend.grabRequestCount(), 2);
    EXPECT_EQ(rig.numberOf(k, command), oldNumber);

    library.append(makeSnippet("no shortcut"));
    rig.setLibrary(library);
    // The new snippet needs no grab itself, but the set of snippets changed, so both combinations
    // are requested again: 2 + 2 = 4.
    EXPECT_EQ(rig.backend.grabRequestCount(), 4);
    // Numbers are not reused on a new registration. That is what lets a late press be told apart
    // from a current one.
    EXPECT_GT(rig.numberOf(k, command), oldNumber);
    EXPECT_EQ(rig.manager.nextID(), 4u);

    // A press queued under the old number finds nothing.
    rig.manager.hotKeyPressed(oldNumber);
    EXPECT_TRUE(rig.pasted.empty());
    rig.press(k, command);
    EXPECT_EQ(rig.pasted, std::vector<QUuid>{library[0].id});
}

TEST_F(HotKeyManagerTest, ACombinationTheQuickPickerHoldsFailsWithoutAskingTheBackend) {
    ASSERT_FALSE(rig.picker.registerShortcut(WindowShortcut{p, command}).has_value());
    // Taken after the picker's own registration, so the picker's request is left out of the sum
    // below.
    const int grabsBefore = rig.backend.grabRequestCount();
    rig.setLibrary({makeSnippet("free", k, command), makeSnippet("picker's", p, command),
                    makeSnippet("taken elsewhere", j, command)});
    const QList<Snippet>& library = rig.store->snippets();
    // The first registration of J succeeded. Marking it as taken now makes the next round fail for
    // it.
    rig.backend.setTakenByOtherApplication(int(j), int(command), true);
    // The library is unchanged, but the picker's combination failed in the first round, and a
    // failure forces another round. Each round asks for K and J, which gives the 4 additional
    // requests.
    rig.manager.registerSnippets(library);

    // The picker's combination never reached the backend; the other two did, twice.
    EXPECT_EQ(rig.backend.grabRequestCount(), grabsBefore + 4);
    EXPECT_EQ(rig.manager.registrationErrors().at({p, command}), HotKeyBackend::Outcome::taken);
    EXPECT_EQ(rig.board.conflictedSnippetIDs(), idsOf(library, {1, 2}));
    EXPECT_EQ(rig.board.registrationErrorCode(), -9878);
    // The snippet's failed claim must not disturb the grab that the picker already holds.
    EXPECT_TRUE(rig.backend.isGrabbed(int(p), int(command)));
    EXPECT_EQ(rig.picker.registeredShortcut(), (WindowShortcut{p, command}));
}

TEST_F(HotKeyManagerTest, RetriesAfterAFailureUntilEverythingRegisters) {
    rig.backend.setTakenByOtherApplication(int(k), int(command), true);
    rig.setLibrary({makeSnippet("blocked", k, command), makeSnippet("fine", j, command)});
    const QList<Snippet> library = rig.store->snippets();
    EXPECT_EQ(rig.board.conflictedSnippetIDs(), idsOf(library, {0}));
    EXPECT_EQ(rig.board.registrationErrorCode(), -9878);
    // A refused request counts too, so one round over two combinations adds 2 even when one of
    // them fails.
    EXPECT_EQ(rig.backend.grabRequestCount(), 2);

    // Nothing changed, but a combination failed: everything is registered again.
    rig.manager.registerSnippets(library);
    EXPECT_EQ(rig.backend.grabRequestCount(), 4);
    EXPECT_EQ(rig.board.conflictedSnippetIDs(), idsOf(library, {0}));

    rig.backend.setTakenByOtherApplication(int(k), int(command), false);
    rig.manager.registerSnippets(library);
    // The failure from the round before is what causes this third round, and it is the first in
    // which both combinations succeed.
    EXPECT_EQ(rig.backend.grabRequestCount(), 6);
    EXPECT_TRUE(rig.board.conflictedSnippetIDs().isEmpty());
    EXPECT_EQ(rig.board.registrationErrorCode(), 0);
    EXPECT_TRUE(rig.manager.registrationErrors().empty());

    // All registered: the same library keeps the hot keys.
    rig.manager.registerSnippets(library);
    EXPECT_EQ(rig.backend.grabRequestCount(), 6);
    // The number counter moves with each request to the backend, failed ones included: three
    // rounds of two make 6.
    EXPECT_EQ(rig.manager.nextID(), 6u);
}

TEST_F(HotKeyManagerTest, SnippetsWithoutAShortcutCountAsASetOfIds) {
    struct Case {
        const char* name;
        std::function<void(QList<Snippet>&)> change;
        // Whether the change must lead to new grab requests. Order, labels and a repeated id leave
        // the set of ids without a shortcut as it was; a removed, replaced or newly added id does
        // not.
        bool registersAgain;
    };
    const std::vector<Case> cases = {
        {"moved", [](QList<Snippet>& library) { library.move(2, 0); }, false},
        {"renamed", [](QList<Snippet>& library) { library[1].label = QStringLiteral("renamed"); }, false},
        {"a second snippet with one id", [](QList<Snippet>& library) { library.append(library[2]); }, false},
        {"removed", [](QList<Snippet>& library) { library.removeAt(2); }, true},
        {"another id", [](QList<Snippet>& library) { library[1].id = QUuid::createUuid(); }, true},
        {"shortcut cleared",
         [](QList<Snippet>& library) {
             // Both halves are cleared, because a key code or modifiers alone count as an invalid
             // shortcut and not as none.
             library[3].keyCode.reset();
             library[3].modifiers.reset();
         },
         true},
        {"shortcut given", [](QList<Snippet>& library) { library[1].keyCode = p; }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HotKeyRig fresh;
        fresh.setLibrary({makeSnippet("mail", k, command), makeSnippet("plain"), makeSnippet("note"),
                          makeSnippet("sign", j, command)});
        QList<Snippet> library = fresh.store->snippets();
        const int grabs = fresh.backend.grabRequestCount();
        test.change(library);
        fresh.manager.registerSnippets(library);
        // Compares with "greater than" since the number of new requests differs by row: "removed"
        // asks again for K and J, while "shortcut cleared" has just K left. In "shortcut given"
        // the key code comes without modifiers, so P is invalid and not requested, yet the snippet
        // has left the set without shortcuts and the other two register again.
        EXPECT_EQ(fresh.backend.grabRequestCount() > grabs, test.registersAgain);
    }
}

TEST_F(HotKeyManagerTest, PublishesEachSetOnlyWhenItChanges) {
    // The spies are attached before the first library, so a needless signal for a set that stays
    // empty would be counted.
    QSignalSpy duplicates(&rig.board, &StatusCenter::duplicateShortcutIDsChanged);
    QSignalSpy invalids(&rig.board, &StatusCenter::invalidShortcutIDsChanged);
    QSignalSpy conflicts(&rig.board, &StatusCenter::conflictedSnippetIDsChanged);
    QSignalSpy codes(&rig.board, &StatusCenter::registrationErrorCodeChanged);

    rig.setLibrary({makeSnippet("fine", k, command)});
    // A clean library publishes nothing, because the board's sets were empty and its code was 0
    // already.
    EXPECT_EQ(duplicates.count() + invalids.count() + conflicts.count() + codes.count(), 0);

    QList<Snippet> library = rig.store->snippets();
    library.append(makeSnippet("dup", k, command));
    library.append(makeSnippet("shift", k, shift));
    rig.setLibrary(library);
    // The duplicate and the invalid snippet arrive in one library, and each set is announced once.
    EXPECT_EQ(duplicates.count(), 1);
    EXPECT_EQ(invalids.count(), 1);
    EXPECT_EQ(conflicts.count(), 0);
    EXPECT_EQ(codes.count(), 0);

    rig.backend.setTakenByOtherApplication(int(j), int(command), true);
    library.append(makeSnippet("blocked", j, command));
    rig.setLibrary(library);
    // The retries find the same problems.
    rig.manager.registerSnippets(library);
    rig.manager.registerSnippets(library);
    // Proves that the retries really ran and were not skipped: one request for each of the first
    // two libraries, then K and J in three rounds, 1 + 1 + 2 + 2 + 2 = 8.
    EXPECT_EQ(rig.backend.grabRequestCount(), 8);
    EXPECT_EQ(duplicates.count(), 1);
    EXPECT_EQ(invalids.count(), 1);
    EXPECT_EQ(conflicts.count(), 1);
    EXPECT_EQ(codes.count(), 1);
}

TEST_F(HotKeyManagerTest, PressesThatNoLongerMatchTheirSnippetAreDropped) {
    rig.setLibrary({makeSnippet("mail", k, command), makeSnippet("sign", j, command)});
    const QList<Snippet> library = rig.store->snippets();
    const quint32 mail = rig.numberOf(k, command);

    struct Case {
        const char* name;
        std::function<void(QList<Snippet>&)> change;
    };
    const std::vector<Case> cases = {
        {"shortcut changed", [](QList<Snippet>& snippets) { snippets[0].keyCode = a; }},
        {"shortcut removed", [](QList<Snippet>& snippets) { snippets[0].modifiers.reset(); }},
        {"snippet deleted", [](QList<Snippet>& snippets) { snippets.removeFirst(); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The library changes, but the hot keys are not registered again before the press is handled.
        QList<Snippet> changed = library;
        test.change(changed);
        // Goes to the store directly and not through rig.setLibrary, which would register the hot
        // keys again and remove the mismatch under test.
        rig.store->setSnippets(changed);
        rig.press(k, command);
        EXPECT_TRUE(rig.pasted.empty());
        // Dropping a press leaves the hot key registered; releasing it is left to the next
        // registration.
        EXPECT_EQ(rig.numberOf(k, command), mail);
    }
    rig.store->setSnippets(library);
    // A number that was not handed out must be ignored even when the library and the hot keys
    // agree.
    rig.manager.hotKeyPressed(9999);
    EXPECT_TRUE(rig.pasted.empty());
    // With the old library back in the store, the hot keys registered at the start work again
    // without a new registration.
    rig.press(j, command);
    EXPECT_EQ(rig.pasted, std::vector<QUuid>{library[1].id});
}

TEST_F(HotKeyManagerTest, APressIsHandledAtOnceAndOnlyForItsOwnSignature) {
    rig.setLibrary({makeSnippet("mail", k, command)});
    // No turn of the event loop in between: each would delay the paste.
    rig.backend.press(int(k), int(command));
    EXPECT_EQ(rig.pasted.size(), 1u);

    // The same number under another owner's signature is not ours.
    const quint32 number = rig.numberOf(k, command);
    // Numbers are counted per owner, so the same number can exist under several signatures. The
    // signature has to be compared before the number is looked up.
    emit rig.backend.hotKeyPressed(SnippetsShortcut::signature, number);
    emit rig.backend.hotKeyPressed(QuickPickerShortcut::signature, number);
    // The window and picker owners handle presses through the scheduler, so it runs before the
    // result is checked.
    rig.scheduler.runDue();
    EXPECT_EQ(rig.pasted.size(), 1u);
}

TEST_F(HotKeyManagerTest, HidesTheQuickPickerFirstAndPastesOnlyWhenItIsNotFocused) {
    rig.setLibrary({makeSnippet("mail", k, command)});
    int orderedOut = 0;
    // Captured by reference, so changing it later changes what the manager is told on the next
    // press.
    bool pickerKeepsFocus = true;
    rig.manager.orderOutQuickPicker = [&] { ++orderedOut; };
    rig.manager.quickPickerIsKeyWindow = [&] { return pickerKeepsFocus; };

    rig.press(k, command);
    EXPECT_EQ(orderedOut, 1);
    // The picker was asked to hide but still reports focus, so the paste is held back.
    EXPECT_TRUE(rig.pasted.empty());

    pickerKeepsFocus = false;
    rig.press(k, command);
    EXPECT_EQ(orderedOut, 2);
    EXPECT_EQ(rig.pasted.size(), 1u);
}

TEST_F(HotKeyManagerTest, ALostGrabCountsAsAFailedRegistrationUntilTheNextRetry) {
    rig.setLibrary({makeSnippet("mail", k, command), makeSnippet("sign", j, command)});
    const QList<Snippet> library = rig.store->snippets();
    // Attached after the registration, so it counts just the change caused by the lost grab.
    QSignalSpy conflicts(&rig.board, &StatusCenter::conflictedSnippetIDsChanged);

    rig.backend.loseGrab(int(j), int(command));
    EXPECT_EQ(rig.board.conflictedSnippetIDs(), idsOf(library, {1}));
    EXPECT_EQ(rig.board.registrationErrorCode(), -9878);
    EXPECT_EQ(conflicts.count(), 1);
    // The manager forgets the number as well, so its list of combinations matches what the backend
    // still holds.
    EXPECT_EQ(rig.numberOf(j, command), 0u);
    EXPECT_FALSE(rig.backend.isGrabbed(int(j), int(command)));
    rig.press(j, command);
    EXPECT_TRUE(rig.pasted.empty());

    // The same library would normally keep its hot keys. The loss is recorded as a failure, so
    // this call registers again.
    rig.manager.registerSnippets(library);
    EXPECT_TRUE(rig.board.conflictedSnippetIDs().isEmpty());
    EXPECT_EQ(rig.board.registrationErrorCode(), 0);
    rig.press(j, command);
    EXPECT_EQ(rig.pasted, std::vector<QUuid>{library[1].id});
}

// A shortcut recorder capturing in a window of this program.
class CaptureTest : public HotKeyManagerTest {
protected:
    // Gives each of the three owners one combination (K for the manager, S for the window, Space
    // for the picker), so a test can send a press through each path.
    void SetUp() override {
        rig.setLibrary({makeSnippet("mail", k, command)});
        // registerShortcut returns an error or nothing, so an empty result means success.
        ASSERT_FALSE(rig.window.registerShortcut(WindowShortcut{s, command | option}).has_value());
        ASSERT_FALSE(rig.picker.registerShortcut(WindowShortcut{space, control}).has_value());
        recorder.show();
        activate(recorder);
        rig.manager.captureID = QUuid::createUuid();
        rig.manager.captureWindow = &recorder;
        // Records the press before answering, so captured grows even when the recorder declines.
        // The return value tells the manager whether the press is used up.
        rig.manager.captureHook = [this](int keyCode, int modifiers) {
            captured.emplace_back(keyCode, modifiers);
            return recorderTakesIt;
        };
    }

    static void activate(QWindow& window) {
        window.requestActivate();
        // Activation is only a request; the focus window changes once the pending events are
        // processed.
        QCoreApplication::processEvents();
    }

    QWindow recorder;
    bool recorderTakesIt = true;
    std::vector<std::pair<int, int>> captured;
};

TEST_F(CaptureTest, ARecorderInTheFocusedWindowTakesEveryOwnersPress) {
    // Without focus on the recorder the presses would take their normal course, and the
    // expectations below would fail for the wrong reason.
    ASSERT_EQ(QGuiApplication::focusWindow(), &recorder);
    QSignalSpy windowPresses(&rig.window, &ShortcutHotKey::pressed);
    QSignalSpy pickerPresses(&rig.picker, &ShortcutHotKey::pressed);

    rig.press(k, command);
    rig.press(s, command | option);
    rig.press(space, control);
    EXPECT_EQ(captured,
              (std::vector<std::pair<int, int>>{
                  {int(k), int(command)}, {int(s), int(command | option)}, {int(space), int(control)}}));
    // A press taken by the recorder must have no second effect in its owner, neither a paste nor a
    // pressed signal.
    EXPECT_TRUE(rig.pasted.empty());
    EXPECT_EQ(windowPresses.count(), 0);
    EXPECT_EQ(pickerPresses.count(), 0);

    // A recorder that is not first responder lets the press take its normal course.
    recorderTakesIt = false;
    rig.press(k, command);
    rig.press(s, command | option);
    rig.press(space, control);
    EXPECT_EQ(rig.pasted.size(), 1u);
    EXPECT_EQ(windowPresses.count(), 1);
    EXPECT_EQ(pickerPresses.count(), 1);
}

TEST_F(CaptureTest, WithoutTheFocusedCaptureWindowThePressPastes) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // Shared by the rows, since the arrangements capture it by reference and the second one undoes
    // what the first one opened.
    QWindow other;
    const std::vector<Case> cases = {
        {"another window has focus",
         [&] {
             other.show();
             activate(other);
         }},
        {"no window of the application has focus",
         [&] {
             // destroy() removes the native window but keeps the QWindow object, so show() can
             // create the recorder's window again for the next row.
             other.destroy();
             recorder.destroy();
             ASSERT_EQ(QGuiApplication::focusWindow(), nullptr);
         }},
        {"the capture window is gone", [&] { rig.manager.captureWindow.clear(); }},
        {"no hook", [&] { rig.manager.captureHook = nullptr; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Restores the focused capture window, so each row takes away one condition from a working
        // setup. The hook is not restored here, so the row that clears it has to stay last.
        recorder.show();
        activate(recorder);
        rig.manager.captureWindow = &recorder;
        test.arrange();
        captured.clear();
        rig.pasted.clear();
        rig.press(k, command);
        // The hook must not even be asked here; merely having its answer ignored would leave an
        // entry in the list.
        EXPECT_TRUE(captured.empty());
        EXPECT_EQ(rig.pasted.size(), 1u);
    }
}

} // namespace
