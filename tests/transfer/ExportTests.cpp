/*
 * Exercises the snippet exporter against real files in a fixture folder: the exact bytes written,
 * the destinations refused, the failures reported and the permissions left behind. Each test
 * writes its starting files first and then opens the fixture, because the library is read from
 * what is on disk at that point. exportAll() returns an optional error, so an empty result means
 * success. The last test feeds an export back through the import reader.
 */
#include "tests/transfer/TransferFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The ids run 2, 1, 3, so sorting by id would not give library order. The third entry has extra
// members with array, object and null values, and its members are not in alphabetical order.
const QByteArray goldenLibrary = R"([
{"id":"00000000-0000-4000-8000-000000000002","label":"Sign-off","text":"Best wishes,\nAnna","keyCode":5,"modifiers":4352},
{"id":"00000000-0000-4000-8000-000000000001","label":"","text":"Tab\there \"quoted\" é"},
{"id":"00000000-0000-4000-8000-000000000003","label":"Address","text":"1 Main St","zeta":[1.50,true,null],"windows":{"key":"G"},"alpha":"kept"}
])";

QByteArray goldenFile() {
    // The folder comes from the environment variable KEYQUILL_TEST_DATA. When it is unset, the
    // file is looked for in the root directory.
    QFile file(qEnvironmentVariable("KEYQUILL_TEST_DATA") + QStringLiteral("/golden-export.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

} // namespace

TEST(Export, WritesTheGoldenFileInLibraryOrderWithSortedMembers) {
    TransferFixture fixture;
    fixture.write(QStringLiteral("snippets.json"), goldenLibrary);
    fixture.open();
    // The extra three quarters of a second make the golden file also settle how a fractional time
    // is written.
    fixture.scheduler.setWallTime(TransferFixture::wallTime + 0.75);
    const QString destination = fixture.pathOf(QStringLiteral("Keyquill Snippets.json"));

    EXPECT_FALSE(fixture.exporter().exportAll(destination));

    EXPECT_EQ(fixture.read(QStringLiteral("Keyquill Snippets.json")), goldenFile());
}

TEST(Export, EmptyLibraryHasTheFourMembersAndNoWriter) {
    TransferFixture fixture;
    fixture.open();
    ASSERT_FALSE(fixture.exporter().exportAll(fixture.pathOf(QStringLiteral("out.json"))));
    // Compared byte for byte, so the space before each colon, the member order and the final
    // newline are all part of the format being held fixed.
    EXPECT_EQ(fixture.read(QStringLiteral("out.json")),
              "{\n  \"exported\" : \"2026-05-09T06:13:20Z\",\n  \"format\" : \"keyquill-snippets\",\n"
              "  \"snippets\" : [],\n  \"version\" : 2\n}\n");
}

TEST(Export, ProtectsTheProgramsOwnFiles) {
    TransferFixture fixture;
    fixture.write(QStringLiteral("snippets.json"), "[]");
    fixture.write(QStringLiteral("versions.json"), TransferFixture::emptySideFile);
    fixture.write(QStringLiteral("drafts.json"), TransferFixture::emptySideFile);
    fixture.open();
    QDir(fixture.pathOf({})).mkdir(QStringLiteral("elsewhere"));
    // The two links reach protected files under other names. A symbolic link can be resolved to
    // its target's path, but a hard link is an equal name for the same file, so comparing paths
    // alone would not reveal it.
    ASSERT_EQ(::symlink(fixture.pathOf(QStringLiteral("versions.json")).toLocal8Bit().constData(),
                        fixture.pathOf(QStringLiteral("elsewhere/link.json")).toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::link(fixture.pathOf(QStringLiteral("drafts.json")).toLocal8Bit().constData(),
                     fixture.pathOf(QStringLiteral("elsewhere/hard.json")).toLocal8Bit().constData()),
              0);
    // Read after the fixture is open, so the later comparison covers only what the export attempts
    // do.
    const QByteArray draftsBefore = fixture.read(QStringLiteral("drafts.json"));

    struct Case {
        const char* destination;
        bool refused;
    };
    // Protection goes by file, not by name alone: Snippets.JSON is refused despite its different
    // letter case, while a snippets.json in another folder is allowed. The backups of the library,
    // versions and drafts are covered too, but usage.json.bak is not.
    const Case cases[] = {
        {"snippets.json", true},       {"snippets.json.bak", true}, {"usage.json", true},
        {"versions.json", true},       {"versions.json.bak", true}, {"drafts.json", true},
        {"drafts.json.bak", true},     {"Snippets.JSON", true},     {"elsewhere/link.json", true},
        {"elsewhere/hard.json", true}, {"usage.json.bak", false},   {"elsewhere/snippets.json", false},
    };
    for (const Case& c : cases) {
        const std::optional<ExportError> error =
            fixture.exporter().exportAll(fixture.pathOf(QString::fromLatin1(c.destination)));
        EXPECT_EQ(error.has_value(), c.refused) << c.destination;
        if (c.refused && error) {
            EXPECT_EQ(error->errorDescription(),
                      QStringLiteral("That file is Keyquill's own library, statistics, snippet history or "
                                     "drafts. Choose a different name or folder for the export."));
        }
    }
    // On a case-sensitive file system this would be a separate file, so its absence shows that the
    // refusal came before anything was created.
    EXPECT_FALSE(QFile::exists(fixture.pathOf(QStringLiteral("Snippets.JSON"))));
    EXPECT_EQ(fixture.read(QStringLiteral("drafts.json")), draftsBefore);
    EXPECT_EQ(fixture.read(QStringLiteral("snippets.json")), "[]");
}

TEST(Export, RefusesAnUnloadedLibraryAndWritesNothing) {
    TransferFixture fixture;
    fixture.write(QStringLiteral("snippets.json"), "[]");
    // The list names the files the fixture makes unreadable, which leaves the store read-only.
    fixture.open({QStringLiteral("snippets.json")});
    SnippetStore& store = fixture.store();
    ASSERT_TRUE(store.isReadOnly());
    // An earlier export stands at the destination, so a refusal that came only after truncating
    // the file would be noticed.
    fixture.write(QStringLiteral("backup.json"), "last good export");

    const std::optional<ExportError> error =
        SnippetExporter(store, store.versions(), store.drafts(), store.usage(), fixture.scheduler)
            .exportAll(fixture.pathOf(QStringLiteral("backup.json")));

    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorDescription(),
              QStringLiteral("Your snippet library could not be loaded, so there is "
                             "nothing to export. Nothing was written."));
    EXPECT_EQ(fixture.read(QStringLiteral("backup.json")), "last good export");
}

TEST(Export, AFailedWriteLeavesTheDestinationAlone) {
    TransferFixture fixture;
    fixture.open();
    // The folder is never created, so the error has to come from the file system and carry its
    // message.
    const std::optional<ExportError> error =
        fixture.exporter().exportAll(fixture.pathOf(QStringLiteral("missing folder/out.json")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorCase(), ExportError::Case::fileSystem);
    EXPECT_EQ(error->errorDescription(), QStringLiteral("No such file or directory."));
}

// An export holds every snippet: a new one is private whatever the umask, and a replaced one keeps its
// permissions.
TEST(Export, ANewExportIsPrivateAndAReplacedOneKeepsItsPermissions) {
    struct Case {
        const char* name;
        mode_t umask;
        std::optional<mode_t> existing;
        mode_t expected;
    };
    // Each case would fail with a plain create. Under umask 022 a new file asked for with 0666
    // becomes 0644, not 0600, and under umask 077 a 0640 file replaced by a fresh one would drop
    // to 0600.
    for (const Case& testCase :
         {Case{"new, umask 022", 022, std::nullopt, 0600}, Case{"new, umask 077", 077, std::nullopt, 0600},
          Case{"replacing 0600, umask 022", 022, 0600, 0600},
          Case{"replacing 0640, umask 077", 077, 0640, 0640},
          Case{"replacing 0644, umask 077", 077, 0644, 0644}}) {
        SCOPED_TRACE(testCase.name);
        TransferFixture fixture;
        fixture.open();
        const QString destination = fixture.pathOf(QStringLiteral("out.json"));
        if (testCase.existing) {
            fixture.write(QStringLiteral("out.json"), "older export");
            // chmod ignores the umask, so the starting mode is exact whatever the test process
            // runs with.
            ASSERT_EQ(::chmod(QFile::encodeName(destination).constData(), *testCase.existing), 0);
        }
        // The umask belongs to the whole process, so it is put back right after the export, before
        // an assertion can leave the test early.
        const mode_t previousUmask = ::umask(testCase.umask);
        const std::optional<ExportError> error = fixture.exporter().exportAll(destination);
        ::umask(previousUmask);
        ASSERT_FALSE(error);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(destination).constData(), &status), 0);
        // The mask drops the file type bits and keeps the permission bits along with set-user-ID,
        // set-group-ID and sticky.
        EXPECT_EQ(status.st_mode & 07777, testCase.expected);
        // Without this, an export that never touched the old file would pass the permission check.
        EXPECT_NE(fixture.read(QStringLiteral("out.json")), "older export");
    }
}

TEST(Export, ExportThenImportBringsNothingNew) {
    TransferFixture fixture;
    fixture.write(QStringLiteral("snippets.json"), goldenLibrary);
    fixture.open();
    const QString destination = fixture.pathOf(QStringLiteral("out.json"));
    ASSERT_FALSE(fixture.exporter().exportAll(destination));

    // The reader returns either a preview or an error, so the type is asserted before std::get.
    const auto read = fixture.reader().previewImport(destination);
    ASSERT_TRUE(std::holds_alternative<ImportPreview>(read));
    const ImportPreview& preview = std::get<ImportPreview>(read);
    ASSERT_EQ(preview.rows.size(), 3);
    for (const ImportPreview::Row& row : preview.rows)
        EXPECT_EQ(row.status(), QStringLiteral("Already have it")) << row.id;
    EXPECT_EQ(preview.skipped, 3);
    EXPECT_EQ(preview.exported, TransferFixture::wallTime);
}
