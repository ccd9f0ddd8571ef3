#include "library/DraftStore.h"
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "library/VersionStore.h"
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
std::optional<QByteArray> contentOf(const QTemporaryDir& folder, const char* name) {
    QFile file(folder.filePath(QString::fromUtf8(name)));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<qint64> libraryGeneration(const QByteArray& bytes) {
    const std::optional<QList<Snippet>> snippets = SnippetJSON::decodeArray(bytes, nullptr);
    return snippets ? CrashGeneration::generationOf(*snippets) : std::nullopt;
}

std::optional<qint64> versionsGeneration(const QByteArray& bytes) {
    const std::optional<VersionStore::File> file = VersionStore::decodeFile(bytes);
    return file ? CrashGeneration::generationOf(*file) : std::nullopt;
}

// The generation of the drafts, or -1 for a file without drafts; none for anything else.
std::optional<qint64> draftsGeneration(const QByteArray& bytes) {
    const std::optional<DraftStore::File> file = DraftStore::decodeFile(bytes);
    if (!file)
        return std::nullopt;
    if (*file == DraftStore::File())
        return -1;
    return CrashGeneration::generationOf(*file);
}

class SnippetStoreEditCrashTest : public testing::TestWithParam<int> {};

// The harness runs the edit-save cycle: step 2g drafts the edits of generation g (and writes its history),
// step 2g+1 saves them as the library's texts. Whatever moment the kill comes, each of the three files
// must hold one whole generation, and every edit the harness saw flushed must be found again, as saved
// text or as a draft. 200 kills in two shards, each with a seed of its own, so the shards run side by side; a
// shard of 100 kills is enough to catch both halves of the cycle.
TEST_P(SnippetStoreEditCrashTest, AKilledEditSaveCycleLeavesWholeFilesAndLosesNoEdit) {
    constexpr int kills = 100;
    TestLibrary launches({.openAtOnce = false});
    const QTemporaryDir& folder = launches.folder;
    const QString library = launches.pathOf("snippets.json");
    std::mt19937 random(20250417 + GetParam());
    std::uniform_int_distribution<int> delay(0, 30000);
    qint64 firstStep = 2;
    qint64 newestLibrary = -1;
    int killsWithDraftsOnDisk = 0;
    int killsWithoutDrafts = 0;
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        qint64 reported = 0;
        {
            KilledHarness harness({QStringLiteral("--edits"), library, QString::number(firstStep)});
            ASSERT_TRUE(harness.lastReported()) << "the harness saved nothing";
            harness.killAfter(std::chrono::microseconds(delay(random)));
            ASSERT_FALSE(harness.diedByItself());
            reported = *harness.lastReported();
        }
        // The flush after the last report may have got anywhere: up to the next generation.
        const qint64 generation = reported / 2;

        const std::optional<qint64> libraryOnDisk =
            libraryGeneration(contentOf(folder, "snippets.json").value());
        ASSERT_TRUE(libraryOnDisk);
        ASSERT_GE(*libraryOnDisk, newestLibrary) << "the library went back";
        ASSERT_LE(*libraryOnDisk, generation + 1);
        if (reported % 2 == 1) {
            ASSERT_GE(*libraryOnDisk, generation) << "a reported save is missing";
        }
        newestLibrary = *libraryOnDisk;
        const std::optional<qint64> versionsOnDisk =
            versionsGeneration(contentOf(folder, "versions.json").value());
        ASSERT_TRUE(versionsOnDisk);
        ASSERT_TRUE(*versionsOnDisk == generation || *versionsOnDisk == generation + 1) << *versionsOnDisk;
        const std::optional<qint64> draftsOnDisk = draftsGeneration(contentOf(folder, "drafts.json").value());
        ASSERT_TRUE(draftsOnDisk);
        ASSERT_TRUE(*draftsOnDisk == -1 || *draftsOnDisk == generation || *draftsOnDisk == generation + 1)
            << *draftsOnDisk;
        ++(*draftsOnDisk == -1 ? killsWithoutDrafts : killsWithDraftsOnDisk);
        // Backups are whole files of some generation too.
        if (const std::optional<QByteArray> backup = contentOf(folder, "snippets.json.bak")) {
            ASSERT_TRUE(libraryGeneration(*backup));
        }
        if (const std::optional<QByteArray> backup = contentOf(folder, "versions.json.bak")) {
            ASSERT_TRUE(versionsGeneration(*backup));
        }
        if (const std::optional<QByteArray> backup = contentOf(folder, "drafts.json.bak")) {
            ASSERT_TRUE(draftsGeneration(*backup));
        }
        for (const QString& entry : QDir(folder.path()).entryList(QDir::Files))
            ASSERT_FALSE(entry.contains(".corrupt-")) << entry.toStdString();

        // A new launch on what the harness left.
        SnippetStore& store = launches.open();
        ASSERT_FALSE(store.isReadOnly());
        ASSERT_EQ(launches.board.lastError(), std::nullopt);
        const QList<Snippet> reportedEdits = CrashGeneration::snippets(generation);
        const QList<Snippet> nextEdits = CrashGeneration::snippets(generation + 1);
        for (int index = 0; index < CrashGeneration::editedSnippets; ++index) {
            SCOPED_TRACE(testing::Message() << "snippet " << index);
            const Snippet& saved = store.snippets().at(index);
            const QString seen = store.drafts().draft(saved.id).value_or(saved.text);
            ASSERT_TRUE(seen == reportedEdits.at(index).text || seen == nextEdits.at(index).text)
                << seen.left(20).toStdString();
        }

        firstStep = 2 * (generation + 2);
    }
    // The kills caught both halves of the cycle.
    EXPECT_GT(killsWithDraftsOnDisk, 0);
    EXPECT_GT(killsWithoutDrafts, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, SnippetStoreEditCrashTest, testing::Range(0, 2));
} // namespace
