/*
 * Checks how uses are counted per snippet and local day, how records follow the library through
 * sync, and how period counts, texts, resets with undo, and yearly pruning come out of those
 * records. Each test gets a store from the fixture and reads records back by key. Time comes from
 * the test scheduler and the fixture's zone, so days are predictable. Tests call settle() before
 * they compare write counts or read the file, so that pending saves do not blur the result.
 */
#include "library/LastUsedText.h"
#include "platform/UndoManager.h"
#include "tests/library/UsageStoreFixture.h"

#include <QSignalSpy>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Sets only the id and label, the two things the sync tests vary.
Snippet snippet(const char* id, const QString& label) {
    Snippet made;
    made.id = QUuid(id);
    made.label = label;
    return made;
}

const char* const mailID = "{11111111-2222-3333-4444-555555555555}";
const QString mailKey = "11111111-2222-3333-4444-555555555555";
// The id is parsed with braces, but records are keyed by upper case text without them. QUuid's own
// text form is lower case with braces, so it would not match these keys.
const char* const addressID = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
const QString addressKey = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

} // namespace

class UsageCountingTest : public UsageStoreTest {
protected:
    void SetUp() override {
        UsageStoreTest::SetUp();
        // Tests that need a prepared file or another clock time call makeStore() again and replace
        // this store.
        store = makeStore();
    }

    // Returns a copy, and a default record for an unknown key. A zero count here therefore doesn't
    // prove that a record exists; tests that care look at the keys themselves.
    UsageStore::Record record(const QString& key) const { return store->data().snippets.value(key); }

    std::unique_ptr<UsageStore> store;
};

TEST_F(UsageCountingTest, PastesCountPerLocalDayAndInTotal) {
    const double lastEvening = at(2026, 12, 13, 23, 59, 59);
    const double midnight = at(2026, 12, 14, 0, 0, 0);
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 13, 9));
    // Half a second past 23:59:59 still belongs to the 13th; the next use, exactly at midnight,
    // opens the 14th.
    store->recordUse(QUuid(mailID), "Mail", lastEvening + 0.5);
    store->recordUse(QUuid(mailID), "Mail (new name)", midnight);
    // A late report of an earlier paste counts but doesn't move the last use back.
    store->recordUse(QUuid(mailID), "Mail (new name)", at(2026, 12, 12, 8));

    const UsageStore::Record mail = record(mailKey);
    EXPECT_EQ(mail.name, "Mail (new name)");
    EXPECT_EQ(mail.lifetimeCount, 4);
    EXPECT_EQ(mail.days, (QMap<QString, qint64>{{"2026-12-12", 1}, {"2026-12-13", 2}, {"2026-12-14", 1}}));
    EXPECT_EQ(mail.lastUsedAt, midnight);
    EXPECT_FALSE(mail.deletedAt);
    EXPECT_EQ(store->data().lifetimeTotal, 4);

    // After a move to New York, new pastes use New York's days; stored keys stay as they are.
    zone = QTimeZone("America/New_York");
    // One in the morning on the 14th in the first zone is still the evening of the 13th in New
    // York, so the 13th goes from 2 to 3 and the 14th stays at 1.
    store->recordUse(QUuid(mailID), "Mail", midnight + 3600);
    EXPECT_EQ(record(mailKey).days,
              (QMap<QString, qint64>{{"2026-12-12", 1}, {"2026-12-13", 3}, {"2026-12-14", 1}}));
}

// The last argument says that the snippet is already deleted. The first such paste sets the mark
// to its own time, a later one leaves the mark alone, and a paste of a live snippet clears it. All
// three still count.
TEST_F(UsageCountingTest, PasteOfADeletedSnippetMarksItsRecordOnce) {
    const double firstPaste = at(2026, 12, 14, 9);
    store->recordUse(QUuid(mailID), "Gone", firstPaste, true);
    EXPECT_EQ(record(mailKey).deletedAt, firstPaste);
    store->recordUse(QUuid(mailID), "Gone", at(2026, 12, 14, 10), true);
    EXPECT_EQ(record(mailKey).deletedAt, firstPaste);
    store->recordUse(QUuid(mailID), "Back", at(2026, 12, 14, 11), false);
    EXPECT_FALSE(record(mailKey).deletedAt);
    EXPECT_EQ(record(mailKey).lifetimeCount, 3);
}

// Total, lifetime count and day count all start at the largest 64-bit value, and one more use must
// leave them there rather than wrap to a negative number.
TEST_F(UsageCountingTest, CountsStopAtTheLargestInteger) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const QByteArray most = QByteArray::number(largest);
    writeUsageFile(R"({"schemaVersion":1,"lifetimeTotal":)" + most + R"(,"snippets":{")" + mailKey.toUtf8() +
                   R"(":{"name":"Mail","lifetimeCount":)" + most + R"(,"days":{"2026-12-14":)" + most +
                   "}}}}");
    // The store made in SetUp predates the file, so a new one is needed to load it.
    store = makeStore();
    store->recordUse(QUuid(mailID), "Mail");
    EXPECT_EQ(store->data().lifetimeTotal, largest);
    EXPECT_EQ(record(mailKey).lifetimeCount, largest);
    EXPECT_EQ(record(mailKey).days.value("2026-12-14"), largest);
    EXPECT_EQ(store->usesInLastDays(record(mailKey), 7), largest);
}

// The rows run in order on one store, so each starts from the names and list the row before left
// behind.
TEST_F(UsageCountingTest, ASyncOfTheSameSnippetsInPlaceRenamesOnlyWhatChangedAndStaysExact) {
    const QList<Snippet> library = {snippet(mailID, "Mail"), snippet(addressID, "Address")};
    store->sync(library);
    struct Case {
        const char* name;
        std::function<void()> before;
        QList<Snippet> list;
        QString mailName;
        QString addressName;
    };
    // An emptied label is recorded as the placeholder name. The "Stale" row syncs the list of the
    // row before, so a sync that skipped unchanged lists would keep the wrong name. With a
    // duplicate id the first entry names the record, whichever of the two was renamed.
    const std::vector<Case> cases = {
        {"a rename", [] {}, {snippet(mailID, "Mail 2"), snippet(addressID, "Address")}, "Mail 2", "Address"},
        {"a name emptied",
         [] {},
         {snippet(mailID, ""), snippet(addressID, "Address")},
         "Untitled snippet",
         "Address"},
        {"a paste under another name, then an unchanged list",
         [&] { store->recordUse(QUuid(addressID), "Stale", at(2026, 12, 10)); },
         {snippet(mailID, ""), snippet(addressID, "Address")},
         "Untitled snippet",
         "Address"},
        {"a duplicate id renamed: the first counts",
         [] {},
         {snippet(mailID, "Mail"), snippet(addressID, "Address"), snippet(mailID, "Copy")},
         "Mail",
         "Address"},
        {"the duplicate renamed in place",
         [] {},
         {snippet(mailID, "Mail"), snippet(addressID, "Address"), snippet(mailID, "Copy 2")},
         "Mail",
         "Address"},
        {"the first renamed in place",
         [] {},
         {snippet(mailID, "Mail 3"), snippet(addressID, "Address"), snippet(mailID, "Copy 2")},
         "Mail 3",
         "Address"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.before();
        store->sync(row.list);
        EXPECT_EQ(record(mailKey).name, row.mailName);
        EXPECT_EQ(record(addressKey).name, row.addressName);
        EXPECT_FALSE(record(mailKey).deletedAt);
        EXPECT_FALSE(record(addressKey).deletedAt);
    }
    // A paste that marks a present snippet deleted is corrected by the next sync of the same list.
    store->recordUse(QUuid(addressID), "Address", at(2026, 12, 10), true);
    // This is the list synced last, so the deletion mark must be cleared although no snippet
    // changed.
    store->sync(cases.back().list);
    EXPECT_FALSE(record(addressKey).deletedAt);
}

TEST_F(UsageCountingTest, SyncFollowsTheLibrary) {
    QSignalSpy changes(store.get(), &UsageStore::dataChanged);
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 10));
    const QList<Snippet> library = {snippet(mailID, "Mail"), snippet(addressID, ""),
                                    snippet(mailID, "A duplicate id")};
    store->sync(library);
    // A snippet that was never used gets a record too, with no counts and no dates.
    EXPECT_EQ(record(addressKey), (UsageStore::Record{"Untitled snippet", 0, {}, {}, {}}));
    EXPECT_EQ(record(mailKey).name, "Mail");
    settle();

    // The same list again changes nothing and writes nothing.
    changes.clear();
    // Taken after settle(), so that the first sync's own write is not counted against the second.
    const int writesBefore = writes->queuedTotal();
    store->sync(library);
    settle();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(writes->queuedTotal(), writesBefore);

    // Deleted: marked with the first date it was found missing; counts and name stay.
    const double deletion = scheduler.now();
    store->sync({snippet(addressID, "")});
    // The minute between the two syncs makes a moved mark visible: the second sync also finds the
    // snippet missing but must keep the first date.
    scheduler.advance(60);
    store->sync({snippet(addressID, "Address")});
    EXPECT_EQ(record(mailKey).deletedAt, deletion);
    EXPECT_EQ(record(mailKey).lifetimeCount, 1);
    EXPECT_EQ(record(mailKey).name, "Mail");
    EXPECT_EQ(record(addressKey).name, "Address");

    // Back by undo: live again with its counts.
    store->sync(library);
    EXPECT_FALSE(record(mailKey).deletedAt);
    EXPECT_EQ(record(mailKey).lifetimeCount, 1);
    EXPECT_EQ(record(mailKey).days.value("2026-12-10"), 1);
    EXPECT_EQ(record(addressKey).name, "Untitled snippet");
}

// The window is whole local days ending with today, not spans of 24 hours.
TEST_F(UsageCountingTest, PeriodCountsCoverTodayAndTheDaysBefore) {
    UsageStore::Record mail;
    mail.days = {
        {"2026-12-07", 1}, {"2026-12-08", 2}, {"2026-12-13", 4}, {"2026-12-14", 8}, {"2026-12-15", 16}};
    const double tonight = at(2026, 12, 14, 23, 30);
    struct Case {
        int days;
        qint64 uses;
    };
    // On the 14th, 1 day gives 8, 2 days give 8 + 4 = 12, 7 days reach back to the 8th for 14, and
    // 8 days add the 7th for 15. The 16 uses on the 15th lie in the future and are left out. Zero
    // or negative lengths give 0, and the largest int must not upset the date arithmetic.
    for (const Case& testCase : std::vector<Case>{
             {-3, 0}, {0, 0}, {1, 8}, {2, 12}, {7, 14}, {8, 15}, {std::numeric_limits<int>::max(), 15}}) {
        SCOPED_TRACE(testCase.days);
        EXPECT_EQ(store->usesInLastDays(mail, testCase.days, tonight), testCase.uses);
    }
    // Without a moment, the clock's today counts.
    EXPECT_EQ(store->usesInLastDays(mail, 1), 8);
}

TEST_F(UsageCountingTest, TotalsIncludeDeletedSnippetsButNotOnesUsedOnlyBeforeTheWindow) {
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 14, 8));
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 9, 8));
    store->recordUse(QUuid(addressID), "Address", at(2026, 12, 13, 8), true);
    store->recordUse(QUuid("{99999999-0000-0000-0000-000000000000}"), "Old", at(2026, 12, 1, 8));
    // Seven days run from the 8th to the 14th: two uses of Mail and one of the deleted Address
    // make 3 pastes by 2 snippets. "Old", used on the 1st, adds to neither number.
    const UsageStore::Totals week = store->totalsInLastDays(7);
    EXPECT_EQ(week.pastes, 3);
    EXPECT_EQ(week.snippets, 2);
    const UsageStore::Totals today = store->totalsInLastDays(1);
    EXPECT_EQ(today.pastes, 1);
    EXPECT_EQ(today.snippets, 1);
}

TEST_F(UsageCountingTest, LastUsedTextCountsCalendarDays) {
    const double now = at(2026, 12, 14, 0, 10);
    struct Case {
        double lastUsedAt;
        QString text;
    };
    // Now is ten past midnight, so a use eleven minutes earlier is already yesterday. Day counts
    // go up to 30; the 13th of November is 31 days back and gets a date, and so does a day in the
    // future.
    const std::vector<Case> cases = {
        {at(2026, 12, 14, 0, 0), "today"},        {at(2026, 12, 13, 23, 59), "yesterday"},
        {at(2026, 12, 12, 23, 59), "2 days ago"}, {at(2026, 11, 14, 1, 0), "30 days ago"},
        {at(2026, 11, 13, 23, 0), "11/13/26"},    {at(2026, 3, 28, 12, 0), "3/28/26"},
        {at(2026, 12, 15, 9, 0), "12/15/26"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.text.toStdString());
        UsageStore::Record used;
        used.lastUsedAt = testCase.lastUsedAt;
        EXPECT_EQ(store->lastUsedText(used, now), testCase.text);
    }
    // A record that was never used has no text at all, not an empty one.
    EXPECT_EQ(store->lastUsedText(UsageStore::Record(), now), std::nullopt);

    // One writer for many records, as the statistics use it: each text is written once and stays right for
    // every record that needs it, in any order.
    const QTimeZone zone = store->timeZone();
    const LastUsedText shared(zone, UsageStore::dayOf(now, zone));
    // The second round asks for texts already given in the first, and going backwards gives
    // another order than the loop above.
    for (int round = 0; round < 2; ++round) {
        for (auto testCase = cases.rbegin(); testCase != cases.rend(); ++testCase) {
            SCOPED_TRACE(testCase->text.toStdString());
            UsageStore::Record used;
            used.lastUsedAt = testCase->lastUsedAt;
            EXPECT_EQ(shared.of(used), testCase->text);
        }
    }
}

TEST_F(UsageCountingTest, SummaryAndTotalsTexts) {
    EXPECT_EQ(store->usageSummary(QUuid(mailID)), "Not used yet");
    store->recordUse(QUuid(mailID), "Mail");
    EXPECT_EQ(store->usageSummary(QUuid(mailID)), "Used 1 time · last used today");
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 13));
    // The second use is dated before the first, so the count rises to 2 but the last use stays on
    // the 14th, which is yesterday seen from the 15th.
    EXPECT_EQ(store->usageSummary(QUuid(mailID), at(2026, 12, 15)), "Used 2 times · last used yesterday");

    struct Case {
        qint64 pastes;
        qint64 snippets;
        QString text;
    };
    // Singular and plural are chosen for each number on its own, and zero takes the plural.
    for (const Case& testCase : std::vector<Case>{{1, 1, "1 paste · 1 snippet"},
                                                  {0, 0, "0 pastes · 0 snippets"},
                                                  {12, 1, "12 pastes · 1 snippet"},
                                                  {1234567, 2, "1,234,567 pastes · 2 snippets"}}) {
        SCOPED_TRACE(testCase.text.toStdString());
        EXPECT_EQ(UsageStore::totalsText(testCase.pastes, testCase.snippets), testCase.text);
    }
    EXPECT_EQ(UsageStore::formatCount(1234), "1,234");
    EXPECT_EQ(UsageStore::formatCount(-1234), "-1,234");
}

// A reset clears one snippet's counts, days and last use but keeps its name and the overall total.
// Undo adds the saved counts to whatever was counted since instead of putting the old record back.
TEST_F(UsageCountingTest, ResetUndoAddsTheOldCountsBackAndRedoResetsAgain) {
    UndoManager undo;
    const double twoDaysAgo = at(2026, 12, 12, 9);
    store->recordUse(QUuid(mailID), "Mail", twoDaysAgo);
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 14, 9));
    store->recordUse(QUuid(mailID), "Mail", at(2026, 12, 14, 10));

    store->resetCount(QUuid(mailID), &undo);
    EXPECT_EQ(undo.undoActionName(), "Reset Count");
    EXPECT_EQ(record(mailKey).lifetimeCount, 0);
    EXPECT_TRUE(record(mailKey).days.isEmpty());
    EXPECT_FALSE(record(mailKey).lastUsedAt);
    EXPECT_EQ(record(mailKey).name, "Mail");
    EXPECT_EQ(store->data().lifetimeTotal, 3);
    EXPECT_EQ(store->usageSummary(QUuid(mailID)), "Not used yet");

    const double pasteAfterReset = at(2026, 12, 14, 11);
    store->recordUse(QUuid(mailID), "Mail", pasteAfterReset);
    undo.undo();
    // Three uses from before the reset plus one after it make 4, and the 14th gets 2 + 1 = 3. The
    // last use is the later of the two, and the total is 4 because the reset never lowered it.
    EXPECT_EQ(record(mailKey).lifetimeCount, 4);
    EXPECT_EQ(record(mailKey).days, (QMap<QString, qint64>{{"2026-12-12", 1}, {"2026-12-14", 3}}));
    EXPECT_EQ(record(mailKey).lastUsedAt, pasteAfterReset);
    EXPECT_EQ(store->data().lifetimeTotal, 4);
    EXPECT_EQ(undo.redoActionName(), "Reset Count");

    // Redo also clears the paste made after the first reset, so the undo that follows must bring
    // back all 4, not the 3 saved at first.
    undo.redo();
    EXPECT_EQ(record(mailKey).lifetimeCount, 0);
    EXPECT_TRUE(undo.canUndo());
    undo.undo();
    EXPECT_EQ(record(mailKey).lifetimeCount, 4);

    // Every step is saved.
    settle();
    EXPECT_TRUE(usageFile().contains(R"("lifetimeCount":4)"));
}

TEST_F(UsageCountingTest, ResetWithNothingCountedRegistersNothing) {
    UndoManager undo;
    store->sync({snippet(mailID, "Mail")});
    settle();
    const int writesBefore = writes->queuedTotal();
    // This snippet has a record with zero uses and the next one has no record; neither reset may
    // add an undo step or cause a write.
    store->resetCount(QUuid(mailID), &undo);
    store->resetCount(QUuid(addressID), &undo);
    settle();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(writes->queuedTotal(), writesBefore);
}

TEST_F(UsageCountingTest, UndoOfAResetWhoseRecordWasPrunedDoesNothing) {
    UndoManager undo;
    // Found deleted almost a year ago: the hourly maintenance removes it a day later.
    scheduler.setWallTime(at(2025, 12, 15, 12));
    // Made after the clock was set back, so the store starts in 2025.
    store = makeStore();
    store->recordUse(QUuid(mailID), "Mail", std::nullopt, true);
    scheduler.setWallTime(at(2026, 12, 14, 12));
    // At this point the record is 364 days past its deletion mark and still there, so the reset
    // registers an undo step.
    store->resetCount(QUuid(mailID), &undo);
    scheduler.advance(24 * 3600);
    // Stops here if pruning didn't happen, since the undo below would then prove nothing.
    ASSERT_FALSE(store->data().snippets.contains(mailKey));

    undo.undo();
    EXPECT_FALSE(store->data().snippets.contains(mailKey));
    // An undo that found no record leaves nothing to redo, and the total still holds the one
    // paste.
    EXPECT_FALSE(undo.canRedo());
    EXPECT_EQ(store->data().lifetimeTotal, 1);
}

TEST_F(UsageCountingTest, SnippetsFoundDeletedByASyncGoAYearLater) {
    store->recordUse(QUuid(mailID), "Mail");
    settle();
    store->sync({snippet(addressID, "Address")});
    scheduler.setWallTime(at(2027, 12, 14, 12));
    // Setting the wall time moves the date; advancing an hour lets the hourly maintenance run at
    // that date. Address has no uses but is not deleted, so it stays.
    scheduler.advance(3600);
    EXPECT_EQ(store->data().snippets.keys(), QList<QString>{addressKey});
    EXPECT_EQ(store->data().lifetimeTotal, 1);
}

TEST_F(UsageCountingTest, DaysBroughtBackByAnUndoLongAfterwardsArePrunedAgain) {
    UndoManager undo;
    store->recordUse(QUuid(mailID), "Mail");
    store->resetCount(QUuid(mailID), &undo);
    settle();
    scheduler.setWallTime(at(2028, 1, 20));
    // Maintenance runs here while the record has no days, so the old day can only be dropped after
    // the undo brings it back.
    scheduler.advance(3600);
    undo.undo();
    settle();
    // The day is over a year old and goes, but the lifetime count it belonged to stays.
    EXPECT_EQ(record(mailKey).lifetimeCount, 1);
    EXPECT_TRUE(record(mailKey).days.isEmpty());
}
