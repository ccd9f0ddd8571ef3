/*
 * Tests Help from its plain functions up to the widget: topic titles, the ranking of problems in
 * the check, the wording that depends on settings, and the view's buttons, menu and announcements.
 * The functions are tested with tables of inputs and exact sentences. The view tests steer
 * HelpView from outside: the model holds the chosen topic, the status board holds the permission
 * and shortcut problems, and a callback gives the permission when the check is run again. Copied
 * text, window requests and spoken results are read back from the fake pasteboard, the request
 * signal and the announcer.
 */
#include "hotkeys/HotKeyManager.h"
#include "info_windows/HelpCheck.h"
#include "info_windows/HelpContent.h"
#include "info_windows/HelpTexts.h"
#include "info_windows/HelpView.h"
#include "info_windows/HelpWindowModel.h"
#include "library/SnippetStore.h"
#include "platform/desktop/AccessibilityAnnouncer.h"
#include "platform/ui/AccessibleComboBox.h"
#include "preferences/PreferencesModel.h"
#include "tests/support/TestLibrary.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/fakes/FakeHotKeyBackend.h"
#include "tests/support/fakes/FakePasteboard.h"
#include "window_requests/AppWindow.h"
#include "window_requests/WindowRequests.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(HelpTopicTest, TitlesAreTheRawValuesAndOnlyExactTitlesMakeATopic) {
    EXPECT_EQ(HelpTopic(HelpTopic::pasting).rawValue(), QStringLiteral("Pasting & clipboard"));
    EXPECT_EQ(HelpTopic::fromRawValue(QStringLiteral("Troubleshooting")),
              HelpTopic(HelpTopic::troubleshooting));
    // The match respects case and a null string has no topic, so a stored or passed title either
    // fits exactly or is turned down.
    EXPECT_FALSE(HelpTopic::fromRawValue(QStringLiteral("troubleshooting")).has_value());
    EXPECT_FALSE(HelpTopic::fromRawValue(QString()).has_value());
}

// Several problems can hold at once, but one sentence and one fix are given. Missing permission
// comes before all else, and duplicate shortcuts come before invalid ones.
TEST(HelpCheckTest, TheFirstProblemDecidesTheSentenceAndTheFix) {
    using Fix = HelpCheck::Fix;
    struct Case {
        const char* name;
        // The numbers after the permission are snippets, failures, duplicates, invalid shortcuts
        // and registered ones. {true, 5, 0, 2, 3, 2} thus has 2 duplicates and 3 invalid
        // shortcuts, and its message speaks of the 2 and leaves out the 3.
        HelpCheck::Inputs inputs;
        QString message;
        Fix fix;
    };
    // The start that the three good rows share; each adds its own count and verb.
    const QString good = QStringLiteral("Everything looks good. Pasting permission is on and all ");
    // Singular and plural differ in the verb as well as the noun, so the kinds counted here have a
    // row for 1 and a row for more. Zero registered shortcuts is a good result, not a problem, and
    // 1200 must come out without a separator.
    const std::vector<Case> cases = {
        {"permission off beats duplicates and invalid",
         {false, 3, 1, 2, 2, 0},
         QStringLiteral("Paste permission off"),
         Fix::permission},
        {"one duplicate",
         {true, 3, 0, 1, 0, 2},
         QStringLiteral("1 shortcut is already used by another snippet. Give each snippet its own shortcut."),
         Fix::shortcuts},
        {"duplicates beat invalid and count only duplicates",
         {true, 5, 0, 2, 3, 2},
         QStringLiteral(
             "2 shortcuts are already used by another snippet. Give each snippet its own shortcut."),
         Fix::shortcuts},
        {"one invalid",
         {true, 3, 0, 0, 1, 2},
         QStringLiteral("1 shortcut is invalid. Record a new key combination for each affected snippet."),
         Fix::shortcuts},
        {"several invalid",
         {true, 3, 0, 0, 3, 0},
         QStringLiteral("3 shortcuts are invalid. Record a new key combination for each affected snippet."),
         Fix::shortcuts},
        {"one failure",
         {true, 3, 1, 0, 0, 2},
         QStringLiteral("1 shortcut couldn't register"),
         Fix::shortcuts},
        {"several failures",
         {true, 3, 3, 0, 0, 0},
         QStringLiteral("3 shortcuts couldn't register"),
         Fix::shortcuts},
        {"one registered",
         {true, 1, 0, 0, 0, 1},
         good + QStringLiteral("1 shortcut is registered."),
         Fix::none},
        {"none registered takes the plural",
         {true, 0, 0, 0, 0, 0},
         good + QStringLiteral("0 shortcuts are registered."),
         Fix::none},
        {"thousands are not grouped",
         {true, 0, 0, 0, 0, 1200},
         good + QStringLiteral("1200 shortcuts are registered."),
         Fix::none},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const HelpCheck check = HelpCheck::evaluate(row.inputs);
        EXPECT_EQ(check.message, row.message);
        EXPECT_EQ(check.fix, row.fix);
        // The permission and the counts pass through unchanged, whichever problem won, because the
        // diagnostic report is written from the check and not from the inputs.
        EXPECT_EQ(check.permission, row.inputs.permission);
        EXPECT_EQ(check.snippetCount, row.inputs.snippetCount);
        EXPECT_EQ(check.failureCount, row.inputs.failureCount);
    }
}

TEST(HelpTextsTest, TheReportIsSevenLinesWithNoneWithoutFailures) {
    // The same error code is given to both reports in this test. It is left out here, where the
    // failure count is 0, and printed in the second, where the count is 2.
    const HelpCheck noFailures = HelpCheck::evaluate({true, 0, 0, 0, 0, 0});
    // An error code recorded while no snippet failed is not reported.
    EXPECT_EQ(
        HelpTexts::diagnosticReport(noFailures, {"1.0.0", "42", "Debian GNU/Linux 12 (bookworm)", -9878}),
        QStringLiteral("Keyquill 1.0.0 (42)\n"
                       "Linux: Debian GNU/Linux 12 (bookworm)\n"
                       "Paste permission: on\n"
                       "Snippets: 0\n"
                       "Registration failures: 0\n"
                       "First registration error code: none\n"
                       "No snippet names or text included."));
    // Missing permission decides this check's message, yet the report still has to show the 2
    // failures and the code.
    const HelpCheck failures = HelpCheck::evaluate({false, 12, 2, 0, 0, 0});
    const QStringList lines =
        HelpTexts::diagnosticReport(failures, {"Unknown", "Unknown", "Fedora Linux 40", -9878}).split('\n');
    // The later lines are indexed, so a report of another length must stop the test here.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Keyquill Unknown (Unknown)"));
    EXPECT_EQ(lines[2], QStringLiteral("Paste permission: off"));
    EXPECT_EQ(lines[3], QStringLiteral("Snippets: 12"));
    EXPECT_EQ(lines[4], QStringLiteral("Registration failures: 2"));
    EXPECT_EQ(lines[5], QStringLiteral("First registration error code: -9878"));
}

// The value may stand in double quotes, in single quotes or bare, and the quotes are removed. In
// the first text the NAME line comes earlier and must not be taken for PRETTY_NAME; a file with
// NAME alone gives "Unknown".
TEST(HelpTextsTest, ThePrettyNameComesFromOsRelease) {
    EXPECT_EQ(
        HelpTexts::prettyName(QStringLiteral("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 "
                                             "(bookworm)\"\nID=debian\n")),
        QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(HelpTexts::prettyName(QStringLiteral("PRETTY_NAME='Arch Linux'")),
              QStringLiteral("Arch Linux"));
    EXPECT_EQ(HelpTexts::prettyName(QStringLiteral("PRETTY_NAME=Plain")), QStringLiteral("Plain"));
    EXPECT_EQ(HelpTexts::prettyName(QStringLiteral("NAME=Nothing\n")), QStringLiteral("Unknown"));
}

TEST(HelpTextsTest, PastingTextsFollowPermissionRestoreAndTheNormalisedDelay) {
    struct Case {
        const char* name;
        // In order: whether pasting is permitted, whether the clipboard is restored, and the
        // restore delay in seconds.
        HelpTexts::Pasting pasting;
        QString title;
        // A piece of the body that sets this case apart; the rest of the wording is left open.
        QString bodyContains;
        bool largePictures;
        QString clipboardCard;
    };
    // The sentence for a clipboard that is not restored. With permission it goes on to advise
    // waiting and names the setting to turn on; without permission that advice is left out.
    const QString leaves = QStringLiteral(
        "Keyquill leaves the snippet on the clipboard and doesn't restore the previous clipboard contents.");
    // Without permission the restore setting makes no difference, so the first two rows share
    // title and card. The delay is shown with two decimals: 0.2 gives 0.20 and 1.0 gives 1.00,
    // while a stored 0.7 is replaced and shows 0.50.
    const std::vector<Case> cases = {
        {"not granted, restore on",
         {false, true, 0.5},
         QStringLiteral("Pasting replaces your clipboard"),
         QStringLiteral(
             "Automatic pasting is unavailable, so Keyquill puts your snippet on the clipboard for you "
             "to paste with Ctrl+V."),
         false,
         leaves},
        {"not granted, restore off",
         {false, false, 0.5},
         QStringLiteral("Pasting replaces your clipboard"),
         QStringLiteral("Automatic pasting is unavailable"),
         false,
         leaves},
        {"granted, restore off",
         {true, false, 0.5},
         QStringLiteral("Pasting replaces your clipboard"),
         QStringLiteral("and leaves the snippet on the clipboard. It doesn't restore the previous clipboard "
                        "contents. Wait a moment before triggering another snippet."),
         false,
         leaves + QStringLiteral(
                      " Wait a moment before triggering another snippet. To restore it after each paste, "
                      "turn on Restore clipboard after pasting in Settings.")},
        {"granted, restore on, 0.2",
         {true, true, 0.2},
         QStringLiteral("Your clipboard is used briefly"),
         QStringLiteral("then restores the previous clipboard about 0.20 seconds later."),
         true,
         QStringLiteral(
             "Keyquill restores the clipboard after about 0.20 seconds. Wait before copying or pasting "
             "another snippet. Copy text keeps the snippet on the clipboard.")},
        {"granted, restore on, stored 0.7 shows 0.50",
         {true, true, 0.7},
         QStringLiteral("Your clipboard is used briefly"),
         QStringLiteral("about 0.50 seconds later"),
         true,
         QStringLiteral(
             "Keyquill restores the clipboard after about 0.50 seconds. Wait before copying or pasting "
             "another snippet. Copy text keeps the snippet on the clipboard.")},
        {"granted, restore on, 1.0",
         {true, true, 1.0},
         QStringLiteral("Your clipboard is used briefly"),
         QStringLiteral("about 1.00 seconds later"),
         true,
         QStringLiteral(
             "Keyquill restores the clipboard after about 1.00 seconds. Wait before copying or pasting "
             "another snippet. Copy text keeps the snippet on the clipboard.")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HelpTexts::pastingTitle(row.pasting), row.title);
        EXPECT_TRUE(HelpTexts::pastingBody(row.pasting).contains(row.bodyContains))
            << HelpTexts::pastingBody(row.pasting).toStdString();
        // The text about large pictures exists just when pasting is permitted and the clipboard is
        // restored; otherwise the function returns nothing.
        EXPECT_EQ(HelpTexts::largePicturesBody(row.pasting).has_value(), row.largePictures);
        EXPECT_EQ(HelpTexts::clipboardChangedBody(row.pasting), row.clipboardCard);
        // The topic shows the pictures section only while the clipboard is restored.
        const QList<HelpElement> topic =
            HelpContent::elements(HelpTopic::pasting, {row.pasting, false, {}, {}});
        // The fourth element is the pictures section, so the topic and the function above must
        // agree on when it appears.
        EXPECT_EQ(topic.size(), row.largePictures ? 4 : 3);
        EXPECT_EQ(topic[0].title, row.title);
    }
}

TEST(HelpTextsTest, MailtoAddressesEncodeAllButLettersDigitsAndFiveMarks) {
    struct Case {
        std::optional<QString> address;
        // Empty when no link can be made, as for a missing address.
        std::optional<QString> url;
    };
    // The marks left as they are: the at sign, full stop, hyphen, underscore and tilde. A plus
    // sign becomes %2B, a space %20, and é the two bytes of its UTF-8 form, %C3%A9.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("support@ostrevane.com"), QStringLiteral("mailto:support@ostrevane.com")},
        {QStringLiteral("first.last-x_y~z@example.org"),
         QStringLiteral("mailto:first.last-x_y~z@example.org")},
        {QStringLiteral("help+keyquill@example.org"), QStringLiteral("mailto:help%2Bkeyquill@example.org")},
        {QStringLiteral("a b@example.org"), QStringLiteral("mailto:a%20b@example.org")},
        {QStringLiteral("é@example.org"), QStringLiteral("mailto:%C3%A9@example.org")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.address.value_or(QStringLiteral("(none)")).toStdString());
        const std::optional<QUrl> url = HelpTexts::mailtoURL(row.address);
        // Stops on a mismatch before either side is read, so an absent link is never dereferenced.
        ASSERT_EQ(url.has_value(), row.url.has_value());
        if (url) {
            // The fully encoded form is needed because QUrl's default text shows some escapes
            // decoded, which would hide whether they were made.
            EXPECT_EQ(url->toString(QUrl::FullyEncoded), *row.url);
        }
    }
}

TEST(HelpTextsTest, ThePrivacyTextHasTwoWordings) {
    // Neither calls the program a development build.
    const QString folder = QStringLiteral("/srv/data/Keyquill");
    // The first argument says whether the program can update itself. Without that the text may
    // deny network requests outright.
    const QString withoutUpdater = HelpTexts::privacyStorageBody(false, folder);
    EXPECT_TRUE(withoutUpdater.startsWith(
        QStringLiteral("Keyquill saves snippets in your data folder (/srv/data/Keyquill). It makes")));
    EXPECT_TRUE(
        withoutUpdater.contains(QStringLiteral("It makes no network requests and sends no usage data.")));
    // With an updater the promise has to name its one exception, the check for updates; the usage
    // data sentence then stands by itself.
    const QString released = HelpTexts::privacyStorageBody(true, folder);
    EXPECT_TRUE(released.startsWith(
        QStringLiteral("Keyquill saves snippets in your data folder (/srv/data/Keyquill). It makes")));
    EXPECT_TRUE(
        released.contains(QStringLiteral("It makes no network requests except to check for Keyquill updates, "
                                         "which sends no snippet data. It sends no usage data.")));
}

TEST(HelpTextsTest, AFolderInsideTheHomeFolderIsWrittenFromTilde) {
    struct Case {
        QString folder;
        QString home;
        QString shown;
    };
    // A slash at the end of the home path makes no difference, and the home folder itself becomes
    // a bare tilde. An empty home must leave the path as it is, or each absolute path would seem
    // to lie inside it.
    const std::vector<Case> cases = {
        {"/home/sam/.local/share/Keyquill", "/home/sam", "~/.local/share/Keyquill"},
        {"/home/sam/.local/share/Keyquill", "/home/sam/", "~/.local/share/Keyquill"},
        {"/home/sam", "/home/sam", "~"},
        {"/data/xdg/Keyquill", "/home/sam", "/data/xdg/Keyquill"},
        // Another user's home that begins with the same letters is not this one's.
        {"/home/samuel/.local/share/Keyquill", "/home/sam", "/home/samuel/.local/share/Keyquill"},
        {"/home/sam/Keyquill", "", "/home/sam/Keyquill"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE((row.folder + " in " + row.home).toStdString());
        EXPECT_EQ(HelpTexts::shownFolder(row.folder, row.home), row.shown);
    }
}

TEST(HelpContentTest, EveryTopicHasATitledSectionAndPrivacyLinksToThePolicyWhenThereIsOne) {
    // Runs over allCases, so a topic added there is checked without a change to this test.
    for (HelpTopic::Kind kind : HelpTopic::allCases) {
        SCOPED_TRACE(HelpTopic(kind).rawValue().toStdString());
        const QList<HelpElement> elements = HelpContent::elements(kind, {});
        ASSERT_FALSE(elements.isEmpty());
        for (const HelpElement& element : elements) {
            // No macOS words survive on Linux.
            for (const char* word : {"Mac", "Command", "System Settings", "Dock", "⌘", "⌥"})
                EXPECT_FALSE(element.body.contains(QString::fromUtf8(word)) ||
                             element.title.contains(QString::fromUtf8(word)))
                    << word << " in " << element.body.toStdString();
        }
    }
    const QUrl policy(QStringLiteral("https://ostrevane.com/keyquill/privacy/"));
    // With a policy address the link is the last element of the topic. Without one the last
    // element must be of another kind, so that no link is shown that leads nowhere.
    EXPECT_EQ(HelpContent::elements(HelpTopic::privacy, {{}, false, policy, {}}).last().url, policy);
    EXPECT_NE(HelpContent::elements(HelpTopic::privacy, {{}, false, std::nullopt, {}}).last().kind,
              HelpElement::Kind::link);
}

// Help over a real library, status board and hot-key manager.
class HelpViewTest : public testing::Test, protected TestLibrary {
protected:
    // One snippet with a shortcut and one new one without. That is why the report counts 2
    // snippets while the check speaks of 1 registered shortcut.
    HelpViewTest() {
        Snippet secret = Snippet::makeNew();
        // Unusual words that the report's fixed text does not contain, so finding them there can
        // only mean that a snippet leaked.
        secret.label = QStringLiteral("Zanzibar-Label-7731");
        secret.text = QStringLiteral("Quokka-Body-5519");
        secret.keyCode = 1;
        secret.modifiers = Snippet::controlModifier | Snippet::optionModifier;
        store->setSnippets({secret, Snippet::makeNew()});
        // Follows setSnippets because it is given the stored list; an earlier call would register
        // nothing.
        hotKeys.registerSnippets(store->snippets());
    }

    // Built at the first call and kept, so a test can choose the topic or install something before
    // the widgets exist. Later calls return the same view.
    HelpView& view() {
        if (!m_view)
            m_view = std::make_unique<HelpView>(
                HelpView::Services{*store, board, model, preferences, hotKeys, pasteboard, scheduler,
                                   requests, [this] { return permissionNow; }, &announcer},
                HelpView::About{QStringLiteral("1.0.0"), QStringLiteral("7"),
                                QStringLiteral("Debian GNU/Linux 12"), false,
                                QStringLiteral("support@ostrevane.com")});
        return *m_view;
    }
    // Reads the first item's plain text. value(0) gives an empty list when nothing was copied, so
    // the result is then an empty string and not an error.
    QString clipboardText() const {
        for (const Pasteboard::Entry& entry : pasteboard.items().value(0))
            if (entry.type == Pasteboard::plainTextType)
                return QString::fromUtf8(entry.data);
        return {};
    }
    // Matches the exact title, so a changed caption counts as another button. It asks isHidden()
    // because most of these tests never show the view, and isVisible() would then be false for all
    // its children.
    QPushButton* button(const QString& title) {
        for (QPushButton* found : view().findChildren<QPushButton*>())
            if (found->text() == title && !found->isHidden())
                return found;
        return nullptr;
    }
    // Looked up by object name on each call, since the card may have been rebuilt. A missing label
    // gives an empty string, which fails the comparison without dereferencing null.
    QString checkResult() {
        QLabel* result = view().findChild<QLabel*>(QStringLiteral("help.check.result"));
        return result ? result->text() : QString();
    }

    FakeHotKeyBackend backend;
    // Declared after the backend it is built with. The callback reports no window shortcut.
    HotKeyManager hotKeys{backend, board, *store, [] { return std::optional<WindowShortcut>(); }};
    HelpWindowModel model;
    PreferencesModel preferences;
    FakePasteboard pasteboard;
    WindowRequests requests;
    // What the permission callback answers at the moment. It is separate from the board's own
    // value, so a test can make the two disagree and see which one the view used.
    bool permissionNow = true;
    AccessibilityAnnouncer announcer;

private:
    // Declared last, so the view is destroyed before the model, preferences, hot keys and other
    // objects it was given.
    std::unique_ptr<HelpView> m_view;
};

TEST_F(HelpViewTest, TheReportHoldsCountsButNeverASnippetsNameOrText) {
    view().copyDiagnosticReport();
    const QString report = clipboardText();
    // Seven lines without a newline at the end; a trailing one would make the split return an
    // eighth, empty part.
    EXPECT_EQ(report.split('\n').size(), 7);
    EXPECT_TRUE(report.contains(QStringLiteral("Snippets: 2")));
    EXPECT_TRUE(report.startsWith(QStringLiteral("Keyquill 1.0.0 (7)\nLinux: Debian GNU/Linux 12\n")));
    EXPECT_FALSE(report.contains(QStringLiteral("Zanzibar")));
    EXPECT_FALSE(report.contains(QStringLiteral("Quokka")));
    EXPECT_FALSE(report.endsWith('\n'));
    // Plain text only.
    for (const Pasteboard::Entry& entry : pasteboard.items().value(0))
        EXPECT_TRUE(entry.type == Pasteboard::plainTextType || entry.type == Pasteboard::utf8StringType)
            << entry.type.toStdString();
}

// A second press copies again but does not prolong the message. Pressed at 0 and at 1.0 second,
// the button still says "Report copied" at 1.49 and is back to its first title at 1.51.
TEST_F(HelpViewTest, ReportCopiedLastsOneAndAHalfSecondsFromTheFirstPress) {
    model.setSelectedTopic(HelpTopic::troubleshooting);
    ASSERT_NE(button(QStringLiteral("Copy diagnostic report")), nullptr);
    button(QStringLiteral("Copy diagnostic report"))->click();
    EXPECT_TRUE(view().copied());
    ASSERT_NE(button(QStringLiteral("Report copied")), nullptr);
    scheduler.advance(1.0);
    // The count is taken just before the second press, so the press must account for exactly one
    // more write.
    const int writes = pasteboard.writeCount();
    button(QStringLiteral("Report copied"))->click();
    EXPECT_EQ(pasteboard.writeCount(), writes + 1);
    scheduler.advance(0.49);
    EXPECT_TRUE(view().copied());
    scheduler.advance(0.02);
    EXPECT_FALSE(view().copied());
    EXPECT_NE(button(QStringLiteral("Copy diagnostic report")), nullptr);
}

TEST_F(HelpViewTest, TheCheckCardFollowsTheStatusBoardAndRunCheckAgainReadsThePermissionAtOnce) {
    model.setSelectedTopic(HelpTopic::troubleshooting);
    EXPECT_EQ(
        checkResult(),
        QStringLiteral("Everything looks good. Pasting permission is on and all 1 shortcut is registered."));
    // The board alone changes here and no button is pressed, so a new sentence shows that the card
    // listens to it. Two identifiers give the count of 2.
    board.setDuplicateShortcutIDs({store->snippets()[0].id, store->snippets()[1].id});
    EXPECT_EQ(checkResult(),
              QStringLiteral(
                  "2 shortcuts are already used by another snippet. Give each snippet its own shortcut."));
    EXPECT_NE(button(QStringLiteral("Change shortcuts…")), nullptr);
    // The duplicates are cleared first, so the permission is the one problem left when the grant
    // is withdrawn.
    board.setDuplicateShortcutIDs({});
    board.setAccessibilityGranted(false);
    EXPECT_EQ(checkResult(), QStringLiteral("Paste permission off"));
    EXPECT_EQ(button(QStringLiteral("Change shortcuts…")), nullptr);
    // The board still says that permission is missing while permissionNow is true. The press must
    // ask the callback, and the check then has nothing left to fix.
    button(QStringLiteral("Run check again"))->click();
    EXPECT_EQ(view().check().fix, HelpCheck::Fix::none);
}

TEST_F(HelpViewTest, RunCheckAgainKeepsTheKeyboardWhereItWasAndIsHeard) {
    model.setSelectedTopic(HelpTopic::troubleshooting);
    view().show();
    view().activateWindow();
    // A widget has the keyboard focus just while its window is active, so the focus checks below
    // mean nothing before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view()));
    // A QPointer, because a rebuilt card may delete the button, and the pointer then turns null
    // and does not dangle.
    const QPointer<QPushButton> again = button(QStringLiteral("Run check again"));
    ASSERT_FALSE(again.isNull());
    again->setFocus();
    QSignalSpy heard(&announcer, &AccessibilityAnnouncer::announced);

    // Nothing the card shows changes: the same button keeps the focus, and the result is spoken.
    again->click();
    // The same address shows that the card was left alone and not rebuilt with an equal button.
    EXPECT_EQ(button(QStringLiteral("Run check again")), again.data());
    EXPECT_TRUE(again->hasFocus());
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(
        heard[0][0].toString(),
        QStringLiteral("Everything looks good. Pasting permission is on and all 1 shortcut is registered."));

    // A result that changes the card: the card's button takes the focus again.
    permissionNow = false;
    again->click();
    // Looked up anew, since the changed card may hold a new button. A reader using the keyboard
    // must find the focus on it and not lose their place.
    QPushButton* rebuilt = button(QStringLiteral("Run check again"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_TRUE(rebuilt->hasFocus());
    EXPECT_EQ(checkResult(), QStringLiteral("Paste permission off"));
    // One announcement for each press, two in all: the result is spoken once even when the card
    // changes with it.
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[1][0].toString(), QStringLiteral("Paste permission off"));
}

TEST_F(HelpViewTest, NoTopicShowsGettingStartedAndButtonsPostTheirWindows) {
    // No chosen topic is a valid state of the model; the view then falls back to the first topic
    // and the menu shows its title.
    model.setSelectedTopic(std::nullopt);
    EXPECT_EQ(view().findChild<QComboBox*>()->currentText(), QStringLiteral("Getting started"));
    QList<AppWindow::Kind> posted;
    // The request can carry several kinds of object. Those that name a window are collected in
    // order, so the comparison below checks the sequence of the presses too.
    QObject::connect(&requests, &WindowRequests::openSettingsRequest,
                     [&posted](const WindowRequests::Object& object) {
                         if (const AppWindow* kind = std::get_if<AppWindow>(&object))
                             posted.append(*kind);
                     });
    button(QStringLiteral("Open Snippets…"))->click();
    button(QStringLiteral("Show welcome again"))->click();
    EXPECT_EQ(posted, (QList<AppWindow::Kind>{AppWindow::snippets, AppWindow::welcome}));
    // This button moves within Help: it sets the model's topic where the two above ask for another
    // window.
    button(QStringLiteral("How to turn on pasting…"))->click();
    EXPECT_EQ(model.selectedTopic(), HelpTopic(HelpTopic::troubleshooting));
}

TEST_F(HelpViewTest, PrivacyNamesTheFolderTheLibraryIsKeptIn) {
    model.setSelectedTopic(HelpTopic::privacy);
    const QString folder = QFileInfo(store->fileURL()).absolutePath();
    // The test library lies outside the home folder, so the view shows its full path. Inside it
    // the path would begin with a tilde and the sentence below would not match.
    ASSERT_FALSE(folder.startsWith(QDir::homePath() + u'/'));
    QStringList texts;
    for (const QLabel* label : view().findChildren<QLabel*>())
        texts.append(label->text());
    const QString named = QStringLiteral("Keyquill saves snippets in your data folder (%1).").arg(folder);
    // Exactly one label may name the folder; on failure all the labels' texts are printed.
    EXPECT_EQ(texts.filter(named).size(), 1) << texts.join('\n').toStdString();
}

TEST_F(HelpViewTest, ChoosingATopicInTheMenuWritesTheModel) {
    QComboBox* menu = view().findChild<QComboBox*>();
    ASSERT_EQ(menu->count(), 6);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it by hand. Index 5 is the last of the six topics, Privacy.
    menu->setCurrentIndex(5);
    emit menu->activated(5);
    EXPECT_EQ(model.selectedTopic(), HelpTopic(HelpTopic::privacy));
}

// A screen reader's Press on a topic in the open menu chooses it, as a click does.
TEST_F(HelpViewTest, AReadersPressOnATopicOfTheOpenMenuChoosesIt) {
    // Comes before the first call of view(), so the support is in place when the combo box is
    // made.
    AccessibleComboBox::install();
    view().show();
    QComboBox* menu = view().findChild<QComboBox*>();
    ASSERT_NE(menu, nullptr);
    menu->showPopup();
    // The topics can be pressed in the open list, so the test waits until the popup is really on
    // screen.
    ASSERT_TRUE(waitUntil([menu] { return menu->view()->isVisible(); }));
    // Child 0 of the combo box is its list, and child 5 of that list is the Privacy topic. Each
    // step is checked for null because the accessibility tree may lack the part asked for.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu)->child(0);
    ASSERT_NE(list, nullptr);
    QAccessibleInterface* privacy = list->child(5);
    ASSERT_NE(privacy, nullptr);
    ASSERT_NE(privacy->actionInterface(), nullptr);
    ASSERT_TRUE(
        privacy->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    privacy->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may take effect a little later, so the model is polled. Afterwards the menu's
    // index must agree with it and the popup must be closed, as after a click.
    ASSERT_TRUE(waitUntil([this] { return model.selectedTopic() == HelpTopic(HelpTopic::privacy); }));
    EXPECT_EQ(menu->currentIndex(), 5);
    EXPECT_FALSE(menu->view()->isVisible());
}

} // namespace
