#include "library/StatusCenter.h"
#include "snippets_window/HistoryRow.h"
#include "snippets_window/NoSelectionPlaceholder.h"
#include "snippets_window/SaveFailureButton.h"
#include "snippets_window/SaveStateView.h"
#include "snippets_window/SegmentedPicker.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetRowsModel.h"
#include "snippets_window/SnippetSearchField.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/SnippetsSidebar.h"
#include "snippets_window/SnippetsTablePane.h"
#include "snippets_window/SnippetsToolbar.h"
#include "snippets_window/VersionCompareView.h"
#include "tests/snippets_window/SnippetsWindowViewRig.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/IconInkCheck.h"
#include "tests/support/LayoutAudit.h"
#include "tests/support/PrivateDesktop.h"
#include "tests/support/ScreenshotThemes.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <gtest/gtest.h>

// The real Snippets window on a private X server, driven with clicks and keys into each state a user meets,
// at its default and minimum size, light and dark, under Fusion and (in the *_gtk_* runs) the GTK theme: no
// text is cut, nothing overlaps, Qt says nothing. Pictures of every state are kept next to the test's output
// for review.
namespace {

class SnippetsWindowLayoutTest : public testing::Test, protected SnippetsWindowViewRig {
protected:
    void SetUp() override {
        // The style the program runs with: Fusion with its edges kept visible on dark windows.
        drawAsTheProgramDoes();
        greeting = addSnippet(QStringLiteral("Greeting"),
                              QStringLiteral("Hello, and thanks for writing!\nBest,\nSam"), 5,
                              Snippet::controlModifier | Snippet::optionModifier);
        addSnippet(QStringLiteral("Signature"), QStringLiteral("Sam Lee\nOstrevane Support"));
        addSnippet(QStringLiteral("Meeting notes template"), QStringLiteral("Attendees:\nAgenda:\nActions:"));
        build();
    }

    void TearDown() override { themes.front().apply(); }

    void show(SnippetListState::ViewMode mode) {
        model->list().setViewMode(mode);
        window->resize(defaultSize());
        showWindow();
        ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
    }

    // The size a new window opens at on a screen with room for its default frame (the test's screen is
    // smaller), the menu bar on top; asked once the window has laid out what it shows.
    QSize defaultSize() const {
        LayoutAudit::settle(window.get());
        return (SettingsView::defaultFrame + window->minimumSizeHint() - view->minimumSizeHint())
            .expandedTo(window->minimumSizeHint());
    }

    SnippetSearchField* searchField() const {
        for (SnippetSearchField* field : window->findChildren<SnippetSearchField*>())
            if (field->isVisible())
                return field;
        return nullptr;
    }

    // What the user types into the search field replaces what it held.
    void search(const QString& text) {
        SnippetSearchField* field = searchField();
        ASSERT_NE(field, nullptr);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }

    SnippetDetail* editor() const {
        return view->editorArea() ? view->editorArea()->findChild<SnippetDetail*>() : nullptr;
    }

    // Types at the end of the editor's text, as the user makes a draft.
    void typeIntoEditor(const QString& text) {
        ASSERT_NE(editor(), nullptr);
        SnippetTextEdit& field = editor()->textEditor();
        QTest::mouseClick(field.viewport(), Qt::LeftButton, {}, field.viewport()->rect().center());
        QTest::keyClick(&field, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&field, text);
    }

    void clickButtonNamed(const QString& objectName) {
        auto* button = window->findChild<QAbstractButton*>(objectName);
        ASSERT_NE(button, nullptr) << objectName.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << objectName.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Two saved versions, then a click on the older one's row, which opens the comparison.
    void compareAnOlderVersion() {
        typeIntoEditor(QStringLiteral(" Cheers."));
        clickButtonNamed(QStringLiteral("snippets.version.save"));
        typeIntoEditor(QStringLiteral(" Again."));
        clickButtonNamed(QStringLiteral("snippets.version.save"));
        if (!model->versionActions().historyShown())
            QTest::mouseClick(view->toolbar()->historyButton(), Qt::LeftButton);
        QList<HistoryRow*> rows;
        ASSERT_TRUE(waitUntil([&] {
            rows.clear();
            for (HistoryRow* row : window->findChildren<HistoryRow*>())
                if (row->isVisible())
                    rows.append(row);
            return rows.size() >= 2;
        }));
        QTest::mouseClick(rows.last(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            auto* compare = window->findChild<VersionCompareView*>();
            return compare && compare->isVisible();
        }));
    }

    // The state at the default and the minimum size, in each look (Fusion light and dark, or the GTK
    // theme's), and a picture of each.
    void expectWhole(const QString& name) {
        for (const ScreenshotTheme& theme : themes) {
            theme.apply();
            for (const bool minimum : {false, true}) {
                LayoutAudit audit;
                LayoutAudit::settle(window.get());
                window->resize(minimum ? window->minimumSizeHint() : defaultSize());
                const QSize wanted = window->size();
                ASSERT_TRUE(waitUntil([&] { return window->windowHandle()->isExposed(); }));
                const QString state =
                    QStringLiteral("%1-%2-%3")
                        .arg(name, minimum ? QStringLiteral("minimum") : QStringLiteral("default"),
                             theme.name);
                // The symbols of its buttons are drawn in the scheme switched to while the window is open.
                const QStringList problems = audit.problems(window.get()) + IconInkCheck::faintIcons(*window);
                EXPECT_TRUE(problems.isEmpty())
                    << state.toStdString() << " at " << wanted.width() << "x" << wanted.height() << ":\n"
                    << problems.join(QLatin1Char('\n')).toStdString();
                const QString path = QDir(QStringLiteral(KEYQUILL_SNIPPETS_SHOTS))
                                         .filePath(QStringLiteral("layout-%1.png").arg(state));
                EXPECT_TRUE(window->grab().save(path)) << path.toStdString();
                std::printf("window: %s\n", qPrintable(path));
            }
        }
        themes.front().apply();
        window->resize(defaultSize());
    }

    static QString modeName(SnippetListState::ViewMode mode) {
        return mode == SnippetListState::ViewMode::table ? QStringLiteral("table") : QStringLiteral("list");
    }

    Snippet greeting;
    const std::vector<ScreenshotTheme> themes = screenshotThemes();
};

constexpr SnippetListState::ViewMode bothModes[] = {SnippetListState::ViewMode::list,
                                                    SnippetListState::ViewMode::table};

// The window opens on the first snippet; a search that matches none leaves nothing selected.
TEST_F(SnippetsWindowLayoutTest, PlaceholderWithASaveProblem) {
    for (const SnippetListState::ViewMode mode : bothModes) {
        SCOPED_TRACE(modeName(mode).toStdString());
        show(mode);
        search(QStringLiteral("invoice"));
        ASSERT_FALSE(model->list().selectedID().has_value());
        ASSERT_TRUE(view->placeholder()->isVisible());
        board.setLastError(QStringLiteral("The library file could not be read."));
        expectWhole(modeName(mode) + QStringLiteral("-placeholder-save-problem"));
        board.setLastError(std::nullopt);
        search({});
    }
}

TEST_F(SnippetsWindowLayoutTest, ASelectionWithADraftWithAndWithoutHistory) {
    for (const SnippetListState::ViewMode mode : bothModes) {
        SCOPED_TRACE(modeName(mode).toStdString());
        show(mode);
        clickRow(greeting);
        ASSERT_EQ(model->list().selectedID(), greeting.id);
        expectWhole(modeName(mode) + QStringLiteral("-selection"));
        typeIntoEditor(QStringLiteral(" Cheers."));
        ASSERT_TRUE(store->drafts().draft(greeting.id).has_value());
        expectWhole(modeName(mode) + QStringLiteral("-draft"));
        QTest::mouseClick(view->toolbar()->historyButton(), Qt::LeftButton);
        ASSERT_TRUE(model->versionActions().historyShown());
        expectWhole(modeName(mode) + QStringLiteral("-history"));
        QTest::mouseClick(view->toolbar()->historyButton(), Qt::LeftButton);
        ASSERT_FALSE(model->versionActions().historyShown());
    }
}

TEST_F(SnippetsWindowLayoutTest, CompareMode) {
    for (const SnippetListState::ViewMode mode : bothModes) {
        SCOPED_TRACE(modeName(mode).toStdString());
        show(mode);
        clickRow(greeting);
        compareAnOlderVersion();
        expectWhole(modeName(mode) + QStringLiteral("-compare"));
        // Closing History ends the comparison too.
        QTest::mouseClick(view->toolbar()->historyButton(), Qt::LeftButton);
        ASSERT_FALSE(model->versionActions().historyShown());
    }
}

TEST_F(SnippetsWindowLayoutTest, ASaveProblemBesideTheEditor) {
    for (const SnippetListState::ViewMode mode : bothModes) {
        SCOPED_TRACE(modeName(mode).toStdString());
        show(mode);
        clickRow(greeting);
        typeIntoEditor(QStringLiteral(" Cheers."));
        board.setLastError(QStringLiteral("The library file could not be written."));
        expectWhole(modeName(mode) + QStringLiteral("-editor-save-problem"));
        board.setLastError(std::nullopt);
    }
}

// The chosen sort order's text reads on its highlight in every look, measured on the pixels drawn.
TEST_F(SnippetsWindowLayoutTest, TheChosenSortSegmentReads) {
    show(SnippetListState::ViewMode::list);
    auto* picker = window->findChild<SegmentedPicker*>(QStringLiteral("snippets.sort"));
    ASSERT_NE(picker, nullptr);
    QToolButton* chosen = picker->button(picker->current());
    ASSERT_NE(chosen, nullptr);
    for (const ScreenshotTheme& theme : themes) {
        SCOPED_TRACE(theme.name.toStdString());
        theme.apply();
        LayoutAudit::settle(window.get());
        const QImage segment = chosen->grab().toImage();
        const qreal contrast = ColourContrast::ofTextIn(segment, segment.rect().adjusted(4, 4, -4, -4));
        EXPECT_GE(contrast, 4.5) << chosen->text().toStdString();
        const QString path = QDir(QStringLiteral(KEYQUILL_SNIPPETS_SHOTS))
                                 .filePath(QStringLiteral("chosen-sort-%1.png").arg(theme.name));
        EXPECT_TRUE(segment.save(path));
        std::printf("chosen segment: %s (%.2f:1)\n", qPrintable(path), contrast);
    }
}

} // namespace

int main(int argc, char** argv) {
    return PrivateDesktop("snippets_window_layout_tests").withXServer().withSessionBus().runTests(argc, argv);
}
