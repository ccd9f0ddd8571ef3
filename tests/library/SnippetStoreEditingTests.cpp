/*
 * Drives a SnippetStore on a temporary library folder and checks how snippets, drafts, versions
 * and usage records change together in memory and on disk. A test builds an EditedLibrary of its
 * own, prepares files or injected failures, opens the store, edits through newSnippet, setSnippets
 * or setDraft, and then lets a save run by advancing the scheduler or calling flushPendingSave.
 * What the store holds is read from its side stores, what was saved is decoded again from the
 * folder. Read failures and prepared files have to be in place before the store opens, because
 * opening is what loads them.
 */
#include "library/SnippetJSON.h"
#include "library/SnippetStore.h"
#include "tests/library/EditedLibrary.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Operation = FailingFileOperations::Operation;

// The same word in two spellings: here e is followed by the combining accent, five code units,
// while the composed form has four. QString's == tells them apart, so tests using both show where
// the store compares by canonical equality instead.
const QString decomposedCafe = QStringLiteral("cafe\u0301");
const QString composedCafe = QStringLiteral("caf\u00e9");

// Decodes what is on disk, which can differ from store.drafts() until a save has run. The result
// is empty when the bytes are no valid drafts file.
std::optional<DraftStore::File> draftsFile(const EditedLibrary& library, const char* name = "drafts.json") {
    return DraftStore::decodeFile(library.folder.read(QString::fromUtf8(name)));
}

// Reads the saved library rather than the store's list. A file that does not decode makes value()
// throw, so the test fails instead of comparing against an empty list.
QList<Snippet> libraryFile(const EditedLibrary& library) {
    return SnippetJSON::decodeArray(library.folder.read(QStringLiteral("snippets.json")), nullptr).value();
}

TEST(SnippetStoreNewSnippetTest, AppendsAnEmptySnippetAlsoOnAReadOnlyLibrary) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        EditedLibrary library;
        // The failure is set before open() because the library is read there; a snippets.json that
        // exists but cannot be read is what makes the store read-only.
        if (readOnly)
            library.folder.files.fail(Operation::ReadFile, EACCES, "snippets.json");
        SnippetStore& store = library.open();
        ASSERT_EQ(store.isReadOnly(), readOnly);
        // A copy from before the append, so that the size and the absence of the new snippet can
        // be checked against it.
        const QList<Snippet> before = store.snippets();

        const Snippet added = store.newSnippet();

        ASSERT_EQ(store.snippets().size(), before.size() + 1);
        EXPECT_EQ(store.snippets().last(), added);
        EXPECT_FALSE(added.id.isNull());
        EXPECT_FALSE(before.contains(added));
        EXPECT_TRUE(added.label.isEmpty());
        EXPECT_TRUE(added.text.isEmpty());
        EXPECT_FALSE(added.keyCode || added.modifiers);
        EXPECT_TRUE(added.extraFields.empty());
        EXPECT_EQ(added.droppedExtraFields, 0);
        // The label itself stays empty; only the usage record gets the placeholder name.
        EXPECT_EQ(store.usage().data().snippets.value(UsageStore::recordKey(added.id)).name,
                  QStringLiteral("Untitled snippet"));
        EXPECT_TRUE(store.isDirty());

        // Advancing by 1 is enough for this save to run, while the draft test further down
        // advances by saveDebounce. On a read-only library the attempt ends in a save error and
        // the new snippet exists in memory only.
        library.folder.scheduler.advance(1);
        if (readOnly) {
            EXPECT_EQ(store.saveError(),
                      QStringLiteral("Saving is disabled because your snippet library could not be loaded."));
        } else {
            EXPECT_EQ(libraryFile(library), store.snippets());
        }
    }
}

// A draft counts as published when setSnippets gives its snippet a changed text that equals the
// draft. The cases vary one condition at a time: the text, the equality, the presence of a draft
// and the pending deletion.
TEST(SnippetStoreChangeTest, ANewSavedTextEqualToTheDraftIsPublished) {
    struct Case {
        const char* name;
        std::function<void(EditedLibrary&)> arrange;
        std::function<void(Snippet&)> change;
        // Holds the text as saved, not as drafted: in the canonical case the draft is decomposed
        // but the expected value is the composed form, and QString's == would not accept one for
        // the other.
        QHash<QUuid, QString> expectedPublished;
    };
    // The inner lambda copies the draft, because it runs long after the call that received the
    // reference has returned.
    const auto draftOfB = [](const QString& draft) {
        return [draft](EditedLibrary& library) { library.store->setDraft(draft, EditedLibrary::idB, false); };
    };
    const std::vector<Case> cases = {
        {"the draft saved as the text",
         draftOfB("new"),
         [](Snippet& s) { s.text = "new"; },
         {{EditedLibrary::idB, "new"}}},
        {"a canonically equal text",
         draftOfB(decomposedCafe),
         [](Snippet& s) { s.text = composedCafe; },
         {{EditedLibrary::idB, composedCafe}}},
        {"only the label changes", draftOfB("new"), [](Snippet& s) { s.label = "Renamed"; }, {}},
        {"a text other than the draft", draftOfB("new"), [](Snippet& s) { s.text = "other"; }, {}},
        {"no draft", [](EditedLibrary&) {}, [](Snippet& s) { s.text = "new"; }, {}},
        {"a snippet waiting to be deleted",
         [&](EditedLibrary& library) {
             // Same draft and same new text as in the first case; the deletion mark alone is what
             // keeps it from being published.
             draftOfB("new")(library);
             library.store->drafts().markPendingPurge(EditedLibrary::idB);
         },
         [](Snippet& s) { s.text = "new"; },
         {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        SnippetStore& store = library.open();
        // Has to follow open(), since the arrange functions work on library.store, and precede
        // setSnippets, which compares the new texts with the drafts present at that moment.
        testCase.arrange(library);

        store.setSnippets(library.changed(EditedLibrary::idB, testCase.change));

        EXPECT_EQ(store.drafts().publishedDrafts(), testCase.expectedPublished);
    }
}

TEST(SnippetStoreChangeTest, ASnippetThatComesBackWithItsDraftsTextPublishesIt) {
    // A draft of a snippet that is not in the library, as an import might bring the snippet back.
    EditedLibrary library;
    // An id that the library's list does not contain, so its draft is an orphan when the store
    // loads.
    const QUuid idD = QUuid::fromString(QStringLiteral("DDDDDDDD-4444-4444-8444-444444444444"));
    // Written before open() so that the draft comes in by loading; setDraft ignores ids that are
    // not in the library. The orphan has to survive the load for the rest of the test to work.
    library.folder.write("drafts.json",
                         QStringLiteral(R"({"pendingPurge":[],"schemaVersion":1,"snippets":{"%1":"back"}})")
                             .arg(EditedLibrary::text(idD))
                             .toUtf8());
    SnippetStore& store = library.open();
    QList<Snippet> snippets = store.snippets();
    Snippet returning;
    returning.id = idD;
    returning.text = QStringLiteral("back");
    snippets.append(returning);

    store.setSnippets(snippets);

    // The returning snippet has no earlier text in the list to compare with, yet its arrival
    // counts as a new saved text, so the matching draft is published.
    EXPECT_EQ(store.drafts().publishedDrafts(), (QHash<QUuid, QString>{{idD, "back"}}));
}

// A snippet that setSnippets still lists is no longer on its way out, so its marks go from both
// side stores, even if only the label changed.
TEST(SnippetStoreChangeTest, ALabelChangeReleasesPendingMarksAndRenamesTheUsageRecord) {
    EditedLibrary library;
    SnippetStore& store = library.open();
    store.versions().markPendingPurge(EditedLibrary::idB);
    store.drafts().markPendingPurge(EditedLibrary::idB);

    // A null label makes the usage record fall back to the placeholder name, which shows that the
    // record follows the label. B has no draft here, so nothing can be published.
    store.setSnippets(library.changed(EditedLibrary::idB, [](Snippet& s) { s.label = QString(); }));

    EXPECT_TRUE(store.versions().data().pendingPurge.isEmpty());
    EXPECT_TRUE(store.drafts().data().pendingPurge.isEmpty());
    EXPECT_TRUE(store.drafts().publishedDrafts().isEmpty());
    EXPECT_EQ(store.usage().data().snippets.value(UsageStore::recordKey(EditedLibrary::idB)).name,
              QStringLiteral("Untitled snippet"));
    EXPECT_TRUE(store.isDirty());
}

TEST(SnippetStoreChangeTest, DraftsOfSnippetsThatLeftTheListAreRemovedAtOnce) {
    EditedLibrary library;
    SnippetStore& store = library.open();
    store.setDraft(QStringLiteral("draft of A"), EditedLibrary::idA, false);
    store.setDraft(QStringLiteral("draft of B"), EditedLibrary::idB, false);
    // Both snippets are marked, to tell two effects apart: A's mark is released because A stays in
    // the list, B's goes together with its draft.
    store.drafts().markPendingPurge(EditedLibrary::idA);
    store.drafts().markPendingPurge(EditedLibrary::idB);

    // B leaves the list; A stays and so keeps its draft.
    QList<Snippet> snippets = store.snippets();
    // Index 1 is B, the second snippet of the library.
    snippets.removeAt(1);
    store.setSnippets(snippets);

    // Checked before any flush: the removal happens inside setSnippets. The flush below then only
    // has to bring the file in line with memory.
    EXPECT_EQ(store.drafts().data().snippets,
              (QMap<QString, QString>{{EditedLibrary::text(EditedLibrary::idA), "draft of A"}}));
    store.flushPendingSave();
    EXPECT_EQ(draftsFile(library)->snippets, store.drafts().data().snippets);
    EXPECT_TRUE(draftsFile(library)->pendingPurge.isEmpty());
}

// Saving a draft as the snippet's text: the draft must not be lost at any point, also not when the
// library cannot be written.
TEST(SnippetStorePublishingTest, ADraftStaysInTheDraftsFileUntilTheLibraryHoldingItIsWritten) {
    struct Case {
        const char* name;
        bool restartBeforeTheLibraryIsWritten;
    };
    for (const Case& testCase : {Case{"the next save succeeds", false}, Case{"the program restarts", true}}) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        SnippetStore& store = library.open();
        store.setDraft(QStringLiteral("edited"), EditedLibrary::idB, true);
        // Puts the draft into drafts.json before the library starts failing, so the later check is
        // about keeping an entry already on disk.
        store.flushPendingSave();
        // The library is written to a temporary file and renamed into place, so failing the rename
        // leaves the old snippets.json whole, still with "second" for B.
        library.folder.files.fail(Operation::Rename, EIO, "snippets.json.tmp");

        // This order matters. setSnippets finds the draft equal to the new text and records it as
        // published; only then may the draft be cleared. Cleared first, there would be no draft to
        // match, as in the "no draft" case above, and nothing would mark the text as still needing
        // protection.
        store.setSnippets(library.changed(EditedLibrary::idB, [](Snippet& s) { s.text = "edited"; }));
        store.setDraft(std::nullopt, EditedLibrary::idB, true);
        store.flushPendingSave();

        ASSERT_TRUE(store.saveError());
        EXPECT_EQ(libraryFile(library).at(1).text, QStringLiteral("second"));
        // File and memory differ on purpose here: the store no longer reports a draft for B, but
        // drafts.json keeps "edited" because the library on disk still says "second".
        EXPECT_EQ(draftsFile(library)->snippets.value(EditedLibrary::text(EditedLibrary::idB)),
                  QStringLiteral("edited"));
        EXPECT_EQ(store.drafts().draft(EditedLibrary::idB), std::nullopt);
        library.folder.files.clearFailures();

        if (testCase.restartBeforeTheLibraryIsWritten) {
            // Ends the first store before another opens on the same folder; the reference store is
            // dangling from here on. The checks below expect the old text, so destroying the store
            // must not save the library, although its failures are already cleared.
            library.store.reset();
            SnippetStore& reopened = library.open();
            EXPECT_EQ(library.savedText(EditedLibrary::idB), QStringLiteral("second"));
            // The text is back as an ordinary draft, since it differs from the saved "second". The
            // edit is therefore not lost by the restart.
            EXPECT_EQ(reopened.drafts().draft(EditedLibrary::idB), QStringLiteral("edited"));
            EXPECT_EQ(reopened.snippetsWithDrafts().size(), 1);
        } else {
            // With the library now written, the published record has done its work: it is emptied
            // and the draft leaves drafts.json in the same flush.
            store.flushPendingSave();
            EXPECT_EQ(store.saveError(), std::nullopt);
            EXPECT_TRUE(store.drafts().publishedDrafts().isEmpty());
            EXPECT_EQ(libraryFile(library).at(1).text, QStringLiteral("edited"));
            EXPECT_TRUE(draftsFile(library)->snippets.isEmpty());
        }
    }
}

// B has the draft "draft", imported as version 4, with a note.
class DraftedLibrary : public EditedLibrary {
public:
    // The draft comes first because setting a different draft forgets the imported version and the
    // note. The store is already open afterwards, so tests take library.store instead of calling
    // open() again.
    DraftedLibrary() {
        open();
        store->setDraft(QStringLiteral("draft"), idB, false);
        store->drafts().setImportedVersion(4, idB);
        store->setPublicationNote(idB, QStringLiteral("Imported from file"));
    }
};

// The imported version and the note describe one particular draft text. "other" replaces that
// text, while "second", being B's saved text, and no text both remove the draft; in these three
// cases import and note go. Setting "draft" again changes nothing.
TEST(SnippetStoreDraftTest, ADifferentDraftForgetsTheImportedVersionAndTheNote) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<QString> expectedDraft;
        bool keepsImportAndNote;
    };
    const std::vector<Case> cases = {
        {"another text", QStringLiteral("other"), QStringLiteral("other"), false},
        {"the same text", QStringLiteral("draft"), QStringLiteral("draft"), true},
        {"the saved text", QStringLiteral("second"), std::nullopt, false},
        {"no text", std::nullopt, std::nullopt, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        DraftedLibrary library;
        SnippetStore& store = *library.store;
        // Taken after the constructor's own changes, so a higher value later comes from the
        // setDraft under test alone.
        const qint64 revision = store.draftRevision();

        store.setDraft(testCase.text, EditedLibrary::idB, true);

        EXPECT_EQ(store.drafts().draft(EditedLibrary::idB), testCase.expectedDraft);
        EXPECT_EQ(store.importedVersion(EditedLibrary::idB),
                  testCase.keepsImportAndNote ? std::optional<qint64>(4) : std::nullopt);
        EXPECT_EQ(store.publicationNote(EditedLibrary::idB),
                  testCase.keepsImportAndNote ? std::optional(QStringLiteral("Imported from file"))
                                              : std::nullopt);
        EXPECT_EQ(store.draftRevision() > revision, !testCase.keepsImportAndNote);
    }
}

// Compared by code units, the composed spelling would be a new draft: the revision would rise and
// imported version 2 would be forgotten.
TEST(SnippetStoreDraftTest, ACanonicallyEqualDraftIsTheSameDraft) {
    DraftedLibrary library;
    SnippetStore& store = *library.store;
    store.setDraft(decomposedCafe, EditedLibrary::idA, false);
    store.drafts().setImportedVersion(2, EditedLibrary::idA);
    const qint64 revision = store.draftRevision();

    store.setDraft(composedCafe, EditedLibrary::idA, false);

    EXPECT_EQ(store.draftRevision(), revision);
    EXPECT_EQ(store.importedVersion(EditedLibrary::idA), 2);
}

TEST(SnippetStoreDraftTest, EveryChangeOfTheDraftsRaisesTheRevisionAndSchedulesASave) {
    DraftedLibrary library;
    SnippetStore& store = *library.store;
    // Starts from a clean store, so that the dirty state seen below comes from the new draft and
    // not from the constructor.
    store.flushPendingSave();
    int revisions = 0;
    QObject::connect(&store, &SnippetStore::draftRevisionChanged, [&] { ++revisions; });

    store.setDraft(QStringLiteral("newer"), EditedLibrary::idB, false);

    // Forgetting the imported version is one change, the new text another.
    EXPECT_EQ(revisions, 2);
    EXPECT_TRUE(store.isDirty());
    // No flush is called: the scheduled save itself has to run once the debounce time has passed.
    library.folder.scheduler.advance(SnippetStore::saveDebounce);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(draftsFile(library)->snippets.value(EditedLibrary::text(EditedLibrary::idB)),
              QStringLiteral("newer"));
}

// The baseline is the saved text from before the edit, here "second", not the edited text. It is
// taken only if the caller asks for it and the draft really differs from the saved text, so the
// last two cases leave no version even with takingBaseline set.
TEST(SnippetStoreBaselineTest, TheFirstEditKeepsTheSavedTextAsAVersion) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        bool takingBaseline;
        QStringList expectedVersionTexts;
    };
    const std::vector<Case> cases = {
        {"an edit taking the baseline", QStringLiteral("edited"), true, {"second"}},
        {"an edit without the baseline", QStringLiteral("edited"), false, {}},
        {"the saved text", QStringLiteral("second"), true, {}},
        {"no text", std::nullopt, true, {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        SnippetStore& store = library.open();

        store.setDraft(testCase.text, EditedLibrary::idB, testCase.takingBaseline);

        QStringList texts;
        for (const VersionStore::Version& version : store.versions().versions(EditedLibrary::idB))
            texts << version.text;
        EXPECT_EQ(texts, testCase.expectedVersionTexts);
        if (!texts.isEmpty()) {
            EXPECT_EQ(store.versions().versions(EditedLibrary::idB).first().kind,
                      VersionStore::Kind::baseline);
        }
    }
}

// In each case setDraft is ignored as a whole: no draft, no history entry and no new revision.
TEST(SnippetStoreDraftIgnoredTest, DraftsCannotBeSetWhereTheyCouldNotBeKept) {
    struct Case {
        const char* name;
        std::function<void(FailingFileOperations&)> arrange;
        QUuid id;
    };
    const QUuid unknown = QUuid::fromString(QStringLiteral("EEEEEEEE-5555-4555-8555-555555555555"));
    const std::vector<Case> cases = {
        {"a read-only library",
         [](FailingFileOperations& files) { files.fail(Operation::ReadFile, EACCES, "snippets.json"); },
         EditedLibrary::idB},
        {"drafts that could not be loaded",
         [](FailingFileOperations& files) { files.fail(Operation::ReadFile, EACCES, "drafts.json"); },
         EditedLibrary::idB},
        {"a snippet that is not in the library", [](FailingFileOperations&) {}, unknown},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        // A valid file without drafts, so the read failure of the second case has a file to hit
        // and the other cases load an empty set.
        library.folder.write("drafts.json", R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})");
        testCase.arrange(library.folder.files);
        SnippetStore& store = library.open();
        const qint64 revision = store.draftRevision();

        // Asks for the baseline too, so the empty version history checked below proves that the
        // refusal comes before the saved text is recorded.
        store.setDraft(QStringLiteral("edited"), testCase.id, true);

        EXPECT_EQ(store.drafts().draft(testCase.id), std::nullopt);
        EXPECT_TRUE(store.drafts().data().snippets.isEmpty());
        EXPECT_TRUE(store.versions().data().snippets.isEmpty());
        EXPECT_EQ(store.draftRevision(), revision);
    }
}

TEST(SnippetStoreQueryTest, SnippetsWithDraftsFollowTheLibraryOrderAndLeaveOutPendingOnes) {
    EditedLibrary library;
    SnippetStore& store = library.open();
    // Drafts are set in the order C, A, B, which differs from the library's A, B, C. The expected
    // A, C can therefore come only from the library order, with B left out for its mark although
    // it has a draft.
    store.setDraft(QStringLiteral("c"), EditedLibrary::idC, false);
    store.setDraft(QStringLiteral("a"), EditedLibrary::idA, false);
    store.setDraft(QStringLiteral("b"), EditedLibrary::idB, false);
    store.drafts().markPendingPurge(EditedLibrary::idB);
    store.drafts().setImportedVersion(7, EditedLibrary::idC);

    QList<QUuid> ids;
    for (const Snippet& snippet : store.snippetsWithDrafts())
        ids << snippet.id;
    EXPECT_EQ(ids, (QList<QUuid>{EditedLibrary::idA, EditedLibrary::idC}));
    EXPECT_EQ(store.importedVersion(EditedLibrary::idC), 7);
    EXPECT_EQ(store.importedVersion(EditedLibrary::idA), std::nullopt);
    EXPECT_EQ(store.publicationNote(EditedLibrary::idA), std::nullopt);
}

TEST(SnippetStoreSideStoreTest, SideFilesLiveBesideTheLibraryPathAsGivenNotItsTarget) {
    EditedLibrary library;
    library.folder.makeFolder("elsewhere");
    // Moves the library away before a store is opened, then links to it under another folder and
    // another file name, so that the path given and its target cannot be confused.
    ASSERT_TRUE(
        QFile::rename(library.folder.pathOf("snippets.json"), library.folder.pathOf("elsewhere/real.json")));
    library.folder.makeFolder("linked");
    ASSERT_TRUE(QFile::link(library.folder.pathOf("elsewhere/real.json"),
                            library.folder.pathOf("linked/snippets.json")));
    library.store = library.folder.openStore("linked/snippets.json");
    SnippetStore& store = *library.store;

    // These calls give each side file something to hold: the edit makes a draft and, through the
    // baseline, a version, and the new snippet changes the library and adds a usage record. Usage
    // is flushed by a call of its own.
    store.setDraft(QStringLiteral("edited"), EditedLibrary::idB, true);
    store.newSnippet();
    store.flushPendingSave();
    store.usage().flush();

    EXPECT_EQ(library.folder.entries("linked"),
              QStringList({"drafts.json", "snippets.json", "usage.json", "versions.json"}));
    // The library is written through the link: its backup appears beside the real file, and the
    // link's folder gets the side files only.
    EXPECT_EQ(library.folder.entries("elsewhere"), QStringList({"real.json", "real.json.bak"}));
}

// The library goes first. While it cannot be written, the history waits, and so do the drafts once
// they carry a deletion mark; plain drafts are still written, so an edit is kept even then.
TEST(SnippetStoreFlushTest, ALibraryThatFailsToSaveHoldsBackTheHistoryAndTheDeletionMarks) {
    struct Case {
        const char* name;
        bool markForDeletion;
        bool expectDraftsWritten;
    };
    for (const Case& testCase : {Case{"drafts without deletion marks", false, true},
                                 Case{"drafts with a deletion mark", true, false}}) {
        SCOPED_TRACE(testCase.name);
        EditedLibrary library;
        SnippetStore& store = library.open();
        library.folder.files.fail(Operation::Rename, EIO, "snippets.json.tmp");
        store.setDraft(QStringLiteral("edited"), EditedLibrary::idB, true);
        // The mark is on C while the draft belongs to B: one mark holds back the whole drafts
        // file, including drafts of other snippets.
        if (testCase.markForDeletion)
            store.drafts().markPendingPurge(EditedLibrary::idC);

        store.flushPendingSave();

        EXPECT_TRUE(store.isDirty());
        EXPECT_TRUE(store.versions().dirty());
        // The folder starts without versions.json, so its absence shows that the baseline recorded
        // by the edit has not been written yet.
        EXPECT_FALSE(library.folder.entries().contains("versions.json"));
        EXPECT_EQ(library.folder.entries().contains("drafts.json"), testCase.expectDraftsWritten);

        library.folder.files.clearFailures();
        // One flush after the failure is gone catches up on everything held back, with no new edit
        // needed to trigger it.
        store.flushPendingSave();
        EXPECT_TRUE(library.folder.entries().contains("versions.json"));
        EXPECT_TRUE(library.folder.entries().contains("drafts.json"));
        EXPECT_FALSE(store.versions().dirty());
        EXPECT_FALSE(store.drafts().dirty());
    }
}

TEST(SnippetStoreLoadReconcileTest, LoadingFinishesInterruptedDeletionsAndDropsDraftsEqualToSavedText) {
    EditedLibrary library;
    const QUuid idD = QUuid::fromString(QStringLiteral("DDDDDDDD-4444-4444-8444-444444444444"));
    // A history with one version, so its next number is 2. The placeholder puts the letter of the
    // snippet into the text, giving "old A" and "old D".
    const QString history = QStringLiteral(
        R"({"baselineTaken":true,"nextNumber":2,"versions":[{"date":1,"kind":"baseline","number":1,"text":"old %1"}]})");
    // Both snippets are marked for deletion, as if the program had stopped halfway: A is still in
    // the library, D is not.
    library.folder.write(
        "versions.json",
        QStringLiteral(R"({"pendingPurge":["%1","%2"],"schemaVersion":1,"snippets":{"%1":%3,"%2":%4}})")
            .arg(EditedLibrary::text(EditedLibrary::idA), EditedLibrary::text(idD), history.arg("A"),
                 history.arg("D"))
            .toUtf8());
    // A's draft "first" is the same as its saved text and has imported version 3, while B's "kept"
    // differs from its saved "second".
    library.folder.write(
        "drafts.json",
        QStringLiteral(R"({"importedVersions":{"%1":3},"pendingPurge":[],"schemaVersion":1,)"
                       R"("snippets":{"%1":"first","%2":"kept"}})")
            .arg(EditedLibrary::text(EditedLibrary::idA), EditedLibrary::text(EditedLibrary::idB))
            .toUtf8());

    // Opening does the reconciling and saves the result too: the files are read back below without
    // a flush, and the store is not dirty afterwards.
    SnippetStore& store = library.open();

    // A is still in the library: its mark goes and its history stays. D is gone: its history is emptied.
    const std::optional<VersionStore::File> versions =
        VersionStore::decodeFile(library.folder.read("versions.json"));
    ASSERT_TRUE(versions);
    EXPECT_TRUE(versions->pendingPurge.isEmpty());
    EXPECT_EQ(versions->snippets.value(EditedLibrary::text(EditedLibrary::idA)).versions.size(), 1);
    EXPECT_TRUE(versions->snippets.value(EditedLibrary::text(idD)).versions.isEmpty());
    // The emptied history keeps its counter, so if D came back its next version would be 2 and
    // number 1 would not be used twice.
    EXPECT_EQ(versions->snippets.value(EditedLibrary::text(idD)).nextNumber, 2);
    EXPECT_EQ(*versions, store.versions().data());
    // A's draft equals its saved text and goes, with its imported version.
    EXPECT_EQ(draftsFile(library)->snippets,
              (QMap<QString, QString>{{EditedLibrary::text(EditedLibrary::idB), "kept"}}));
    // With the last imported version gone the field is absent altogether, not an empty map.
    EXPECT_EQ(draftsFile(library)->importedVersions, std::nullopt);
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(library.folder.statusCenter.lastError(), std::nullopt);
}
} // namespace
