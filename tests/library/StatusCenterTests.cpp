#include "library/StatusCenter.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct PermissionBoard {
    bool permission = false;
    ManualScheduler scheduler;
    StatusCenter board{[this] { return permission; }, scheduler};
};

TEST(StatusCenter, StartsFromThePermissionCheckWithAnEmptyBoard) {
    for (bool granted : {false, true}) {
        ManualScheduler scheduler;
        StatusCenter board([granted] { return granted; }, scheduler);
        EXPECT_EQ(board.accessibilityGranted(), granted);
        EXPECT_TRUE(board.conflictedSnippetIDs().isEmpty());
        EXPECT_EQ(board.registrationErrorCode(), 0);
        EXPECT_FALSE(board.lastError().has_value());
        EXPECT_FALSE(board.pasteError().has_value());
        EXPECT_FALSE(board.copyOnlyMessage().has_value());
    }
}

TEST(StatusCenter, PermissionRecheckPublishesOnlyChanges) {
    struct Step {
        bool permission;
        bool copyOnlySetBefore;
        int expectedChanges;
        bool expectedGranted;
        bool copyOnlyLeft;
    };
    // Each step: set the permission, maybe set the copy-only hint, let one 2 s tick pass.
    const std::vector<Step> steps = {
        {false, false, 0, false, false}, // unchanged: nothing published
        {false, true, 0, false, true},   // still off: the hint stays
        {true, false, 1, true, false},   // granted: flips, and the hint set meanwhile goes
        {true, false, 0, true, false},   // unchanged again
        {true, true, 0, true, false},    // hint set while granted goes on the next tick
        {false, true, 1, false, true},   // revoked: flips, hint left alone
    };
    PermissionBoard fixture;
    QSignalSpy changes(&fixture.board, &StatusCenter::accessibilityGrantedChanged);
    for (size_t index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index);
        const Step& step = steps[index];
        changes.clear();
        fixture.permission = step.permission;
        if (step.copyOnlySetBefore)
            fixture.board.setCopyOnlyMessage(QStringLiteral("Copied only"));
        fixture.scheduler.advance(1.99);
        EXPECT_EQ(changes.count(), 0) << "ticked before 2 s";
        fixture.scheduler.advance(0.01);
        EXPECT_EQ(changes.count(), step.expectedChanges);
        EXPECT_EQ(fixture.board.accessibilityGranted(), step.expectedGranted);
        EXPECT_EQ(fixture.board.copyOnlyMessage().has_value(), step.copyOnlyLeft);
    }
}

TEST(StatusCenter, ModifyLastErrorAppendsInOneStep) {
    PermissionBoard fixture;
    QSignalSpy changes(&fixture.board, &StatusCenter::lastErrorChanged);
    fixture.board.setLastError(QStringLiteral("Restored."));
    fixture.board.modifyLastError([](std::optional<QString>& text) { *text += QStringLiteral(" Notice."); });
    EXPECT_EQ(fixture.board.lastError(), QStringLiteral("Restored. Notice."));
    EXPECT_EQ(changes.count(), 2);
}

TEST(StatusCenter, StopsPollingWhenGone) {
    ManualScheduler scheduler;
    int checks = 0;
    {
        StatusCenter board([&checks] { return ++checks > 0; }, scheduler);
    }
    const int afterCreation = checks;
    scheduler.advance(10);
    EXPECT_EQ(checks, afterCreation);
}

} // namespace
