/*
 * Checks a leading U+FEFF in both directions: reading prepared JSON files, and saving through the
 * stores and reloading from disk. The reading test is a table in which each case holds its files,
 * a function that pulls the strings out of the opened store, and the strings expected. Every case
 * runs once with the character as raw bytes and once as a JSON escape. Whole strings are compared,
 * so a dropped character fails the test even though it is invisible when printed.
 */
#include "library/DraftStore.h"
#include "library/SnippetStore.h"
#include "library/UsageStore.h"
#include "library/UuidText.h"
#include "library/VersionStore.h"
#include "tests/library/StoreTestFolder.h"

#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

// A text may begin with U+FEFF, which a UTF-8 decoder is apt to take for a byte order mark and drop: every
// string of every data file must come back exactly as it was saved.
namespace {

const QString bom = QString(QChar(0xFEFF));
const QString idA = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QByteArray plainLibrary =
    StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(idA, "Alpha", "first")});

// Every string of a snippet as read, member names of its extra members included.
QStringList stringsOf(const Snippet& snippet) {
    QStringList strings{snippet.label, snippet.text};
    // The order is that of the container, not of the file: the expected list below has "list"
    // before the marked "note", though the JSON names "note" first.
    for (const auto& [name, value] : snippet.extraFields) {
        strings << name;
        // Only the first element is taken, so an array here must not be empty and must begin with
        // a string.
        if (value.kind() == SnippetJSONValue::Kind::Array)
            strings << value.array().front().string();
        else
            strings << value.string();
    }
    return strings;
}

TEST(LeadingByteOrderMarkTest, EveryDataFileKeepsALeadingU_FEFFWrittenRawOrEscaped) {
    struct Case {
        const char* name;
        // Each file's content, with {B} where the text's U+FEFF goes.
        std::vector<std::pair<QString, QByteArray>> files;
        std::function<QStringList(SnippetStore&)> read;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"the library's label, text and extra members",
         {{"snippets.json", StoreTestFolder::libraryJSON({StoreTestFolder::snippetJSON(
                                idA, "{B}Label", "{B}text", R"("{B}note":"{B}value","list":["{B}item"])")})}},
         [](SnippetStore& store) { return stringsOf(store.snippets().front()); },
         {bom + "Label", bom + "text", "list", bom + "item", bom + "note", bom + "value"}},
        {"a draft, which without its U+FEFF would equal the saved text and be dropped",
         {{"snippets.json", plainLibrary},
          {"drafts.json",
           R"({"pendingPurge":[],"schemaVersion":1,"snippets":{")" + idA.toUtf8() + R"(":"{B}first"}})"}},
         [](SnippetStore& store) {
             // The fallback text turns a dropped draft into a readable mismatch.
             return QStringList{store.drafts().draft(QUuid(idA)).value_or("no draft")};
         },
         {bom + "first"}},
        {"a version's text and source",
         {{"snippets.json", plainLibrary},
          {"versions.json",
           R"({"pendingPurge":[],"schemaVersion":1,"snippets":{")" + idA.toUtf8() +
               R"(":{"baselineTaken":true,"nextNumber":2,"versions":[{"date":1,"kind":"imported",)"
               R"("number":1,"source":"{B}import.json","text":"{B}old"}]}}})"}},
         [](SnippetStore& store) {
             // An empty history gives a default version here, so the comparison fails without an
             // access out of range.
             const VersionStore::Version version = store.versions().versions(QUuid(idA)).value(0);
             return QStringList{version.text, version.source.value_or("no source")};
         },
         {bom + "old", bom + "import.json"}},
        {"the name of a usage record",
         {{"snippets.json", plainLibrary},
          {"usage.json", R"({"lifetimeTotal":1,"schemaVersion":1,"snippets":{")" + idA.toUtf8() +
                             R"(":{"days":{},"lifetimeCount":1,"name":"{B}Alpha"}}})"}},
         [](SnippetStore& store) {
             // The id has no letters, so upper-casing leaves it equal to the key written in the
             // file.
             return QStringList{store.usage().data().snippets.value(idA.toUpper()).name};
         },
         {bom + "Alpha"}},
    };
    const std::vector<std::pair<const char*, QByteArray>> forms = {{"raw", "\xEF\xBB\xBF"},
                                                                   {"escaped", "\\ufeff"}};
    for (const Case& testCase : cases) {
        for (const auto& [formName, form] : forms) {
            SCOPED_TRACE(std::string(testCase.name) + ", " + formName);
            StoreTestFolder f;
            // The placeholder is replaced in a copy, so the case's content is still intact for the
            // second form.
            for (const auto& [name, bytes] : testCase.files)
                f.write(name, QByteArray(bytes).replace("{B}", form));
            const std::unique_ptr<SnippetStore> store = f.openStore();

            EXPECT_EQ(testCase.read(*store), testCase.expected);
            // With no error reported, the strings cannot come from a file the library complained
            // about.
            EXPECT_EQ(f.statusCenter.lastError(), std::nullopt);
        }
    }
}

TEST(LeadingByteOrderMarkTest, EveryStoreSavesAndReloadsALeadingU_FEFF) {
    StoreTestFolder f;
    Snippet saved;
    {
        // This store lives only in the inner block. It is gone before the second one opens, so the
        // strings compared later come from disk.
        const std::unique_ptr<SnippetStore> store = f.openStore();
        saved = store->newSnippet();
        saved.label = bom + "Label";
        saved.text = bom + "text";
        saved.extraFields.emplace(bom + "note", SnippetJSONValue::fromString(bom + "value"));
        // The edits above changed only the local copy; this call hands them to the store.
        store->setSnippets({saved});
        store->setDraft(bom + "draft", saved.id, true);
        store->usage().recordUse(saved.id, bom + "Label");
        store->flushPendingSave();
        // Usage counts have a flush of their own, so both are called before the store goes away.
        store->usage().flush();
        ASSERT_EQ(store->saveError(), std::nullopt);
    }
    const std::unique_ptr<SnippetStore> reloaded = f.openStore();

    // Stops the test here if the count is wrong, since taking the front of an empty list is
    // undefined.
    ASSERT_EQ(reloaded->snippets().size(), 1);
    EXPECT_EQ(stringsOf(reloaded->snippets().front()), stringsOf(saved));
    EXPECT_EQ(reloaded->drafts().draft(saved.id), bom + "draft");
    // The test never writes to the history directly, yet its first entry must hold the saved text
    // with the character intact.
    EXPECT_EQ(reloaded->versions().versions(saved.id).value(0).text, bom + "text");
    EXPECT_EQ(reloaded->usage().data().snippets.value(UuidText::format(saved.id)).name, bom + "Label");
}

} // namespace
