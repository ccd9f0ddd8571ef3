/*
 * Runs the durable write and the backup refresh on real files in a temporary folder, with file
 * operations that can be told to fail at one chosen step. Each case starts from a fresh folder,
 * gives every file its own content, makes one call and compares the listing and the bytes.
 * Contents such as "old", "older" and "new" show which file ended up under which name. The result
 * is compared directly with 0 or an errno value.
 */
#include "library/DurableWriter.h"
#include "tests/library/StoreTestFolder.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {
using Operation = FailingFileOperations::Operation;

TEST(DurableWriterTest, ReplacesTheFileAndRotatesTheBackupOnlyWhenAskedAndAFileExists) {
    struct Case {
        const char* name;
        bool fileExists;
        bool rotateBackup;
        QStringList expectedEntries;
        QByteArray expectedBackup;
    };
    // Without a file there is nothing to rotate, so the second case must keep the backup it found
    // instead of losing it.
    const std::vector<Case> cases = {
        {"rotating an existing file", true, true, {"versions.json", "versions.json.bak"}, "old"},
        {"rotating without a file", false, true, {"versions.json", "versions.json.bak"}, "older"},
        {"not rotating", true, false, {"versions.json", "versions.json.bak"}, "older"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        StoreTestFolder f;
        if (testCase.fileExists)
            f.write("versions.json", "old");
        f.write("versions.json.bak", "older");
        // Leftovers of an earlier interrupted write are replaced, never appended to.
        f.write("versions.json.tmp", "stale working file that is longer than the new content");
        f.write("versions.json.bak.tmp", "stale backup working file");

        EXPECT_EQ(
            DurableWriter::durableWrite(f.files, "new", f.pathOf("versions.json"), testCase.rotateBackup), 0);

        // The stale backup working file is consumed only when a backup is really made. In the
        // other cases the backup step is skipped and the leftover stays listed.
        const QStringList leftover = testCase.rotateBackup && testCase.fileExists
                                         ? QStringList()
                                         : QStringList({"versions.json.bak.tmp"});
        EXPECT_EQ(f.entries(), testCase.expectedEntries + leftover);
        EXPECT_EQ(f.read("versions.json"), "new");
        EXPECT_EQ(f.read("versions.json.bak"), testCase.expectedBackup);
    }
}

TEST(DurableWriterTest, CreatesMissingFolders) {
    StoreTestFolder f;
    // Asks for a backup although neither the folders nor the file exist: this must still succeed,
    // and no .bak may appear.
    EXPECT_EQ(DurableWriter::durableWrite(f.files, "[]", f.pathOf("a/b/drafts.json"), true), 0);
    EXPECT_EQ(f.entries("a/b"), QStringList({"drafts.json"}));
}

TEST(DurableWriterTest, AFailedWriteReturnsTheErrorAndLeavesTheFileAndBackup) {
    struct Case {
        Operation operation;
        const char* pathSuffix;
        int error;
    };
    // An empty suffix fails the operation on any path. The rename onto the backup involves no path
    // ending in "versions.json", so the EBUSY case passes that step and fails at the final rename.
    const std::vector<Case> cases = {
        {Operation::WriteFile, "", ENOSPC},          {Operation::OpenForWriting, "", EMFILE},
        {Operation::Synchronize, "", EIO},           {Operation::Close, "", EIO},
        {Operation::CopyFile, "", EDQUOT},           {Operation::Rename, "versions.json.bak", EXDEV},
        {Operation::Rename, "versions.json", EBUSY}, {Operation::CreateDirectories, "", EROFS},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(testCase.operation) << " " << testCase.pathSuffix);
        StoreTestFolder f;
        f.write("versions.json", "old");
        f.write("versions.json.bak", "older");
        f.files.fail(testCase.operation, testCase.error, testCase.pathSuffix);

        EXPECT_EQ(DurableWriter::durableWrite(f.files, "new", f.pathOf("versions.json"), true),
                  testCase.error);

        // The exact listing also proves that no working file stays behind after a failure.
        EXPECT_EQ(f.entries(), QStringList({"versions.json", "versions.json.bak"}));
        EXPECT_EQ(f.read("versions.json"), "old");
        // Only a failure after the backup step finds the backup refreshed, from the same old file.
        const bool backupRefreshed = testCase.operation == Operation::Rename && testCase.error == EBUSY;
        EXPECT_EQ(f.read("versions.json.bak"), backupRefreshed ? "old" : "older");
    }
}

TEST(DurableWriterTest, ABackupWorkingFileThatCannotBeRemovedFailsTheCopyAndKeepsTheBackup) {
    StoreTestFolder f;
    f.write("drafts.json", "current");
    f.write("drafts.json.bak", "previous");
    f.write("drafts.json.bak.tmp", "stuck");
    f.files.fail(Operation::Remove, EBUSY, "drafts.json.bak.tmp");

    // The injected EBUSY is not what comes back: the stuck file is still there when the copy runs,
    // and the copy reports EEXIST rather than overwriting it.
    EXPECT_EQ(DurableWriter::refreshBackup(f.files, f.pathOf("drafts.json")), EEXIST);
    EXPECT_EQ(f.read("drafts.json.bak"), "previous");
    EXPECT_EQ(f.read("drafts.json.bak.tmp"), "stuck");
}
} // namespace
