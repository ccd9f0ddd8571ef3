/*
 * Checks the launch splash from its pure parts up to a full run. The static functions for the
 * card's frame, the screen under the mouse and the tray icon's place are fed plain rectangles, and
 * the card's text is built from information maps. The fixture then replaces the splash's timer,
 * animation, motion setting and tray lookup with recorders, so a run goes forward only when a test
 * calls the stored callbacks: fade in, hold, then depart. The fakes belong to one splash object,
 * so a test that makes a new splash has to install them again.
 */
#include "app/LaunchSplash.h"
#include "app/LaunchSplashContent.h"
#include "app/LaunchSplashPanel.h"
#include "controls/BuildInfo.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/fakes/ManualScheduler.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(LaunchSplash, TheCardIsAtMost640By360AndCentredOnItsArea) {
    struct Case {
        const char* name;
        QRectF area;
        QRectF card;
    };
    // The card keeps 16:9 and takes the largest size that fits, up to 640 wide. In 600 by 400 the
    // width limits it: 600 * 9 / 16 = 337.5 high, with (400 - 337.5) / 2 = 31.25 above. In 2000 by
    // 180 the height does: 320 wide, starting at (2000 - 320) / 2 = 840. The area's own origin is
    // added, so the second screen gives x = 1280 + 640 = 1920.
    const std::vector<Case> cases = {
        {"roomy screen, never enlarged", {0, 0, 1280, 800}, {320, 220, 640, 360}},
        {"smaller area", {0, 0, 600, 400}, {0, 31.25, 600, 337.5}},
        {"second screen", {1280, 25, 1920, 1055}, {1920, 372.5, 640, 360}},
        {"narrow and tall", {10, 0, 320, 900}, {10, 360, 320, 180}},
        {"wide and low", {0, 0, 2000, 180}, {840, 0, 320, 180}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(LaunchSplash::cardFrame(test.area), test.card);
    }
}

TEST(LaunchSplash, TheScreenUnderTheMouseGivesItsVisibleFrame) {
    // Each screen pairs its full frame with its visible one. The mouse is looked up in the first,
    // and the second is the answer.
    const QList<LaunchSplash::Screen> screens = {
        {{0, 0, 1280, 800}, {0, 25, 1280, 775}},
        {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1040}},
    };
    EXPECT_EQ(LaunchSplash::screenUnderMouse(screens, {100, 100}), QRect(0, 25, 1280, 775));
    EXPECT_EQ(LaunchSplash::screenUnderMouse(screens, {2000, 500}), QRect(1280, 0, 1920, 1040));
    // A point on no screen gives no frame; the nearest screen is not used instead.
    EXPECT_EQ(LaunchSplash::screenUnderMouse(screens, {-5, 100}), std::nullopt);
    EXPECT_EQ(LaunchSplash::screenUnderMouse({}, {100, 100}), std::nullopt);
    // Overlapping (mirrored) screens: the first in the desktop's order wins.
    EXPECT_EQ(LaunchSplash::screenUnderMouse({screens.at(1), {{1280, 0, 800, 600}, {1280, 0, 800, 570}}},
                                             {1300, 10}),
              QRect(1280, 0, 1920, 1040));
}

// Both edges count: 3170 + 24 = 3194 and 1050 + 24 = 1074 still lie inside the second screen,
// which ends at 3200 and 1080. An icon from 1270 to 1292 straddles the border at 1280 and is
// refused, although the two screens together cover it. An empty rectangle is refused as well.
TEST(LaunchSplash, TheTrayIconCountsOnlyWhenItLiesWhollyOnOneScreen) {
    const QList<QRect> screens = {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    EXPECT_EQ(LaunchSplash::statusItemFrame({1200, 0, 22, 22}, screens), QRect(1200, 0, 22, 22));
    EXPECT_EQ(LaunchSplash::statusItemFrame({3170, 1050, 24, 24}, screens), QRect(3170, 1050, 24, 24));
    EXPECT_EQ(LaunchSplash::statusItemFrame({1270, 0, 22, 22}, screens), std::nullopt);
    EXPECT_EQ(LaunchSplash::statusItemFrame({5000, 0, 22, 22}, screens), std::nullopt);
    EXPECT_EQ(LaunchSplash::statusItemFrame({}, screens), std::nullopt);
}

TEST(LaunchSplash, AnIconThatIsNotShownOrAnUnknownTrayGivesNoTarget) {
    ManualScheduler scheduler;
    LaunchSplash splash{LaunchSplash::Timing(), scheduler};
    EXPECT_EQ(splash.statusItemTarget(), std::nullopt);
    QSystemTrayIcon hidden;
    // The icon was never shown, so having one attached is not enough to give a target.
    splash.statusItem = &hidden;
    EXPECT_EQ(splash.statusItemTarget(), std::nullopt);
}

// A style as a desktop with animations turned off gives it.
class StillStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        // Only the duration hint changes; the other hints go on to the base style, so widgets keep
        // working as usual.
        if (hint == SH_Widget_Animation_Duration)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

TEST(LaunchSplash, ReducedMotionFollowsTheDesktopsAnimationSetting) {
    EXPECT_FALSE(LaunchSplash::defaultReduceMotion());
    // The style is remembered by name because setStyle deletes the style it replaces, so a kept
    // pointer would dangle. It has to be put back, as the style is shared by the whole process and
    // later tests would otherwise run with reduced motion.
    const QString previous = QApplication::style()->name();
    QApplication::setStyle(new StillStyle);
    EXPECT_TRUE(LaunchSplash::defaultReduceMotion());
    QApplication::setStyle(previous);
    EXPECT_FALSE(LaunchSplash::defaultReduceMotion());
}

TEST(LaunchSplashContent, TakesTheVersionAndMakerLineFromTheInformationValues) {
    struct Case {
        const char* name;
        QVariantMap info;
        QString version;
        QString copyright;
    };
    // In the last case QVariant could turn both the number 2.4 and the one-item list into text.
    // The fallbacks expected there mean that the stored type decides, not whether a conversion
    // exists.
    const std::vector<Case> cases = {
        {"both",
         {{u"CFBundleShortVersionString"_qs, u"2.4"_qs}, {u"NSHumanReadableCopyright"_qs, u"© Someone"_qs}},
         u"Version 2.4"_qs,
         u"© Someone"_qs},
        {"neither", {}, u"Version Unknown"_qs, u"An Ostrevane product"_qs},
        {"values that are not text",
         {{u"CFBundleShortVersionString"_qs, 2.4}, {u"NSHumanReadableCopyright"_qs, QStringList{u"x"_qs}}},
         u"Version Unknown"_qs,
         u"An Ostrevane product"_qs},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const LaunchSplashContent content(test.info);
        EXPECT_EQ(content.version, test.version);
        EXPECT_EQ(content.copyright, test.copyright);
        // The examples do not depend on the information map, so the same four are expected in each
        // case.
        EXPECT_EQ(content.examples,
                  (QList<LaunchSplashContent::Example>{{u"Email signature"_qs, u"Ctrl+Alt+S"_qs},
                                                       {u"Meeting link"_qs, u"Ctrl+Alt+M"_qs},
                                                       {u"Thanks reply"_qs, u"Ctrl+Alt+T"_qs},
                                                       {u"Home address"_qs, u"Ctrl+Alt+H"_qs}}));
    }
    // The card takes the version and the copyright notice from the build, as About does.
    const LaunchSplashContent built(BuildInfo::mainBundleInfo());
    EXPECT_EQ(built.version, u"Version "_qs + QString::fromUtf8(KEYQUILL_VERSION));
    EXPECT_EQ(built.copyright, BuildInfo::mainBundleInfo().value(BuildInfo::copyrightKey).toString());
    EXPECT_TRUE(built.copyright.contains(u"©"_qs));
}

// A splash whose clock and animations move only when the test says so.
class LaunchSplashRunTest : public testing::Test {
protected:
    // Also used for timers, which leave step empty and keep their action in completion.
    struct Animation {
        double seconds;
        std::function<void(double)> step;
        std::function<void()> completion;
    };

    LaunchSplashRunTest() { installFakes(); }

    // Kept apart from the constructor because the fakes sit on the splash object: a test that
    // replaces the splash must call this again before show, or the real timer and animation would
    // run. The callbacks capture the fixture, not the splash.
    void installFakes() {
        splash->schedule = [this](double seconds, std::function<void()> action) {
            scheduled.append({seconds, {}, std::move(action)});
        };
        splash->animate = [this](double seconds, std::function<void(double)> step,
                                 std::function<void()> completion) {
            animations.append({seconds, std::move(step), std::move(completion)});
        };
        splash->reduceMotion = [this] { return reduceMotion; };
        splash->target = [this] {
            ++targetQueries;
            return trayIcon;
        };
    }

    // Runs the last animation to its end, through a midway step.
    void finishAnimation() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_FALSE(animations.isEmpty());
        // Taken off the list before its callbacks run, because completion may start the next
        // animation and append to the same list.
        const Animation animation = animations.takeLast();
        animation.step(0.5);
        // The panel may already be gone, in which case -1 and an empty rectangle stand for no
        // reading.
        midwayOpacity = splash->panel() != nullptr ? splash->panel()->windowOpacity() : -1;
        midwayFrame = splash->panel() != nullptr ? splash->panel()->geometry() : QRect();
        animation.step(1);
        animation.completion();
    }
    void runScheduled() {
        // Exactly one timer may be pending, so a hold scheduled twice fails here.
        ASSERT_EQ(scheduled.size(), 1);
        scheduled.takeFirst().completion();
    }

    // Declared before the splash, which is given a reference to it, so that it is destroyed after
    // the splash.
    ManualScheduler scheduler;
    std::unique_ptr<LaunchSplash> splash = std::make_unique<LaunchSplash>(LaunchSplash::Timing(), scheduler);
    QList<Animation> scheduled;
    QList<Animation> animations;
    bool reduceMotion = false;
    std::optional<QRect> trayIcon = QRect(1200, 0, 24, 24);
    int targetQueries = 0;
    qreal midwayOpacity = -1;
    QRect midwayFrame;
    const QStringList arguments{u"keyquill"_qs};
    const QRect area{0, 25, 1280, 775};
};

// The first run uses plain arguments, so there the skip flag alone keeps the splash away, while
// the other two are refused for their mode with the flag off. The refused calls leave no trace:
// the splash can still be shown afterwards.
TEST_F(LaunchSplashRunTest, NotForTheStatusReportASelfTestTheFirstRunOrASecondTime) {
    struct Case {
        const char* name;
        QStringList arguments;
        bool skip;
    };
    const std::vector<Case> cases = {
        {"status report", {u"keyquill"_qs, u"--status"_qs}, false},
        {"self-test", {u"keyquill"_qs, u"--selftest"_qs}, false},
        {"first run", {u"keyquill"_qs}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        splash->show(LaunchMode::fromArguments(test.arguments), test.skip, area);
        EXPECT_EQ(splash->panel(), nullptr);
    }
    splash->show(LaunchMode::fromArguments(arguments), false, area);
    LaunchSplashPanel* shown = splash->panel();
    ASSERT_NE(shown, nullptr);
    // A different area is passed on purpose. If the second call were obeyed, the panel would move
    // or a second fade would be added to the list.
    splash->show(LaunchMode::fromArguments(arguments), false, QRect(0, 0, 600, 400));
    EXPECT_EQ(splash->panel(), shown);
    // The exact top edge is 25 + (775 - 360) / 2 = 232.5, which the window's whole-number geometry
    // holds as 233.
    EXPECT_EQ(splash->panel()->geometry(), QRect(320, 233, 640, 360));
    EXPECT_EQ(animations.size(), 1);
}

TEST_F(LaunchSplashRunTest, ANeverFocusedClickThroughCardFadesInHoldsAndShrinksIntoTheTray) {
    splash->show(LaunchMode::fromArguments(arguments), false, area);
    LaunchSplashPanel* panel = splash->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The flags are asked of the live panel, since they decide together that clicks pass through,
    // the keyboard stays where it is and no window manager frames or places the card.
    const Qt::WindowFlags flags = panel->windowFlags();
    for (const Qt::WindowType flag :
         {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus, Qt::X11BypassWindowManagerHint,
          Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint})
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel->isActiveWindow());
    EXPECT_EQ(panel->windowOpacity(), 0);

    ASSERT_EQ(animations.size(), 1);
    EXPECT_EQ(animations.first().seconds, 0.15);
    finishAnimation();
    // QWidget stores its opacity in 255 steps, so 0.5 reads back as roughly 0.498 and needs a
    // tolerance.
    EXPECT_NEAR(midwayOpacity, 0.5, 0.01);
    EXPECT_EQ(panel->windowOpacity(), 1);
    // The end of the fade starts the hold; nothing is scheduled by show itself when there is a
    // fade.
    ASSERT_EQ(scheduled.size(), 1);
    EXPECT_EQ(scheduled.first().seconds, 2.5);

    runScheduled();
    ASSERT_EQ(animations.size(), 1);
    EXPECT_EQ(animations.first().seconds, 0.45);
    // The tray is asked once, when the card departs and not at show, so an icon that appears
    // during the hold can still be the target.
    EXPECT_EQ(targetQueries, 1);
    finishAnimation();
    EXPECT_NEAR(midwayOpacity, 0.5, 0.01);
    // Halfway between the card (320, 233, 640, 360) and the icon (1200, 0, 24, 24): x = 1520 / 2 =
    // 760, y = 116.5 rounded to 117, width = 664 / 2 = 332 and height = 384 / 2 = 192.
    EXPECT_EQ(midwayFrame, QRect(760, 117, 332, 192));
    EXPECT_EQ(splash->panel(), nullptr);
}

TEST_F(LaunchSplashRunTest, WithoutATargetOrWithReducedMotionTheCardFadesWhereItIs) {
    // Both passes use the same splash, so this also needs a finished splash to be able to show
    // again.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "no tray icon frame");
        reduceMotion = reduced;
        trayIcon = reduced ? std::optional(QRect(1200, 0, 24, 24)) : std::nullopt;
        targetQueries = 0;
        splash->show(LaunchMode::fromArguments(arguments), false, area);
        finishAnimation();
        runScheduled();
        // Read before the departure, because the panel is gone once that animation completes.
        const QRect shown = splash->panel()->geometry();
        finishAnimation();
        EXPECT_EQ(midwayFrame, shown);
        EXPECT_NEAR(midwayOpacity, 0.5, 0.01);
        // With reduced motion the target is not even asked for, although an icon is there. Without
        // it the question is asked once and answered with nothing.
        EXPECT_EQ(targetQueries, reduced ? 0 : 1);
        EXPECT_EQ(splash->panel(), nullptr);
    }
}

TEST_F(LaunchSplashRunTest, ZeroDurationsApplyAtOnceWithoutAnimating) {
    // The values are fade-in, hold and departure. Only the two animations are zero, so the hold
    // still goes through the timer and runScheduled finds its one entry.
    splash = std::make_unique<LaunchSplash>(LaunchSplash::Timing{0, 2.5, 0}, scheduler);
    installFakes();
    splash->show(LaunchMode::fromArguments(arguments), false, area);
    EXPECT_TRUE(animations.isEmpty());
    ASSERT_NE(splash->panel(), nullptr);
    EXPECT_EQ(splash->panel()->windowOpacity(), 1);
    runScheduled();
    EXPECT_TRUE(animations.isEmpty());
    EXPECT_EQ(splash->panel(), nullptr);
}

// Timers and animations can outlive the splash, so their callbacks have to notice for themselves
// that it is gone. The fade-in is run to its end first, because only its completion produces the
// hold whose late call is tested.
TEST_F(LaunchSplashRunTest, StepsAfterTheSplashIsGoneDoNothing) {
    splash->show(LaunchMode::fromArguments(arguments), false, area);
    const Animation fadeIn = animations.takeLast();
    fadeIn.step(1);
    fadeIn.completion();
    const Animation hold = scheduled.takeFirst();
    splash.reset();
    // Neither the late departure nor a late animation step may touch the freed splash.
    hold.completion();
    fadeIn.step(0.5);
    fadeIn.completion();
    // A departure that had started after all would have left an animation here.
    EXPECT_TRUE(animations.isEmpty());
}

} // namespace
