/*
 * Asks PostEventPermission::check() about a series of displays by rewriting DISPLAY in this
 * process before each question. Two Xvfb servers run side by side, one with the XTEST extension
 * and one started without it, and three further cases name no usable display at all. The last step
 * depends on the loop before it: the good display has to be asked about while its server is alive
 * before that server is killed.
 */
#include "platform/x11/PostEventPermission.h"

#include "tests/support/XvfbServer.h"

#include <QByteArray>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Points DISPLAY somewhere else for one test and puts it back afterwards.
class DisplayOverride {
public:
    explicit DisplayOverride(const char* display) {
        // Kept as a copy, because setenv may invalidate the pointer that getenv returned.
        if (const char* previous = std::getenv("DISPLAY"))
            m_previous = previous;
        // Null removes the variable, while an empty string sets it to nothing; the test has a case
        // for each.
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplayOverride() {
        if (m_previous)
            setenv("DISPLAY", m_previous->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    // Empty when DISPLAY was not set at all, in which case the destructor removes it again.
    std::optional<std::string> m_previous;
};

TEST(PostEventPermission, FollowsTheDisplayAndItsXTestExtension) {
    XvfbServer withTest;
    XvfbServer withoutTest({QStringLiteral("-extension"), QStringLiteral("XTEST")});
    ASSERT_FALSE(withTest.display().isEmpty());
    ASSERT_FALSE(withoutTest.display().isEmpty());
    struct Case {
        const char* name;
        const char* display;
        bool expected;
    };
    const Case cases[] = {
        {"no display", nullptr, false},
        {"empty display", "", false},
        {"display with XTEST", withTest.display().constData(), true},
        {"display without XTEST", withoutTest.display().constData(), false},
        {"unreachable display", ":4242", false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DisplayOverride display(testCase.display);
        EXPECT_EQ(PostEventPermission::check(), testCase.expected);
    }
    // Asked again, a display that had XTEST is remembered rather than asked: the answer stands without its
    // server.
    const QByteArray remembered = withTest.display();
    withTest.kill();
    DisplayOverride display(remembered.constData());
    EXPECT_TRUE(PostEventPermission::check());
}

} // namespace
