#include "library/SnippetStore.h"
#include "snippets_window/SnippetsWindowModel.h"
#include "tests/support/TestLibrary.h"

#include "platform/UndoManager.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>
#include <limits>

namespace {

class SnippetsWindowModelTest : public testing::Test, protected TestLibrary {
protected:
    QSettings defaults{folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    UndoManager undoManager;
    SnippetsWindowModel model{{*store, defaults, [](const QString&) {}, scheduler, board, undoManager, {}}};
};

TEST_F(SnippetsWindowModelTest, ANewSnippetIsSelectedWithSearchAndFilterCleared) {
    model.setSearchText(QStringLiteral("greeting"));
    model.setShortcutFilter(SnippetsWindowModel::ShortcutFilter{0, 0x100});
    model.newSnippet();
    ASSERT_EQ(store->snippets().size(), 1);
    EXPECT_EQ(model.selectedID(), store->snippets().front().id);
    EXPECT_TRUE(model.searchText().isEmpty());
    EXPECT_FALSE(model.shortcutFilter().has_value());
}

TEST(SnippetsWindowModelReadOnlyTest, AReadOnlyLibraryGetsNoNewSnippet) {
    TestLibrary library({.openAtOnce = false});
    // A library path that cannot be read as a file keeps the library read-only.
    ASSERT_TRUE(QDir(library.folder.path()).mkdir(QStringLiteral("snippets.json")));
    SnippetStore& store = library.open();
    ASSERT_TRUE(store.isReadOnly());
    QSettings defaults{library.folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    UndoManager undoManager;
    SnippetsWindowModel model{
        {store, defaults, [](const QString&) {}, library.scheduler, library.board, undoManager, {}}};
    model.setSearchText(QStringLiteral("kept"));
    model.newSnippet();
    EXPECT_TRUE(store.snippets().isEmpty());
    EXPECT_EQ(model.searchText(), QStringLiteral("kept"));
    EXPECT_FALSE(model.canSaveVersion());
    EXPECT_FALSE(model.canRevert());
}

TEST_F(SnippetsWindowModelTest, SaveVersionAndRevertNeedASelectedDraft) {
    struct Case {
        const char* name;
        bool select;
        bool draft;
        std::optional<qint64> nextNumber;
        bool canSave;
        bool canRevert;
    };
    const std::vector<Case> cases = {
        {"nothing selected", false, true, std::nullopt, false, false},
        {"selected without a draft", true, false, std::nullopt, false, false},
        {"a draft and no history", true, true, std::nullopt, true, true},
        {"a draft and room for a version", true, true, 7, true, true},
        {"a draft and no version number left", true, true, std::numeric_limits<qint64>::max(), false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Snippet snippet = store->newSnippet();
        model.setSelectedID(row.select ? std::optional<QUuid>(snippet.id) : std::nullopt);
        if (row.draft)
            store->drafts().setDraft(QStringLiteral("edited"), snippet.id);
        if (row.nextNumber) {
            VersionStore::File file = store->versions().data();
            VersionStore::History history;
            history.nextNumber = *row.nextNumber;
            file.snippets.insert(VersionStore::historyKey(snippet.id), history);
            store->versions().setData(file);
        }
        EXPECT_EQ(model.canSaveVersion(), row.canSave);
        EXPECT_EQ(model.canRevert(), row.canRevert);
    }
}

} // namespace
