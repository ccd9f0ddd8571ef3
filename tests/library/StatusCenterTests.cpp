#include "library/StatusCenter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct PermissionBoard {
    bool permission = false;
    StatusCenter board{[this] { return permission; }};
};

TEST(StatusCenter, StartsFromThePermissionCheckWithAnEmptyBoard) {
    for (bool granted : {false, true}) {
        StatusCenter board([granted] { return granted; });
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
    // Each step: set the permission, maybe set the copy-only hint, check again.
    const std::vector<Step> steps = {
        {false, false, 0, false, false}, // unchanged: nothing published
        {false, true, 0, false, true},   // still off: the hint stays
        {true, false, 1, true, false},   // granted: flips, and the hint set meanwhile goes
        {true, false, 0, true, false},   // unchanged again
        {true, true, 0, true, false},    // hint set while granted goes on the next check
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
        fixture.board.refreshPermission();
        EXPECT_EQ(changes.count(), step.expectedChanges);
        EXPECT_EQ(fixture.board.accessibilityGranted(), step.expectedGranted);
        EXPECT_EQ(fixture.board.copyOnlyMessage().has_value(), step.copyOnlyLeft);
    }
}

// An idle Keyquill never wakes up for it: the permission is read when the board is made and when asked.
TEST(StatusCenter, ReadsThePermissionOnlyAtCreationAndWhenAsked) {
    int checks = 0;
    StatusCenter board([&checks] { return ++checks > 0; });
    EXPECT_EQ(checks, 1);
    board.refreshPermission();
    EXPECT_EQ(checks, 2);
}

} // namespace
