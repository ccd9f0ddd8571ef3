#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "tests/library/CrashGeneration.h"
#include "tests/library/KilledHarness.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {
// 200 kills in four shards, each with a seed of its own, so the shards run side by side.
class SnippetStoreCrashTest : public testing::TestWithParam<int> {};

TEST_P(SnippetStoreCrashTest, AKilledSaveAlwaysLeavesAWholeGeneration) {
    constexpr int kills = 50;
    TestLibrary launches({.openAtOnce = false});
    const QTemporaryDir& folder = launches.folder;
    const QString library = launches.pathOf("snippets.json");
    std::mt19937 random(20250301 + GetParam());
    std::uniform_int_distribution<int> delay(0, 3000);
    qint64 nextGeneration = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        qint64 reported = 0;
        {
            KilledHarness harness({library, QString::number(nextGeneration)});
            ASSERT_TRUE(harness.lastReported()) << "the harness saved nothing";
            harness.killAfter(std::chrono::microseconds(delay(random)));
            ASSERT_FALSE(harness.diedByItself());
            reported = *harness.lastReported();
        }

        // A new launch on what the harness left.
        SnippetStore& store = launches.open();
        ASSERT_FALSE(store.isReadOnly());
        ASSERT_EQ(launches.board.lastError(), std::nullopt);
        const std::optional<qint64> loaded = CrashGeneration::generationOf(store.snippets());
        ASSERT_TRUE(loaded) << "not one whole generation: " << store.snippets().size() << " snippets";
        // The save that was under way when the kill came may or may not have reached the rename.
        ASSERT_TRUE(*loaded == reported || *loaded == reported + 1) << *loaded << " after " << reported;

        // The first run found no library, so it had nothing to back up.
        QFile backup(folder.filePath("snippets.json.bak"));
        if (kill > 0 || backup.exists()) {
            ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
            const std::optional<QList<Snippet>> backupSnippets =
                SnippetJSON::decodeArray(backup.readAll(), nullptr);
            ASSERT_TRUE(backupSnippets);
            ASSERT_TRUE(CrashGeneration::generationOf(*backupSnippets));
        }
        for (const QString& entry : QDir(folder.path()).entryList(QDir::Files))
            ASSERT_FALSE(entry.contains(".corrupt-")) << entry.toStdString();

        nextGeneration = reported + 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SnippetStoreCrashTest, testing::Range(0, 4));
} // namespace
