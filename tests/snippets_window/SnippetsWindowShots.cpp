/*
 * Takes pictures of the Snippets window in the states worth looking at and saves them as PNG
 * files. SetUp fills the library, builds the window over it and shows it; a test then changes the
 * list's state, the store or the board and passes a fresh grab to save. Most of the result is
 * judged by eye, but the toolbar test also measures the pickers and the close test checks that an
 * alert was raised. The program has its own main, which runs the tests with an X server and a
 * session bus.
 */
#include "library/StatusCenter.h"
#include "platform/ui/MessageBoxAlertPresenter.h"
#include "snippets_window/SegmentedPicker.h"
#include "snippets_window/SnippetsSidebar.h"
#include "tests/snippets_window/SnippetsWindowViewRig.h"
#include "tests/support/HighlightShare.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QMessageBox>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

constexpr qint64 keyG = 5;
constexpr qint64 keyS = 1;
constexpr qint64 keyD = 2;
constexpr qint64 keyK = 40;
constexpr qint64 controlAlt = Snippet::controlModifier | Snippet::optionModifier;
constexpr qint64 controlShift = Snippet::controlModifier | Snippet::shiftModifier;

// The real window on a private X server, written next to the test's output for people to look at.
class SnippetsWindowShots : public testing::Test, protected SnippetsWindowViewRig {
protected:
    void SetUp() override {
        // Each picture starts in the first look, whatever look the one before ended in.
        screenshotThemes().front().apply();
        // The snippets go in before build, so the window starts with a filled library. Signature
        // and Address share one shortcut on purpose, and the last snippet has no label, to show
        // how such rows look.
        greeting = addSnippet(QStringLiteral("Greeting"),
                              QStringLiteral("Hello, and thanks for writing!\nBest,\nSam"), keyG, controlAlt);
        signature = addSnippet(QStringLiteral("Signature"), QStringLiteral("Sam Lee\nOstrevane Support"),
                               keyS, controlAlt);
        duplicate = addSnippet(QStringLiteral("Address"), QStringLiteral("14 Harbour Lane, Dunmore"), keyS,
                               controlAlt);
        conflicted = addSnippet(QStringLiteral("Date line"), QStringLiteral("Date: "), keyD, controlShift);
        addSnippet(QStringLiteral("Meeting notes template"), QStringLiteral("Attendees:\nAgenda:\nActions:"));
        addSnippet(QString(), QStringLiteral("unnamed text"));
        build();
        // The draft differs from the saved text by the word "many", so Greeting counts as having
        // unsaved changes.
        store->setDraft(QStringLiteral("Hello, and many thanks for writing!\nBest,\nSam"), greeting.id, true);
        // The marks are put on the board by hand, so the pictures show them without a real
        // shortcut conflict on the desktop.
        board.setDuplicateShortcutIDs({signature.id, duplicate.id});
        board.setConflictedSnippetIDs({conflicted.id});
        window->resize(1000, 640);
        window->move(0, 0);
        showWindow();
    }

    // A failed assertion leaves only this function, not the calling test, so the test goes on to
    // its next picture.
    void save(const QString& what, const QImage& image) {
        const QString path =
            QDir(QStringLiteral(KEYQUILL_SNIPPETS_SHOTS)).filePath(what + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path));
        std::printf("%s: %s\n", qPrintable(what), qPrintable(path));
    }

    QImage shownWindow() {
        // The window handle exists only once the window has been shown. The wait and the event
        // round let the window system and pending layout catch up before the grab. A timeout is
        // reported, but the picture is still taken.
        EXPECT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
        QCoreApplication::processEvents();
        return window->grab().toImage();
    }

    Snippet greeting, signature, duplicate, conflicted;
};

// The toolbar's and sidebar's symbols are the program's own drawings in every look, and the chosen segment
// of each picker (List or Table, Created or A–Z) reads as the chosen one.
TEST_F(SnippetsWindowShots, ToolbarInEveryLook) {
    for (const ScreenshotTheme& theme : screenshotThemes()) {
        theme.apply();
        // The top 160 pixels across the full width of 1000 set in SetUp.
        save(QStringLiteral("toolbar-") + theme.name, shownWindow().copy(0, 0, 1000, 160));
        const QList<SegmentedPicker*> pickers = window->findChildren<SegmentedPicker*>();
        ASSERT_EQ(pickers.size(), 2);
        for (SegmentedPicker* picker : pickers) {
            SCOPED_TRACE(theme.name.toStdString() + " " + picker->accessibleName().toStdString());
            const int chosen = picker->current();
            ASSERT_GE(chosen, 0);
            EXPECT_GT(HighlightShare::of(*picker->button(chosen)), 0.4);
            // 1 - chosen turns 0 into 1 and 1 into 0, so this check holds for pickers with two
            // segments. The wide gap between 0.4 and 0.05 leaves room for the differences between
            // looks.
            EXPECT_LT(HighlightShare::of(*picker->button(1 - chosen)), 0.05);
        }
    }
}

TEST_F(SnippetsWindowShots, ListModeWithADraftADuplicateAndAConflict) {
    model->list().setSelectedID(greeting.id);
    save(QStringLiteral("list"), shownWindow());
}

TEST_F(SnippetsWindowShots, TableModeSortedAToZ) {
    window->resize(1000, 760);
    model->list().setViewMode(SnippetListState::ViewMode::table);
    model->list().setSortOrder(SnippetListState::SortOrder::alphabetical);
    model->list().setSelectedID(signature.id);
    save(QStringLiteral("table"), shownWindow());
}

TEST_F(SnippetsWindowShots, FreeShortcutOverlayWithPastePermissionOff) {
    board.setAccessibilityGranted(false);
    // No snippet in the library uses this key with these modifiers, so the filter finds the
    // shortcut free.
    model->list().setShortcutFilter(SnippetListState::ShortcutFilter{keyK, controlAlt});
    save(QStringLiteral("overlay"), shownWindow());
}

// The empty list's texts, beside the list, over an empty search and a free shortcut, in every look.
TEST_F(SnippetsWindowShots, EmptyListTextsInEveryLook) {
    for (const ScreenshotTheme& theme : screenshotThemes()) {
        theme.apply();
        // The model lives on from one look to the next, so the shortcut filter left by the round
        // before must go before the search is shown.
        model->list().setShortcutFilter(std::nullopt);
        model->list().setSearchText(QStringLiteral("zzz"));
        save(QStringLiteral("no-matches-") + theme.name, shownWindow());
        model->list().setSearchText(QString());
        model->list().setShortcutFilter(SnippetListState::ShortcutFilter{keyK, controlAlt});
        save(QStringLiteral("free-shortcut-") + theme.name, shownWindow());
    }
}

TEST_F(SnippetsWindowShots, EmptyLibrary) {
    // The list is emptied after the window is built, so the picture shows a window that has lost
    // its last snippet.
    store->setSnippets({});
    save(QStringLiteral("empty"), shownWindow());
}

TEST_F(SnippetsWindowShots, CloseGuardAlert) {
    // Greeting's draft makes the guard ask. The rig only records the alert, and the test never
    // answers it there.
    window->close();
    ASSERT_EQ(alerts().size(), 1);
    // The guard's alert as the program shows it.
    MessageBoxAlertPresenter messageBoxes;
    // The recorded request is shown again in a real message box. The chosen button has no effect,
    // as the callback is empty.
    messageBoxes.present(window.get(), alerts().front(), [](int) {});
    QMessageBox* alert = window->findChild<QMessageBox*>();
    ASSERT_NE(alert, nullptr);
    // The box may not have a window handle yet, so that is tested before asking whether it is
    // exposed.
    ASSERT_TRUE(waitUntil([&] { return alert->windowHandle() && alert->windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    save(QStringLiteral("close-guard"), alert->grab().toImage());
    // Ends the message box, so it isn't left open when the test is over.
    alert->reject();
}

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("snippets_window_shots").withXServer().withSessionBus().runTests(argc, argv);
}
