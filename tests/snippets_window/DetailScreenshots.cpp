/*
 * Renders the detail side of the Snippets window in several states and saves each state as a PNG.
 * A test shows the area, changes the snippet through the model as typing would, and ends by
 * grabbing the widget into a file. The bool parameter picks both the palette and the end of the
 * file name, so the light and the dark run fill one folder without overwriting each other. How a
 * picture looks is compared with nothing, so a changed layout does not fail here.
 */
#include "snippets_window/EditorBinding.h"
#include "snippets_window/SnippetDetail.h"
#include "snippets_window/SnippetHistoryArea.h"
#include "snippets_window/SnippetHistoryInspector.h"
#include "snippets_window/SnippetTextEdit.h"
#include "snippets_window/VersionCompareView.h"
#include "tests/snippets_window/DetailRig.h"
#include "tests/support/DarkDesktopPalette.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

// Pictures of the detail side for people to look at, light and dark, written to $KEYQUILL_SHOTS (or
// "shots" beside the test program). They assert only that a picture was made.
namespace {

class DetailScreenshots : public testing::TestWithParam<bool>, protected DetailRig {
protected:
    // The style goes in before the palette, because the light palette is read from whichever style
    // is current.
    void SetUp() override {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(GetParam() ? darkDesktopPalette()
                                            : QApplication::style()->standardPalette());
        folder = qEnvironmentVariable("KEYQUILL_SHOTS", QStringLiteral("shots"));
        QDir().mkpath(folder);
        snippet = addSnippet(
            QStringLiteral("Meeting follow-up"),
            QStringLiteral("Hi <name>,\n\nThanks for the call today. As promised, here are the "
                           "next steps:\n- Send the draft by Friday\n- Book the review\n\nBest,\nSam"));
    }
    // The area goes first, so it is not restyled while the palette is put back. The palette
    // belongs to the whole application and would otherwise colour the next test.
    void TearDown() override {
        area.reset();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }
    void showArea(int width, int height) {
        area = std::make_unique<SnippetHistoryArea>(model, undoManager, services);
        area->resize(width, height);
        area->show();
        QApplication::processEvents();
    }
    // Starts from the stored snippet, which must still exist, and replaces only its text. The
    // member `snippet` keeps the original text, so repeated edits that append to it do not pile
    // up: the text ending in "(second)" does not contain "(first)".
    void edit(const QString& text) {
        Snippet edited = *EditorBinding::current(*store, snippet.id);
        edited.text = text;
        model.applyEdit(edited);
    }
    void save(const QString& name) {
        // Layouts that change with the width settle over a few turns of the event loop.
        for (int turn = 0; turn < 4; ++turn) {
            // This picture is thrown away: grabbing makes the widget lay itself out and paint, and
            // the events that causes run right after.
            area->grab();
            QApplication::processEvents();
        }
        // For example, "editor-draft" in the dark run becomes "detailside-editor-draft-dark.png".
        const QString path = folder + QStringLiteral("/detailside-") + name +
                             (GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
        EXPECT_TRUE(area->grab().save(path)) << path.toStdString();
    }

    // Hides the inherited `folder` that holds the library; this one is where the pictures go.
    QString folder;
    Snippet snippet;
    std::unique_ptr<SnippetHistoryArea> area;
};

TEST_P(DetailScreenshots, EditorWideWithADraft) {
    showArea(1060, 640);
    edit(snippet.text + QStringLiteral("\nP.S. See you Thursday."));
    save(QStringLiteral("editor-draft"));
}

TEST_P(DetailScreenshots, CompactActionRow) {
    // Forty pixels under the threshold, so the compact layout applies even if the threshold itself
    // changes.
    showArea(SnippetDetail::compactLayoutThreshold() - 40, 560);
    edit(snippet.text + QStringLiteral("!"));
    save(QStringLiteral("editor-compact"));
}

TEST_P(DetailScreenshots, HistoryWithVersionsAndARestoredHighlight) {
    // Without animations the picture cannot catch a panel or highlight halfway.
    animations = false;
    model.versionActions().setHistoryShown(true);
    showArea(1180, 680);
    for (const QString& ending :
         {QStringLiteral("\n(first)"), QStringLiteral("\n(second)"), QStringLiteral("\n(third)")}) {
        edit(snippet.text + ending);
        model.versionActions().saveVersion();
    }
    // Leaves an unsaved draft on top of the three saved versions, so the restore has typed text to
    // replace.
    edit(snippet.text + QStringLiteral("\n(typing)"));
    const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
    model.versionActions().setSelectedVersionNumber(versions[1].number);
    area->restoreSelectedVersion();
    save(QStringLiteral("history-restored"));
}

TEST_P(DetailScreenshots, BaselineCard) {
    model.versionActions().setHistoryShown(true);
    showArea(1180, 600);
    edit(snippet.text + QStringLiteral(" Thanks again!"));
    save(QStringLiteral("history-baseline"));
}

TEST_P(DetailScreenshots, ComparisonWithWordHighlights) {
    model.versionActions().setHistoryShown(true);
    showArea(1180, 640);
    edit(QStringLiteral(
        "Hi <name>,\n\nThanks for the meeting today. As promised, here are the next steps:\n- Send "
        "the final draft by Monday\n- Book the review\n\nBest,\nSam"));
    model.versionActions().saveVersion();
    edit(QStringLiteral(
        "Hello <name>,\n\nThanks for the meeting today. Here are the next steps:\n- Send the final "
        "draft by Monday\n- Book the review room\n- Share the notes\n\nBest,\nSam"));
    const QList<VersionStore::Version> versions = store->versions().versions(snippet.id);
    // The selection comes after the second edit, so the saved version stands against a draft with
    // changed, added and removed words.
    model.versionActions().setSelectedVersionNumber(versions.back().number);
    save(QStringLiteral("comparison"));
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, DetailScreenshots, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Dark" : "Light";
                         });

} // namespace
