/*
 * Plants a link or a read-only leftover under each temporary file name the stores use, lets every
 * store save once, then checks the files on disk. Each pairing of a name and a plant gets its own
 * data folder, seeded with four JSON files, and a separate directory holding the file a link
 * refers to. Seeds and plant must be in place before the store opens. The store is destroyed
 * before the files are read, and a second one is then opened on the same folder to show that the
 * saved data loads.
 */
#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "library/VersionStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Whatever is found at a working file's name (a link to some other file, a hard link, a leftover the user
// cannot write) is replaced, never written through: the other file keeps its content and mode, and the
// save goes ahead.
namespace {

const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
// These seeds are also the expected content of the .bak files at the end, compared byte for byte.
const QByteArray library =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Alpha", "first")});
const QByteArray versions = R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})";
const QByteArray drafts = R"({"pendingPurge":[],"schemaVersion":1,"snippets":{}})";
const QByteArray usage = R"({"lifetimeTotal":0,"schemaVersion":1,"snippets":{}})";
const QByteArray otherContent = "someone else's file";

unsigned modeOf(const QString& path) {
    // lstat() reports on a link itself instead of following it. If it fails, the zeroed struct
    // gives mode 0, which cannot pass for 0644.
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    // Drops the file type bits, so a regular file's 0100644 becomes 0644.
    return status.st_mode & 07777;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    // The marker keeps an unreadable file distinct from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// One save of every store: the library's first of the launch, a draft with the history's baseline, a use.
void saveEveryStore(SnippetStore& store) {
    store.newSnippet();
    store.setDraft(QStringLiteral("edited"), QUuid(idA), true);
    // Draft and use are flushed explicitly, so the caller can check errors and files without
    // waiting.
    store.flushPendingSave();
    store.usage().recordUse(QUuid(idA), QStringLiteral("Alpha"));
    store.usage().flush();
}

TEST(WorkingFileLinkTest, WhatIsPlantedAtAWorkingFileNameIsReplacedAndNeverWrittenThrough) {
    struct Plant {
        const char* name;
        // Puts something at `at` that refers to `other`, a file outside the data folder.
        std::function<void(const QString& at, const QString& other)> plant;
        // Whether `other` should be there after the save. It is false where the plant removes the
        // file, since its return would mean the save went through the link.
        bool otherExists;
    };
    const std::vector<Plant> plants = {
        {"a symbolic link",
         [](const QString& at, const QString& other) { ASSERT_TRUE(QFile::link(other, at)); }, true},
        {"a dangling symbolic link",
         [](const QString& at, const QString& other) {
             ASSERT_TRUE(QFile::remove(other));
             ASSERT_TRUE(QFile::link(other, at));
         },
         false},
        {"a hard link",
         [](const QString& at, const QString& other) {
             // Both names share one inode, so writing or changing the mode in place would show in
             // `other`. link() fails across file systems, so both folders must be on the same one.
             ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()), 0);
         },
         true},
        {"a leftover file no one may write",
         [](const QString& at, const QString&) {
             QFile file(at);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("leftover");
             file.close();
             // Comes last, because the file has to be writable while it is filled.
             ASSERT_TRUE(file.setPermissions(QFile::ReadOwner));
         },
         true},
    };
    const QStringList workingFiles = {"snippets.json.tmp",     "snippets.json.bak.tmp", "versions.json.tmp",
                                      "versions.json.bak.tmp", "drafts.json.tmp",       "drafts.json.bak.tmp",
                                      "usage.json.tmp"};
    for (const QString& workingFile : workingFiles) {
        for (const Plant& plant : plants) {
            SCOPED_TRACE(workingFile.toStdString() + ", " + plant.name);
            StoreTestFolder f;
            f.write("snippets.json", library);
            f.write("versions.json", versions);
            f.write("drafts.json", drafts);
            f.write("usage.json", usage);
            QTemporaryDir elsewhere;
            const QString other = elsewhere.filePath("other");
            {
                QFile file(other);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(otherContent);
            }
            // Sets 0644 explicitly, so the later mode check does not depend on the umask.
            ASSERT_TRUE(QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                         QFile::ReadOther));
            plant.plant(f.pathOf(workingFile), other);

            {
                const std::unique_ptr<SnippetStore> store = f.openStore();
                saveEveryStore(*store);
                EXPECT_EQ(store->saveError(), std::nullopt);
                EXPECT_EQ(store->versions().saveError(), std::nullopt);
                EXPECT_EQ(store->drafts().saveError(), std::nullopt);
                EXPECT_EQ(store->usage().saveError(), std::nullopt);
            }

            if (plant.otherExists) {
                EXPECT_EQ(contentOf(other), otherContent);
                EXPECT_EQ(modeOf(other), 0644u);
            } else {
                EXPECT_FALSE(QFile::exists(other));
            }
            // The working name must be gone after the save, whether it held the plant or the
            // store's own temporary file.
            EXPECT_FALSE(f.entries().contains(workingFile));
            EXPECT_EQ(f.read("snippets.json.bak"), library);
            EXPECT_EQ(f.read("versions.json.bak"), versions);
            EXPECT_EQ(f.read("drafts.json.bak"), drafts);
            const std::unique_ptr<SnippetStore> reloaded = f.openStore();
            // The seeded snippet plus the one made by newSnippet().
            EXPECT_EQ(reloaded->snippets().size(), 2);
            EXPECT_EQ(reloaded->drafts().draft(QUuid(idA)), QStringLiteral("edited"));
            EXPECT_EQ(reloaded->versions().versions(QUuid(idA)).size(), 1);
            EXPECT_EQ(reloaded->usage().data().lifetimeTotal, 1);
        }
    }
}

} // namespace
