/*
 * Builds the settings, What's New and Welcome windows from real models and views, brings each into
 * its states and audits the result in several themes. A test opens a scene, clicks or types its
 * way to a state and hands the window to expectWhole, which switches theme, resizes, collects
 * problems and saves a picture. The last test instead measures text contrast on grabbed pixels of
 * the tray menu and of a checked button. The tests share the fixture's theme list and the
 * application-wide look, so whatever changes the look puts the first theme back when it is done.
 */
#include "app/MenuBarView.h"
#include "app/SceneWindows.h"
#include "app/WindowOpenDispatcher.h"
#include "hotkeys/HotKeyManager.h"
#include "info_windows/HelpView.h"
#include "info_windows/HelpWindowModel.h"
#include "info_windows/StatisticsView.h"
#include "info_windows/WelcomeWindowModel.h"
#include "library/UsageStore.h"
#include "platform/AppUpdater.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/ui/SystemColors.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/OneWindowModel.h"
#include "settings_window/SettingsPane.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/IconInkCheck.h"
#include "tests/support/LayoutAudit.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/TestSnippet.h"
#include "tests/support/TestSnippetsWindow.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowFront.h"
#include "window_requests/WindowRegistry.h"
#include "window_requests/WindowRequests.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>

// The program's windows other than the Snippets window, built as the program builds them, looked at in each
// state at their default and minimum size, light and dark: no text is cut, nothing overlaps, Qt says nothing.
// Pictures of every state are kept beside the program (or in $KEYQUILL_SHOT_FOLDER) for review.
namespace {

// TestLibrary is a base class and not a member because its store, scheduler and board have to
// exist before the members below, whose initialisers take references to them.
class WindowLayoutTest : public testing::Test, protected TestLibrary {
protected:
    // Fixes what could differ between machines or runs before a window exists: the locale of
    // formatted text, the drawing setup and the answer that Welcome has been seen. With that
    // answer set to false, an opener could bring up Welcome over the window under test.
    WindowLayoutTest() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        drawAsTheProgramDoes();
        welcome.readSeen = [] { return true; };
        snippetsWindow.model.window = [this] { return windows.window(AppWindow::snippets); };
        // Three kinds of row: a label with a shortcut, a label without one, and an empty label,
        // for which the views have to show something in place of a name.
        store->setSnippets({makeSnippet(QStringLiteral("Email signature"), 14,
                                        Snippet::controlModifier | Snippet::optionModifier),
                            makeSnippet(QStringLiteral("Home address")), makeSnippet(QString())});
        // One recorded use, at the scheduler's time and not the wall clock, gives the statistics
        // an entry to lay out.
        store->usage().recordUse(store->snippets()[0].id, store->snippets()[0].label, scheduler.now());
    }

    ~WindowLayoutTest() override {
        // The order matters: the front request ends first, so that it no longer concerns a window
        // about to be deleted. The windows go next, while the models they refer to are still
        // alive. A scene the test did not open gives null, and deleting null does nothing.
        front.cancel();
        for (const QString& scene : {AppWindow(AppWindow::preferences).sceneIdentifier(),
                                     AppWindow(AppWindow::whatsNew).sceneIdentifier(),
                                     AppWindow(AppWindow::welcome).sceneIdentifier()})
            delete scenes.window(scene);
        // The look belongs to the application and outlives the fixture, so a test that stopped
        // halfway through the themes must not pass its last one on to the next test.
        themes.front().apply();
    }

    // Opens the scene directly, without a posted request or a dispatcher turn, and returns once
    // the window system has exposed the window. Help, statistics and about are panes of the
    // settings window, so the tests open preferences and click from there.
    QWidget& open(AppWindow::Kind kind) {
        const QString scene = AppWindow(kind).sceneIdentifier();
        scenes.open(scene);
        QWidget* window = scenes.window(scene);
        EXPECT_TRUE(window != nullptr);
        EXPECT_TRUE(waitUntil([window] { return window->windowHandle()->isExposed(); }));
        return *window;
    }

    // The desktop's named colours in the scheme of the application's palette.
    static QList<QColor> namedColours() {
        // The list is built anew on each call, so the same call before and after a theme switch
        // gives the two sets that expectWhole compares.
        return {SystemColors::orange(),
                SystemColors::green(),
                SystemColors::red(),
                SystemColors::accent(),
                SystemColors::secondaryLabel(),
                SystemColors::label(),
                SystemColors::tertiaryLabel(),
                SystemColors::separator(),
                SystemColors::textBackground(),
                SystemColors::controlBackground(),
                SystemColors::windowBackground()};
    }

    // The widgets that, after a switch to dark while the window is open, still have a colour of their own
    // from the light scheme.
    static QStringList lightColoursLeft(QWidget& window, const QList<QColor>& lightOnly) {
        QStringList left;
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            // Qt sets WA_SetPalette on a widget given a palette of its own. The others inherit
            // theirs and follow the application's switch by themselves, so a stale colour is
            // looked for just in the former.
            if (!widget->isVisible() || !widget->testAttribute(Qt::WA_SetPalette))
                continue;
            for (const QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::Window}) {
                const QColor colour = widget->palette().color(role);
                // White text is drawn on coloured ground on purpose, in either scheme.
                if (role != QPalette::Window && colour == QColor(Qt::white))
                    continue;
                // This is an exact match, alpha included. It relies on the caller having removed
                // the colours that both schemes share, which would otherwise be reported although
                // they are right in the dark.
                if (lightOnly.contains(colour))
                    left << QStringLiteral("%1 \"%2\" keeps the light %3 as its role %4")
                                .arg(QString::fromLatin1(widget->metaObject()->className()),
                                     widget->property("text").toString().left(40) + widget->objectName(),
                                     colour.name(QColor::HexArgb))
                                .arg(int(role));
            }
        }
        return left;
    }

    // The scroll areas of the window that show a vertical scroll bar although their content fits without.
    static QStringList needlessScrollBars(QWidget& window) {
        QStringList needless;
        for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
            QWidget* content = area->widget();
            if (!area->isVisible() || content == nullptr || !area->verticalScrollBar()->isVisible())
                continue;
            // The viewport's size as it would be without scroll bars. Measuring the current
            // viewport would count the width the bar itself takes away, and wrapped text could
            // then seem to need the bar.
            const QSize room = area->maximumViewportSize();
            // Wrapped text gets taller as it gets narrower, so its height is asked for at the
            // width available without a bar. Content whose height does not depend on width gives
            // its minimum hint.
            const int needed = content->hasHeightForWidth() ? content->heightForWidth(room.width())
                                                            : content->minimumSizeHint().height();
            // An exact fit counts as needless: content 480 high in a room of 480 is reported,
            // content 481 high is not.
            if (needed <= room.height())
                needless << QStringLiteral("%1: content %2 high in a viewport %3 high shows a scroll bar")
                                .arg(area->objectName() +
                                     QString::fromLatin1(content->metaObject()->className()))
                                .arg(needed)
                                .arg(room.height());
        }
        return needless;
    }

    // The window's state at its default size and at its minimum, in each look (Fusion light and dark, or the
    // GTK theme's): what the audit finds, and a picture of each. The switch to dark happens while the window
    // is open, as on a desktop whose theme follows the time of day.
    void expectWhole(QWidget& window, const QString& name) {
        // Taken on entry as the size to return to. Because it is read from the window, a caller
        // has to pass the window at its default size, which the last line of this method restores
        // for the next state.
        const QSize defaultSize = window.size();
        // Filled by a light theme and used by the dark one after it, so the order of the themes
        // matters. A dark theme with no light one before it skips the check for leftover colours.
        QList<QColor> lightOnly;
        for (const ScreenshotTheme& theme : themes) {
            const bool dark = theme.isDark;
            theme.apply();
            // Lets the palette and style events of the switch reach the widgets before their
            // colours and icons are read.
            QCoreApplication::processEvents();
            if (!dark) {
                lightOnly = namedColours();
            } else if (!lightOnly.isEmpty()) {
                // Leaves the colours that exist in the light scheme alone. With light colours A
                // and B and dark colours B and C, just A stays in the list, and a widget still
                // using A has missed the switch.
                for (const QColor& colour : namedColours())
                    lightOnly.removeAll(colour);
                const QStringList left = lightColoursLeft(window, lightOnly);
                EXPECT_TRUE(left.isEmpty()) << name.toStdString() << ":\n" << left.join('\n').toStdString();
            }
            // Symbols drawn into icons follow the switch too.
            const QStringList faint = IconInkCheck::faintIcons(window);
            EXPECT_TRUE(faint.isEmpty()) << name.toStdString() << (dark ? " dark" : " light") << ":\n"
                                         << faint.join('\n').toStdString();
            for (const bool minimum : {false, true}) {
                LayoutAudit audit;
                // The larger of the hint and the set minimum, on each axis by itself: a hint of
                // 480x300 with a minimum size of 500x0 gives 500x300. Using the hint alone could
                // ask for less than the window accepts.
                window.resize(minimum ? window.minimumSizeHint().expandedTo(window.minimumSize())
                                      : defaultSize);
                const QSize wanted = window.size();
                // A fatal check leaves this method but not the calling test, and skips the
                // restoring lines at the end. The fixture's destructor still puts the first theme
                // back.
                ASSERT_TRUE(waitUntil([&] { return window.windowHandle()->isExposed(); }));
                QCoreApplication::processEvents();
                const QString state =
                    QStringLiteral("%1-%2-%3")
                        .arg(name, minimum ? QStringLiteral("minimum") : QStringLiteral("default"),
                             theme.name);
                // Both checks run before the picture is taken and neither is fatal, so a state
                // with problems still gets its picture to look at.
                const QStringList problems = audit.problems(&window) + needlessScrollBars(window);
                EXPECT_TRUE(problems.isEmpty())
                    << state.toStdString() << " at " << wanted.width() << "x" << wanted.height() << ":\n"
                    << problems.join(QLatin1Char('\n')).toStdString();
                const QString path = QDir(shotFolder()).filePath(QStringLiteral("layout-%1.png").arg(state));
                EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
                std::printf("window: %s\n", qPrintable(path));
            }
        }
        themes.front().apply();
        // Without this the next state of the same window would take the minimum size as its
        // default and never be seen at its real one.
        window.resize(defaultSize);
    }

    static QString shotFolder() {
        return qEnvironmentVariableIsSet("KEYQUILL_SHOT_FOLDER")
                   ? qEnvironmentVariable("KEYQUILL_SHOT_FOLDER")
                   : QCoreApplication::applicationDirPath();
    }

    // A click on the button with the given text, as the user picks a pane or a topic.
    static void click(QWidget& window, const QString& text) {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            // Pages that are not showing may hold a button with the same text, so hidden ones are
            // passed over. The first visible match gets a real mouse press and release at its
            // centre.
            if (button->isVisible() && button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // The order of the members is part of the design: each is built after the ones its initialiser
    // refers to and destroyed before them. The scenes come last, since they refer to nearly
    // everything above.
    const std::vector<ScreenshotTheme> themes = screenshotThemes();
    TestSnippetsWindow snippetsWindow{*store, scheduler, board, pathOf(QStringLiteral("defaults.ini"))};
    WelcomeWindowModel welcome;
    PreferencesModel preferences;
    OneWindowModel settings;
    WindowRequests requests;
    AppUpdater updater{{}, nullptr};
    AccessibilityAnnouncer announcer;
    FakeHotKeyBackend hotKeyBackend;
    HotKeyManager hotKeys{hotKeyBackend, board, *store, [] { return std::optional<WindowShortcut>(); }};
    HelpWindowModel help;
    FakePasteboard pasteboard;
    WindowRegistry windows;
    WindowFront front{scheduler, windows};
    // The function names the scenes, which are built after the dispatcher. That works because it
    // runs when a window is asked for, not while the dispatcher is being constructed.
    WindowOpenDispatcher dispatcher{
        requests, scheduler, front, windows, [this] { return scenes.makeSnippetsWindow(); }, [] {}};
    // The real factories, except that the shortcut recorder is a plain widget. The statistics and
    // help views are built on demand as children of the parent they are given, which therefore
    // owns them.
    SceneWindows scenes{dispatcher,
                        front,
                        windows,
                        {snippetsWindow.model, board, settings, welcome, preferences, requests,
                         [](QWidget* parent, std::function<void(int, int)>,
                            std::function<void(RecordingEndReason)>) { return new QWidget(parent); },
                         hotKeys, announcer, updater, [] { return WindowMenuBar::ShellCommands(); },
                         [this](QWidget* parent) {
                             return new StatisticsView(*store, store->usage(), scheduler, {}, parent);
                         },
                         [this](QWidget* parent) {
                             return new HelpView({*store, board, help, preferences, hotKeys, pasteboard,
                                                  scheduler, requests, [] { return true; }},
                                                 {QStringLiteral("1.0.0"), QStringLiteral("1"),
                                                  QStringLiteral("Debian GNU/Linux 12"), false,
                                                  QStringLiteral("support@ostrevane.com")},
                                                 parent);
                         }}};
};

TEST_F(WindowLayoutTest, EverySettingsPane) {
    QWidget& window = open(AppWindow::preferences);
    for (const SettingsPane::Kind pane : SettingsPane::allCases) {
        const QString title = SettingsPane(pane).rawValue();
        click(window, title);
        // Fatal, because after a click that chose nothing the audit would go on to check the
        // previous pane under this pane's name.
        ASSERT_EQ(settings.selectedPane(), pane) << title.toStdString();
        expectWhole(window, QStringLiteral("settings-") + title.toLower());
    }
}

TEST_F(WindowLayoutTest, EveryHelpTopic) {
    QWidget& window = open(AppWindow::preferences);
    click(window, SettingsPane(SettingsPane::help).rawValue());
    auto* topics = window.findChild<QComboBox*>();
    ASSERT_NE(topics, nullptr);
    for (int topic = 0; topic < topics->count(); ++topic) {
        // The focus is set again on each pass, after the theme switches and resizes of the
        // previous topic, so that the key press goes to the list as it would for a user.
        topics->setFocus();
        // The topics are visited in ascending order, so one press moves from topic 2 to topic 3,
        // and a topic already chosen needs none.
        while (topics->currentIndex() < topic)
            QTest::keyClick(topics, Qt::Key_Down);
        expectWhole(window, QStringLiteral("help-%1").arg(topic));
    }
}

TEST_F(WindowLayoutTest, WhatsNewAndWelcome) {
    QWidget& notes = open(AppWindow::whatsNew);
    // It opens showing every note, with nothing to scroll.
    LayoutAudit::settle(&notes);
    auto* area = notes.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Has to come before expectWhole, which also shrinks the window to its minimum, where the
    // notes may need to scroll.
    EXPECT_FALSE(area->verticalScrollBar()->isVisible())
        << "notes " << area->widget()->height() << " high in " << area->viewport()->height();
    expectWhole(notes, QStringLiteral("whats-new"));
    expectWhole(open(AppWindow::welcome), QStringLiteral("welcome"));
}

// The texts drawn in a colour of their own read in every look: measured on the pixels drawn, at least 4.5:1.
TEST_F(WindowLayoutTest, TheTrayMenusDraftsNoteAndTheChosenSegmentRead) {
    // One snippet with an unsaved draft makes the menu show its note, whose text the loop below
    // looks for with the count 1.
    store->drafts().setDraft(QStringLiteral("Unsaved words"), store->snippets()[0].id);
    MenuBarView tray(*store, board, snippetsWindow.model, updater, requests);
    QWidget& window = open(AppWindow::preferences);
    click(window, SettingsPane(SettingsPane::statistics).rawValue());
    QPushButton* chosen = nullptr;
    // Waits for the pane to show its segments and picks a visible, checked one. The pointer stays
    // in use through all themes, so the window must stay open on this pane.
    ASSERT_TRUE(waitUntil([&] {
        for (QPushButton* segment : window.findChildren<QPushButton*>())
            if (segment->isVisible() && segment->property("keyquillSegment").toBool() && segment->isChecked())
                chosen = segment;
        return chosen != nullptr;
    }));
    for (const ScreenshotTheme& theme : themes) {
        SCOPED_TRACE(theme.name.toStdString());
        theme.apply();
        QMenu& menu = tray.content();
        // Opening it is when the menu takes the look in force.
        menu.popup(QPoint(20, 20));
        // A menu has no window handle until it is first shown, hence the null test before asking
        // whether it is exposed.
        ASSERT_TRUE(waitUntil([&] { return menu.windowHandle() && menu.windowHandle()->isExposed(); }));
        QAction* note = nullptr;
        for (QAction* action : menu.actions())
            if (action->text().startsWith(QStringLiteral("1 snippet has unsaved changes.")))
                note = action;
        ASSERT_NE(note, nullptr);
        // Grabbed while the menu is still open. The note's rectangle is in the menu's own
        // coordinates, so it cuts the same area out of this picture.
        const QImage menuPicture = menu.grab().toImage();
        menu.hide();
        const qreal noteContrast = ColourContrast::ofTextIn(menuPicture, menu.actionGeometry(note));
        EXPECT_GE(noteContrast, 4.5) << "the drafts note";
        const QString menuPath =
            QDir(shotFolder()).filePath(QStringLiteral("tray-menu-%1.png").arg(theme.name));
        EXPECT_TRUE(menuPicture.save(menuPath));
        std::printf("tray menu: %s (drafts note %.2f:1)\n", qPrintable(menuPath), noteContrast);

        LayoutAudit::settle(&window);
        const QImage segment = chosen->grab().toImage();
        // Leaves out 4 pixels on each side, so the segment's edge does not enter the measurement:
        // a segment of 100x28 is measured over 92x20.
        const qreal segmentContrast =
            ColourContrast::ofTextIn(segment, segment.rect().adjusted(4, 4, -4, -4));
        EXPECT_GE(segmentContrast, 4.5) << "the chosen segment \"" << chosen->text().toStdString() << "\"";
        const QString segmentPath =
            QDir(shotFolder()).filePath(QStringLiteral("chosen-segment-%1.png").arg(theme.name));
        EXPECT_TRUE(segment.save(segmentPath));
        std::printf("chosen segment: %s (%.2f:1)\n", qPrintable(segmentPath), segmentContrast);
    }
}

} // namespace

// The tests wait for windows to be exposed, which needs a running display, so the X server has to
// be up before the tests create an application or a window.
int main(int argc, char** argv) {
    return PrivateDesktop("window_layout_tests")
        .withFolders()
        .withXServer()
        .withSessionBus()
        .runTests(argc, argv);
}
