/*
 * Checks which shortcut changes get through an editing binding to the snippet behind it. The
 * fixture keeps that snippet in `current`, and the tests arm a recording ID, push a changed copy
 * through the binding and then read `current`, the write count, the rejection or the announced
 * texts. The model's callbacks and the underlying binding capture the fixture, so a write made
 * through one is seen by the others at once.
 */
#include "snippets_window/ShortcutEditingModel.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestSnippet.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Code 5 has to be the key that the model prints as G, because the expected rejection spells out
// Ctrl+Alt+G. The other code must differ from it.
constexpr qint64 keyG = 5;
constexpr qint64 keyK = 40;
constexpr qint64 controlOption = Snippet::controlModifier | Snippet::optionModifier;

// Alpha has Ctrl+Alt+G; Beta, whose row writes, has no shortcut yet.
class ShortcutEditing : public testing::Test {
protected:
    ShortcutEditing()
        : alpha(makeSnippet(QStringLiteral("Alpha"), keyG, controlOption)),
          beta(makeSnippet(QStringLiteral("Beta"))), current(beta) {}

    // Stands in for the row's own storage: the getter hands out a copy of `current`, and the
    // setter counts its calls, so a write that leaves the values unchanged still shows.
    ShortcutEditingModel::Binding underlying() {
        return {[this] { return current; },
                [this](const Snippet& written) {
                    current = written;
                    ++writes;
                }};
    }

    Snippet alpha;
    Snippet beta;
    // Starts as a copy of `beta`, so it must be declared after it. `beta` itself stays unchanged
    // for comparison.
    Snippet current;
    int writes = 0;
    QStringList announced;
    // The list is built afresh from `current` on each call, so the duplicate check sees the latest
    // write. Being declared last, the model is destroyed before the members its callbacks reach.
    std::unique_ptr<ShortcutEditingModel> editor = std::make_unique<ShortcutEditingModel>(
        [this] {
            return QList<Snippet>{alpha, current};
        },
        [this](const QString& text) { announced.append(text); });
};

TEST_F(ShortcutEditing, OnlyAValidNewCombinationForTheRecordingRowOrAClearIsWritten) {
    enum class Recording { nobody, thisRow, anotherRow };
    struct Case {
        const char* name;
        Recording recording;
        bool editable;
        bool staleID;
        // Both values empty mean a clear; one without the other is half a combination and must be
        // refused.
        std::optional<qint64> keyCode;
        std::optional<qint64> modifiers;
        bool written;
        // Set only for the duplicate. The other refusals stay silent: no rejection and no
        // announcement.
        std::optional<QString> rejection;
    };
    const QString taken = QStringLiteral("Ctrl+Alt+G, Alpha: Shortcut has already been assigned.");
    const std::vector<Case> cases = {
        {"a new combination while recording", Recording::thisRow, true, false, keyK, controlOption, true, {}},
        {"editing disabled", Recording::thisRow, false, false, keyK, controlOption, false, {}},
        {"a binding of another snippet", Recording::thisRow, true, true, keyK, controlOption, false, {}},
        {"another row records", Recording::anotherRow, true, false, keyK, controlOption, false, {}},
        {"a clear while another row records", Recording::anotherRow, true, false, {}, {}, false, {}},
        {"a new combination while nothing records",
         Recording::nobody,
         true,
         false,
         keyK,
         controlOption,
         false,
         {}},
        {"a clear while nothing records", Recording::nobody, true, false, {}, {}, true, {}},
        {"a clear while recording", Recording::thisRow, true, false, {}, {}, true, {}},
        {"an invalid combination", Recording::thisRow, true, false, keyK, Snippet::shiftModifier, false, {}},
        {"half a combination", Recording::thisRow, true, false, keyK, {}, false, {}},
        {"another snippet's combination", Recording::thisRow, true, false, keyG, controlOption, false, taken},
        {"Shift added is not a duplicate",
         Recording::thisRow,
         true,
         false,
         keyG,
         controlOption | Snippet::shiftModifier,
         true,
         {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The cases share one model and one snippet, so each starts again from Command plus keyK.
        // A clear then has something to remove, and where the new combination also uses keyK, only
        // the modifiers show that it arrived.
        current = beta;
        current.keyCode = keyK;
        current.modifiers = Snippet::commandModifier;
        const Snippet before = current;
        writes = 0;
        announced.clear();
        editor->setRejection(std::nullopt);
        editor->setRecordingID(row.recording == Recording::thisRow      ? std::optional<QUuid>(beta.id)
                               : row.recording == Recording::anotherRow ? std::optional<QUuid>(alpha.id)
                                                                        : std::nullopt);
        // The stale case carries Alpha's ID into Beta's binding, and the mismatch alone must stop
        // the write.
        Snippet written = row.staleID ? alpha : current;
        written.keyCode = row.keyCode;
        written.modifiers = row.modifiers;
        editor->binding(underlying(), row.editable).set(written);

        EXPECT_EQ(writes, row.written ? 1 : 0);
        EXPECT_EQ(current.keyCode, row.written ? row.keyCode : before.keyCode);
        EXPECT_EQ(current.modifiers, row.written ? row.modifiers : before.modifiers);
        EXPECT_EQ(editor->rejectionMessage(beta.id), row.rejection);
        // The rejection belongs to the row that tried to write, not to the snippet that already
        // owns the combination.
        EXPECT_EQ(editor->rejectionMessage(alpha.id), std::nullopt);
        EXPECT_EQ(announced, row.rejection ? QStringList{*row.rejection} : QStringList());
    }
}

TEST_F(ShortcutEditing, AStaleCopyChangesOnlyKeyCodeAndModifiers) {
    editor->setRecordingID(beta.id);
    current.label = QStringLiteral("Renamed since");
    // This copy has neither the new label nor the current text, so storing it whole would undo the
    // rename.
    Snippet stale = beta;
    stale.text = QStringLiteral("an old text");
    stale.keyCode = keyK;
    stale.modifiers = controlOption;
    editor->binding(underlying(), true).set(stale);
    EXPECT_EQ(current.label, QStringLiteral("Renamed since"));
    EXPECT_EQ(current.text, beta.text);
    EXPECT_EQ(current.keyCode, keyK);
    EXPECT_EQ(current.modifiers, controlOption);
}

TEST_F(ShortcutEditing, TheRejectionLastsUntilTheNextAcceptedWriteAndRecordingStopsOnlyForItsRow) {
    editor->setRecordingID(beta.id);
    Snippet duplicate = current;
    duplicate.keyCode = keyG;
    duplicate.modifiers = controlOption;
    const ShortcutEditingModel::Binding binding = editor->binding(underlying(), true);
    binding.set(duplicate);
    ASSERT_TRUE(editor->rejection().has_value());
    // Beta is recording, so a stop sent for Alpha must leave it alone.
    editor->stopRecording(alpha.id);
    EXPECT_EQ(editor->recordingID(), beta.id);
    Snippet cleared = current;
    cleared.keyCode.reset();
    cleared.modifiers.reset();
    binding.set(cleared);
    EXPECT_FALSE(editor->rejection().has_value());
    editor->stopRecording(beta.id);
    EXPECT_EQ(editor->recordingID(), std::nullopt);

    // The binding outlives its model here. Its setter must then do nothing, so the count stays at
    // the one write from the clear, while its getter still reads the underlying snippet.
    editor.reset();
    binding.set(duplicate);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(binding.get().id, beta.id);
}

} // namespace
