/*
 * Checks how a usage store loads, validates, prunes and saves its JSON file. A test puts the file
 * or an obstacle in place where it needs one, makes the store, then records uses and moves the
 * manual clock. A change starts a wait of 0.3 seconds, its end queues a write, and the write's
 * answer sets or clears saveError(). The manual queue keeps these steps apart, so a test can slip
 * a change in between; the last test uses the real writer thread. Files must exist before
 * makeStore(), because loading happens while the store is made.
 */
#include "library/UsageWriterThread.h"
#include "tests/library/UsageStoreFixture.h"

#include <QDir>
#include <QSignalSpy>
#include <QUuid>
#include <vector>

namespace {

const QUuid firstID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");
// The key under which the store keeps the record of firstID: upper case, without braces. A lookup
// with another spelling gives an empty default record, not an error.
const QString firstKey = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

// A file with one record; the pieces replace parts of a valid file.
QByteArray usageJSON(const QByteArray& top = R"("schemaVersion":1,"lifetimeTotal":5)",
                     const QByteArray& record = R"("name":"Mail","lifetimeCount":4)",
                     const QByteArray& days = R"("2026-12-01":2)") {
    // The default pieces agree with each other: the day's 2 uses are not above the lifetime count
    // of 4, which is not above the total of 5. The four closing braces end the days, the record,
    // the snippets and the file, so a piece must not bring its own.
    return "{" + top + R"(,"snippets":{"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0":{)" + record + R"(,"days":{)" +
           days + "}}}}";
}

QStringList corruptCopies(const QString& folder) {
    return QDir(folder).entryList({"usage.json.corrupt-*"}, QDir::Files);
}

} // namespace

using UsageFileTest = UsageStoreTest;

TEST_F(UsageFileTest, MissingFileStartsEmptyAndWritesNothing) {
    auto store = makeStore();
    EXPECT_EQ(store->data(), UsageStore::File());
    EXPECT_FALSE(store->saveError());
    settle();
    // Two hours take in the hourly maintenance too, which must not save when it has removed
    // nothing.
    scheduler.advance(7200);
    EXPECT_EQ(writes->queuedTotal(), 0);
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(UsageFileTest, DamagedOrInvalidFilesAreMovedAsideSilently) {
    struct Case {
        const char* name;
        QByteArray contents;
    };
    // Being readable JSON is not enough: "[]" parses but is no object, and a lifetime total of 3
    // is refused because the record's count of 4 is above it.
    const std::vector<Case> cases = {
        {"not JSON", R"({"schemaVersion":1,)"},
        {"not an object", "[]"},
        {"schema version 2", usageJSON(R"("schemaVersion":2,"lifetimeTotal":5)")},
        {"schema version missing", usageJSON(R"("lifetimeTotal":5)")},
        {"schema version as text", usageJSON(R"("schemaVersion":"1","lifetimeTotal":5)")},
        {"negative lifetime total", usageJSON(R"("schemaVersion":1,"lifetimeTotal":-1)")},
        {"snippets not an object", R"({"schemaVersion":1,"lifetimeTotal":0,"snippets":[]})"},
        {"count above total", usageJSON(R"("schemaVersion":1,"lifetimeTotal":3)")},
        {"negative count", usageJSON({}, R"("name":"Mail","lifetimeCount":-1)", "")},
        {"count as a fraction", usageJSON({}, R"("name":"Mail","lifetimeCount":4.5)")},
        {"record without name", usageJSON({}, R"("lifetimeCount":4)")},
        {"name not text", usageJSON({}, R"("name":7,"lifetimeCount":4)")},
        {"last use not a number", usageJSON({}, R"("name":"Mail","lifetimeCount":4,"lastUsedAt":"today")")},
        {"day above count", usageJSON({}, {}, R"("2026-12-01":5)")},
        {"negative day count", usageJSON({}, {}, R"("2026-12-01":-1)")},
        {"day key without leading zeros", usageJSON({}, {}, R"("2026-1-5":1)")},
        {"day that does not exist", usageJSON({}, {}, R"("2026-02-30":1)")},
        {"day key with a time", usageJSON({}, {}, R"("2026-12-01T10":1)")},
        {"day key with a sign", usageJSON({}, {}, R"("+026-12-01":1)")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The previous case's store is local to the loop body and so already gone; it can't write
        // into the new folder. Removing the folder also takes away that case's corrupt copy, which
        // would otherwise spoil the count of one below.
        QDir(folderPath()).removeRecursively();
        QDir().mkpath(folderPath());
        writeUsageFile(testCase.contents);

        auto store = makeStore();
        EXPECT_EQ(store->data(), UsageStore::File());
        EXPECT_FALSE(store->saveError());
        EXPECT_FALSE(QFile::exists(path()));
        const QStringList copies = corruptCopies(folderPath());
        ASSERT_EQ(copies.size(), 1);
        // What follows the prefix must be a UUID in upper case. QUuid gives a null id for text it
        // can't read, so the null check covers the format.
        const QString uuid = copies.first().sliced(QString("usage.json.corrupt-").size());
        EXPECT_EQ(uuid, uuid.toUpper());
        EXPECT_FALSE(QUuid(uuid).isNull());
        QFile copy(QDir(folderPath()).filePath(copies.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // The copy holds the very bytes of the damaged file, so nothing is lost by starting
        // afresh.
        EXPECT_EQ(copy.readAll(), testCase.contents);

        // Still writable: the next change writes a fresh file.
        store->recordUse(firstID, "Mail");
        settle();
        EXPECT_FALSE(store->saveError());
        // The count starts again from zero; nothing of the refused file is carried over.
        EXPECT_TRUE(usageFile().contains(R"("lifetimeTotal":1)"));
    }
}

TEST_F(UsageFileTest, ValidFileLoadsAndIsWrittenBackCompactSortedWithoutUnknownMembers) {
    // The days add up to 3, exactly the record's count, which is allowed. The total of 5 may be
    // above the sum of the records, since it also covers uses whose record has gone.
    writeUsageFile(R"({
        "snippets": {
            "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0": {
                "name": "Café", "days": {"2026-12-13": 1, "2026-12-01": 2}, "lifetimeCount": 3,
                "lastUsedAt": 818860000.5, "deletedAt": 818000000.25, "colour": "blue"
            },
            "0A000000-0000-0000-0000-000000000000": {
                "lifetimeCount": 0, "days": {}, "name": "", "deletedAt": null
            }
        },
        "lifetimeTotal": 5, "schemaVersion": 1, "writtenBy": "a later version"
    })");
    auto store = makeStore();
    ASSERT_FALSE(store->saveError());
    ASSERT_EQ(store->data().snippets.size(), 2);
    // value() returns a copy, which the const reference keeps alive to the end of the test.
    const UsageStore::Record& used = store->data().snippets.value(firstKey);
    EXPECT_EQ(used.name, "Café");
    EXPECT_EQ(used.deletedAt, 818000000.25);
    EXPECT_EQ(used.lastUsedAt, 818860000.5);
    const UsageStore::Record& unused = store->data().snippets.value("0A000000-0000-0000-0000-000000000000");
    // A null date reads like a missing one, and the expected text below leaves such members out
    // instead of writing null.
    EXPECT_FALSE(unused.deletedAt);
    EXPECT_FALSE(unused.lastUsedAt);

    // A flush always writes, even with nothing changed, and leaves nothing pending.
    store->flush();
    EXPECT_FALSE(store->saveError());
    // Members, snippets and days are all in key order, and "colour" and "writtenBy" are gone. The
    // fractions .5 and .25 are exact in binary, so they come back unchanged.
    const QByteArray expected =
        R"({"lifetimeTotal":5,"schemaVersion":1,"snippets":{)"
        R"("0A000000-0000-0000-0000-000000000000":{"days":{},"lifetimeCount":0,"name":""},)"
        R"("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0":{"days":{"2026-12-01":2,"2026-12-13":1},)"
        R"("deletedAt":818000000.25,"lastUsedAt":818860000.5,"lifetimeCount":3,"name":"Café"}}})";
    EXPECT_EQ(usageFile(), expected);
    // With the file gone, only a real second write can bring it back; a flush that skipped
    // unchanged data would fail here.
    QFile::remove(path());
    store->flush();
    EXPECT_EQ(usageFile(), expected);
    settle();
    // A flush does not count as a queued write, so zero also shows that it left no delayed save
    // behind.
    EXPECT_EQ(writes->queuedTotal(), 0);
}

// Unlike damaged contents, a path that can't be read is not moved aside: the data there may be
// fine, so the store leaves it alone and stops saving.
TEST_F(UsageFileTest, DirectoryInPlaceOfTheFileMakesTheStoreReadOnly) {
    ASSERT_TRUE(QDir().mkpath(path()));
    auto store = makeStore();
    // This must stop the test on failure, since the next check reads the text inside the optional.
    ASSERT_TRUE(store->saveError());
    EXPECT_TRUE(store->saveError()->startsWith("The file “usage.json” couldn’t be read: "))
        << store->saveError()->toStdString();
    EXPECT_TRUE(corruptCopies(folderPath()).isEmpty());

    // Counts go on in memory, but nothing is written.
    store->recordUse(firstID, "Mail");
    EXPECT_EQ(store->data().lifetimeTotal, 1);
    settle();
    // The first attempt to save replaces the loading error with this fixed text, and a flush keeps
    // it.
    EXPECT_EQ(store->saveError(), "Usage file could not be loaded; saving is disabled.");
    store->flush();
    EXPECT_EQ(store->saveError(), "Usage file could not be loaded; saving is disabled.");
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(UsageFileTest, FailedWriteIsReportedAndAStaleAnswerIsIgnored) {
    // A plain file where the store's folder should be makes every write fail.
    const QString blocker = QDir(folderPath()).filePath("Keyquill");
    QFile(blocker).open(QIODevice::WriteOnly);
    auto store = makeStore(QDir(blocker).filePath("usage.json"));
    QSignalSpy errorChanges(store.get(), &UsageStore::saveErrorChanged);

    store->recordUse(firstID, "Mail");
    scheduler.advance(0.3);
    // This carries out the write but holds back its answer, which leaves room for the newer change
    // below. With finishAll() the failure would be reported at once.
    writes->runWrites();
    // A newer change comes in before the failed write's answer.
    store->recordUse(firstID, "Mail");
    writes->deliverAnswers();
    EXPECT_FALSE(store->saveError());
    EXPECT_EQ(errorChanges.count(), 0);

    // The second change's write fails as well. No newer change follows it, so this answer counts.
    settle();
    ASSERT_TRUE(store->saveError());
    EXPECT_TRUE(store->saveError()->startsWith("The folder “")) << store->saveError()->toStdString();

    // Once the folder can be made, the next change is written and clears the error.
    QFile::remove(blocker);
    store->recordUse(firstID, "Mail");
    settle();
    EXPECT_FALSE(store->saveError());
    EXPECT_TRUE(QFile::exists(QDir(blocker).filePath("usage.json")));
}

TEST_F(UsageFileTest, FlushWritesTheLatestCountsAndVoidsEarlierAnswers) {
    auto store = makeStore();
    store->recordUse(firstID, "Mail");
    scheduler.advance(0.3);
    // The first write is queued but has not run, while the next change starts a new wait. The
    // flush has to deal with both.
    ASSERT_EQ(writes->queuedTotal(), 1);
    store->recordUse(firstID, "Mail renamed");
    store->flush();
    EXPECT_TRUE(usageFile().contains(R"("lifetimeTotal":2)"));
    EXPECT_TRUE(usageFile().contains("Mail renamed"));

    // The earlier write's answer is dropped and no debounced save is left.
    QFile::remove(path());
    writes->deliverAnswers();
    // Five seconds are well past the 0.3-second wait and the two-second limit, so a save still
    // pending would raise the total to 2.
    scheduler.advance(5);
    EXPECT_EQ(writes->queuedTotal(), 1);
    EXPECT_FALSE(store->saveError());
}

TEST_F(UsageFileTest, ChangesCloseTogetherAreWrittenOnce) {
    auto store = makeStore();
    // The changes come at 0, 0.1 and 0.2 seconds and each restarts the wait, so the write is due
    // at 0.5. The checks look at 0.49 and 0.51. Without the restart a write would already be
    // queued at 0.3.
    for (int change = 0; change < 3; ++change) {
        store->recordUse(firstID, "Mail");
        scheduler.advance(0.1);
    }
    scheduler.advance(0.19);
    EXPECT_EQ(writes->queuedTotal(), 0);
    scheduler.advance(0.02);
    EXPECT_EQ(writes->queuedTotal(), 1);
    writes->finishAll();
    EXPECT_TRUE(usageFile().contains(R"("lifetimeTotal":3)"));
}

TEST_F(UsageFileTest, AContinuousStreamIsWrittenEveryTwoSeconds) {
    auto store = makeStore();
    const double start = scheduler.uptime();
    std::vector<double> writeTimes;
    writes->onQueued = [&] { writeTimes.push_back(scheduler.uptime() - start); };
    double lastChange = 0;
    // Changes 0.2 seconds apart never let the 0.3-second wait run out, so only the two-second
    // limit can cause writes during the loop.
    for (int change = 0; change < 25; ++change) {
        lastChange = scheduler.uptime() - start;
        store->recordUse(firstID, "Mail");
        scheduler.advance(0.2);
    }
    // The last change comes at 4.8 seconds and its write is due at 5.1, just after the loop ends
    // at 5.0.
    scheduler.advance(1);
    ASSERT_GE(writeTimes.size(), 3u);
    EXPECT_NEAR(writeTimes.front(), 2.0, 0.21);
    // A new two-second span starts with the first change after a write, up to 0.2 seconds later,
    // hence gaps of about 2.0 to 2.2. The last gap is left out because the ordinary wait ends it.
    for (size_t index = 1; index + 1 < writeTimes.size(); ++index)
        EXPECT_NEAR(writeTimes[index] - writeTimes[index - 1], 2.1, 0.11);
    EXPECT_NEAR(writeTimes.back(), lastChange + 0.3, 1e-6);
}

TEST_F(UsageFileTest, PruningKeepsFourHundredDaysBeforeTodayInTheLocalTimeZone) {
    // Half past midnight in Berlin is still the day before in UTC.
    scheduler.setWallTime(at(2026, 12, 14, 0, 30));
    // 2025-11-09 is exactly 400 days before 2026-12-14 and stays; 2025-11-08 goes. Counted from
    // the UTC date, 2026-12-13, the earlier day would wrongly stay.
    writeUsageFile(usageJSON(R"("schemaVersion":1,"lifetimeTotal":9)", R"("name":"Mail","lifetimeCount":6)",
                             R"("2025-11-08":2,"2025-11-09":3,"2026-12-14":1)"));
    auto store = makeStore();
    const UsageStore::Record record = store->data().snippets.value(firstKey);
    EXPECT_EQ(record.days, (QMap<QString, qint64>{{"2025-11-09", 3}, {"2026-12-14", 1}}));
    // Pruning drops days but never lowers the counts: the remaining days add up to 4 while the
    // record still says 6.
    EXPECT_EQ(record.lifetimeCount, 6);
    EXPECT_EQ(store->data().lifetimeTotal, 9);
    // The pruning is saved like any other change.
    settle();
    EXPECT_TRUE(usageFile().contains(R"("days":{"2025-11-09":3,"2026-12-14":1})"));

    // A paste reported with a moment before the kept days is counted, but its day goes at the next save.
    store->recordUse(firstID, "Mail", at(2025, 11, 8));
    settle();
    // This firstKey() is the map's own method, giving the earliest day, not the constant above.
    EXPECT_EQ(store->data().snippets.value(firstKey).days.firstKey(), "2025-11-09");
    EXPECT_EQ(store->data().snippets.value(firstKey).lifetimeCount, 7);
}

TEST_F(UsageFileTest, RecordsGoAYearAfterTheirSnippetWasDeleted) {
    const auto record = [](const char* key, double deletedAt) {
        // Fixed notation with three decimals keeps the exact second; the default six significant
        // digits would round these times by far more than the hours tested here.
        return QByteArray("\"") + key + R"(":{"name":"Old","lifetimeCount":1,"days":{},"deletedAt":)" +
               QByteArray::number(deletedAt, 'f', 3) + "}";
    };
    // The clock stands at noon on 2026-12-14. The second record was deleted 365 days and one hour
    // ago and goes at loading; the third is half an hour short of 365 days and stays.
    writeUsageFile(R"({"schemaVersion":1,"lifetimeTotal":7,"snippets":{)" +
                   record("A-364-DAYS", at(2025, 12, 15, 11)) + "," +
                   record("B-365-DAYS-EARLIER-HOUR", at(2025, 12, 14, 11)) + "," +
                   record("C-365-DAYS-LATER-HOUR", at(2025, 12, 14, 12, 30)) + "}}");
    auto store = makeStore();
    EXPECT_EQ(store->data().snippets.keys(), (QList<QString>{"A-364-DAYS", "C-365-DAYS-LATER-HOUR"}));
    EXPECT_EQ(store->data().lifetimeTotal, 7);

    // The hourly maintenance removes the third one once its year is over, and saves.
    settle();
    scheduler.advance(3600);
    EXPECT_EQ(store->data().snippets.keys(), QList<QString>{"A-364-DAYS"});
    EXPECT_EQ(store->data().lifetimeTotal, 7);
    settle();
    EXPECT_FALSE(usageFile().contains("C-365-DAYS-LATER-HOUR"));
}

TEST_F(UsageFileTest, WriterThreadWritesInOrderAndReportsBackOnTheMainThread) {
    const QString blocker = QDir(folderPath()).filePath("Keyquill");
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString filePath = QDir(blocker).filePath("usage.json");
    UsageStore store(
        filePath, scheduler, files, [this] { return zone; }, std::make_unique<UsageWriterThread>());
    QSignalSpy errorChanges(&store, &UsageStore::saveErrorChanged);

    store.recordUse(firstID, "Mail");
    scheduler.advance(0.3);
    // The manual clock only starts the write. The answer comes from another thread through the
    // event loop, which wait() runs until the signal arrives or 30 seconds pass.
    ASSERT_TRUE(errorChanges.wait(30000));
    ASSERT_TRUE(store.saveError());

    QFile::remove(blocker);
    store.recordUse(firstID, "Mail");
    scheduler.advance(0.3);
    ASSERT_TRUE(errorChanges.wait(30000));
    EXPECT_FALSE(store.saveError());

    // A write still queued on the thread lands before the flush's one.
    store.recordUse(firstID, "Mail");
    scheduler.advance(0.3);
    store.recordUse(firstID, "Mail");
    store.flush();
    // The file is read with no waiting, so flush() must have finished its write on return. The
    // total of 4 includes the use whose write failed, as counts stay in memory.
    QFile file(filePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(R"("lifetimeTotal":4)"));
}
