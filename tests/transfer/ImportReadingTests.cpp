/*
 * Follows an import file from its bytes on disk to a preview or a failure with a sentence for the
 * user. The helpers write the bytes into the fixture's directory, run the reader and split its
 * result into two optionals, of which one is set. The tests cover which check reports first, the
 * accepted headers, the size limit, a leading U+FEFF, special files, extreme nesting and random
 * damage. The fixture must be opened before anything is read through it.
 */
#include "tests/transfer/TransferFixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Kind = ImportFailure::Kind;

// The smallest snippet these tests import; a case below shows that leaving out "text" makes the
// file fail.
const char* const snippetObject = R"({"id":"00000000-0000-4000-8000-000000000001","label":"A","text":"a"})";

// The header is spliced in as raw members without braces, so "version":2 becomes
// {"version":2,"exported":…,"snippets":[]}. It can't be empty, or the object would start with a
// comma. The fixed date is the moment the accepted cases expect as TransferFixture::wallTime.
QByteArray exportFile(const QByteArray& header, const QByteArray& snippets = QByteArray("[]")) {
    return "{" + header + R"(,"exported":"2026-05-09T06:13:20Z","snippets":)" + snippets + "}";
}

// Exactly one of the two is set, so a test that finds one missing may read the other for its
// message.
struct ReadResult {
    std::optional<ImportPreview> preview;
    std::optional<ImportFailure> failure;
};

// Turns the reader's variant into two optionals, so tests can assert on one side and dereference
// it without naming the variant's types.
ReadResult readFile(TransferFixture& fixture, const QString& path) {
    auto read = fixture.reader().previewImport(path);
    if (auto* failure = std::get_if<ImportFailure>(&read))
        return {std::nullopt, *failure};
    return {std::get<ImportPreview>(read), std::nullopt};
}

// Reuses one file name, so a second call in the same test replaces the first file.
ReadResult readBytes(TransferFixture& fixture, const QByteArray& bytes) {
    fixture.write(QStringLiteral("in.json"), bytes);
    return readFile(fixture, fixture.pathOf(QStringLiteral("in.json")));
}

} // namespace

// Cases with two faults fix the order of the checks. A textual version is reported before a wrong
// format, an unknown writer before a wrong format, and a wrong format before an unsupported
// version. Changing the order in the reader would change which sentence the user sees.
TEST(ImportReading, ErrorsInTheOrderOfTheChecks) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // Decoding stands for broken JSON or a member that is missing or has the wrong form;
        // import stands for a readable file whose writer, format or version isn't accepted. A
        // writer of the wrong type, such as null or 1, still counts as import.
        Kind kind;
        // Compared in full. Text quoted from the file is tidied first: the tab and the zero-width
        // joiner disappear, and the run of 60 letters is cut short.
        const char* description;
    };
    // Columns count characters, not bytes: in the invalid UTF-8 case the bracket is 1, the quote
    // 2, the two-byte é 3, and the bad byte therefore 4.
    const Case cases[] = {
        {"not JSON", "hello", Kind::decoding, "The data isn't valid JSON at line 1, column 1."},
        {"invalid UTF-8", "[\"\xC3\xA9\xFF\"]", Kind::decoding,
         "The data isn't valid JSON at line 1, column 4."},
        {"a number", "12", Kind::decoding, "The file is neither a Keyquill export nor a list of snippets."},
        {"array of non-snippets", "[1,2]", Kind::decoding,
         "The file is neither a Keyquill export nor a list of snippets."},
        {"no format", exportFile(R"("version":2)"), Kind::decoding,
         "The export file's \"format\" member is missing."},
        {"format not text", exportFile(R"("format":7,"version":2)"), Kind::decoding,
         "The export file's \"format\" member is not text."},
        {"version as text, wrong format", exportFile(R"("format":"other","version":"2")"), Kind::decoding,
         "The export file's \"version\" member is not a whole number."},
        {"version out of range", exportFile(R"("format":"keyquill-snippets","version":1e400)"),
         Kind::decoding, "The export file's \"version\" member is not a whole number."},
        {"writer Windows, wrong format", exportFile(R"("format":"other","version":2,"writer":"Windows")"),
         Kind::import, "This file was written by an app Keyquill doesn’t recognise."},
        {"writer null", exportFile(R"("format":"keyquill-snippets","version":2,"writer":null)"), Kind::import,
         "This file was written by an app Keyquill doesn’t recognise."},
        {"writer 1", exportFile(R"("format":"keyquill-snippets","version":2,"writer":1)"), Kind::import,
         "This file was written by an app Keyquill doesn’t recognise."},
        {"wrong format, version 3", exportFile(R"("format":"other","version":3)"), Kind::import,
         "Unknown export format \"other\". Expected \"keyquill-snippets\"."},
        {"format with a tab and 60 letters",
         exportFile(QByteArray(R"("format":"\t)") + QByteArray(60, 'x') + R"(","version":2)"), Kind::import,
         "Unknown export format \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\". Expected "
         "\"keyquill-snippets\"."},
        {"format with a zero-width joiner", exportFile(R"("format":"keyquill\u200D-snippetz","version":2)"),
         Kind::import, "Unknown export format \"keyquill-snippetz\". Expected \"keyquill-snippets\"."},
        {"version 3", exportFile(R"("format":"keyquill-snippets","version":3)"), Kind::import,
         "Unsupported Keyquill export version 3. Supported versions are 2 or earlier."},
        {"no exported", R"({"format":"keyquill-snippets","version":2,"snippets":[]})", Kind::decoding,
         "The export file's \"exported\" member is missing."},
        {"date without a time",
         R"({"format":"keyquill-snippets","version":2,"exported":"2026-05-09","snippets":[]})",
         Kind::decoding, "Invalid export date."},
        {"exported a number", R"({"format":"keyquill-snippets","version":2,"exported":5,"snippets":[]})",
         Kind::decoding, "The export file's \"exported\" member is not text."},
        {"no snippets", R"({"format":"keyquill-snippets","version":2,"exported":"2026-05-09T06:13:20Z"})",
         Kind::decoding, "The export file's \"snippets\" member is missing."},
        {"a snippet without text",
         exportFile(R"("format":"keyquill-snippets","version":2)",
                    R"([{"id":"00000000-0000-4000-8000-000000000001","label":"A"}])"),
         Kind::decoding, "The \"text\" member of snippet 1 is missing."},
        {"a key code out of range",
         exportFile(
             R"("format":"keyquill-snippets","version":2)",
             R"([{"id":"00000000-0000-4000-8000-000000000001","label":"A","text":"a","keyCode":1e400}])"),
         Kind::decoding, "The \"keyCode\" member of snippet 1 isn't an integer."},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so no file or library state passes from one to the next.
        TransferFixture fixture;
        fixture.open();
        const ReadResult result = readBytes(fixture, c.bytes);
        // Ends the test at the first case without a failure, because the next lines dereference
        // it.
        ASSERT_TRUE(result.failure) << c.name;
        EXPECT_EQ(result.failure->kind(), c.kind) << c.name;
        // Some sentences contain a typographic apostrophe, so the expected text has to be decoded
        // as UTF-8.
        EXPECT_EQ(result.failure->errorDescription(), QString::fromUtf8(c.description)) << c.name;
    }
}

TEST(ImportReading, AcceptedHeadersAndDates) {
    struct Case {
        const char* name;
        QByteArray bytes;
        // Empty for a bare array, which has no header to take a date from.
        std::optional<double> exported;
        SnippetWriter writer;
    };
    // Versions below 1, even negative ones, are accepted, and a missing writer means Mac. In the
    // last case 08:13:20.5 at +02:00 is 06:13:20.5 UTC, half a second after the usual date, hence
    // wallTime + 0.5; its unknown "extra" member doesn't matter.
    const Case cases[] = {
        {"empty bare array", "[]", std::nullopt, SnippetWriter::Mac},
        {"version 1", exportFile(R"("format":"keyquill-snippets","version":1)"), TransferFixture::wallTime,
         SnippetWriter::Mac},
        {"version 0", exportFile(R"("format":"keyquill-snippets","version":0)"), TransferFixture::wallTime,
         SnippetWriter::Mac},
        {"version -4", exportFile(R"("format":"keyquill-snippets","version":-4)"), TransferFixture::wallTime,
         SnippetWriter::Mac},
        {"writer windows", exportFile(R"("format":"keyquill-snippets","version":2,"writer":"windows")"),
         TransferFixture::wallTime, SnippetWriter::Windows},
        {"writer mac", exportFile(R"("format":"keyquill-snippets","version":2,"writer":"mac")"),
         TransferFixture::wallTime, SnippetWriter::Mac},
        {"fractional seconds and an offset",
         R"({"format":"keyquill-snippets","version":2,"exported":"2026-05-09T08:13:20.5+02:00","snippets":[],"extra":{}})",
         TransferFixture::wallTime + 0.5, SnippetWriter::Mac},
    };
    for (const Case& c : cases) {
        TransferFixture fixture;
        fixture.open();
        const ReadResult result = readBytes(fixture, c.bytes);
        // The message dereferences the failure, which works because it is evaluated only when
        // there is no preview, and then readFile has set the failure.
        ASSERT_TRUE(result.preview) << c.name << ": " << result.failure->errorDescription().toStdString();
        EXPECT_TRUE(result.preview->rows.isEmpty()) << c.name;
        EXPECT_EQ(result.preview->added + result.preview->skipped + result.preview->changed, 0) << c.name;
        // Compares the optionals themselves, so a date invented for the bare array would fail too.
        // The doubles can be compared exactly because half a second has an exact binary form.
        EXPECT_EQ(result.preview->exported, c.exported) << c.name;
        EXPECT_EQ(result.preview->writer, c.writer) << c.name;
    }
}

// The requested file is never created. If the reader opened it before looking at the library, the
// result would be a file system failure about a missing file instead of this import failure.
TEST(ImportReading, AReadOnlyLibraryRefusesBeforeOpeningTheFile) {
    TransferFixture fixture;
    // Has to exist before open(), which is given its name.
    fixture.write(QStringLiteral("snippets.json"), "[]");
    fixture.open({QStringLiteral("snippets.json")});
    SnippetStore& store = fixture.store();
    const auto read = ImportReader(store).previewImport(fixture.pathOf(QStringLiteral("gone.json")));
    ASSERT_TRUE(std::holds_alternative<ImportFailure>(read));
    const ImportFailure& failure = std::get<ImportFailure>(read);
    EXPECT_EQ(failure.kind(), Kind::import);
    EXPECT_EQ(failure.errorDescription(),
              QStringLiteral("Your snippet library could not be loaded, so saving is "
                             "disabled. Nothing was imported."));
}

TEST(ImportReading, SizeLimitIsFiveMebibytes) {
    TransferFixture fixture;
    fixture.open();
    // Padding with spaces after the closing bracket keeps the JSON valid, so only the length
    // differs between the accepted and the refused file.
    QByteArray exact = QByteArray(snippetObject).prepend('[').append(']');
    // Fills up to exactly the limit, which is still accepted; the single extra space below is what
    // tips it over.
    exact.append(QByteArray(ImportReader::maximumImportBytes - exact.size(), ' '));
    const ReadResult accepted = readBytes(fixture, exact);
    ASSERT_TRUE(accepted.preview);
    EXPECT_EQ(accepted.preview->added, 1);

    const ReadResult refused = readBytes(fixture, exact + ' ');
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->errorDescription(),
              QStringLiteral("The file is larger than 5 MB, the most Keyquill imports."));
    // The number is the limit plus one. Here that is also the file's real size, but the sparse
    // file in a later test gives the same number for a far larger one.
    EXPECT_EQ(refused.failure->importError()->number(), ImportReader::maximumImportBytes + 1);
}

// QString::fromUtf8 alone would drop a text's leading U+FEFF as if it were a byte order mark.
TEST(ImportReading, EveryStringKeepsALeadingU_FEFFWrittenRawOrEscaped) {
    TransferFixture fixture;
    fixture.open();
    // Built from the code point, so the expected values don't depend on the decoding under test.
    const QString bom = QString(QChar(0xFEFF));
    // The {B} marks stand in five places: label, text, an extra member's name, its value, and a
    // string inside an array. Each must keep the character.
    const QByteArray snippets =
        R"([{"id":"00000000-0000-4000-8000-000000000001","label":"{B}Label","text":"{B}text",)"
        R"("{B}note":"{B}value","list":["{B}item"]}])";
    // Both accepted shapes are tried, the bare list and the export object.
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"a list of snippets", snippets},
        {"an export file", exportFile(R"("format":"keyquill-snippets","version":2)", snippets)},
    };
    // The raw form is the character's three UTF-8 bytes. The escaped form is a backslash followed
    // by ufeff, which the JSON parser has to turn into the character, so the two forms test
    // different decoding steps.
    const std::vector<std::pair<const char*, QByteArray>> forms = {{"raw", "\xEF\xBB\xBF"},
                                                                   {"escaped", "\\ufeff"}};
    for (const auto& [fileName, file] : files) {
        for (const auto& [formName, form] : forms) {
            SCOPED_TRACE(std::string(fileName) + ", " + formName);
            // replace() changes its object in place, so it works on a copy and leaves the marks
            // there for the next form.
            const ReadResult read = readBytes(fixture, QByteArray(file).replace("{B}", form));
            ASSERT_TRUE(read.preview);
            ASSERT_EQ(read.preview->sources.size(), 1);
            const Snippet& snippet = read.preview->sources.front();
            EXPECT_EQ(snippet.label, bom + "Label");
            EXPECT_EQ(snippet.text, bom + "text");
            // The member name includes the character too: a reader that lost it would yield plain
            // "note" and differ here.
            const SnippetJSONValue::Object expectedExtras = {
                {bom + "note", SnippetJSONValue::fromString(bom + "value")},
                {"list", SnippetJSONValue::fromArray({SnippetJSONValue::fromString(bom + "item")})}};
            EXPECT_TRUE(SnippetJSONValue::objectsEqual(snippet.extraFields, expectedExtras));
            // Labels in rows are trimmed of white space, and U+FEFF must not be treated as such.
            EXPECT_EQ(read.preview->rows.front().snippet.label, bom + "Label");
        }
    }
}

// Every file here must give a preview or a clear sentence, read at most 5,242,881 bytes and never wait.
TEST(ImportReading, HostileFiles) {
    TransferFixture fixture;
    fixture.open();
    const auto path = [&](const char* name) { return fixture.pathOf(QString::fromLatin1(name)); };

    // A failed ASSERT in a lambda leaves only the lambda, so the remaining files are still tried.
    const auto expectFailure = [&](const QString& file, Kind kind, const QString& description) {
        const ReadResult result = readFile(fixture, file);
        ASSERT_TRUE(result.failure) << file.toStdString();
        EXPECT_EQ(result.failure->kind(), kind) << file.toStdString();
        EXPECT_EQ(result.failure->errorDescription(), description) << file.toStdString();
    };
    const QString tooLarge = QStringLiteral("The file is larger than 5 MB, the most Keyquill imports.");

    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait
    // forever. A mistake here shows as a hanging test, not as a failed one.
    ASSERT_EQ(::mkfifo(path("pipe.json").toLocal8Bit().constData(), 0600), 0);
    expectFailure(path("pipe.json"), Kind::fileSystem,
                  QStringLiteral("That is a pipe or a socket, not a file."));

    // The device delivers bytes without end and has no useful size to ask for, so the limit must
    // hold for the bytes actually read.
    expectFailure(QStringLiteral("/dev/zero"), Kind::import, tooLarge);
    // A link is judged by what it points to, whatever its own name ends in.
    ASSERT_EQ(::symlink("/dev/zero", path("zero.json").toLocal8Bit().constData()), 0);
    expectFailure(path("zero.json"), Kind::import, tooLarge);
    // A device that ends at once is read as an empty file, so it gets as far as the parser and
    // fails at the first position.
    expectFailure(QStringLiteral("/dev/null"), Kind::decoding,
                  QStringLiteral("The data isn't valid JSON at line 1, column 1."));

    {
        // The inner block closes the file before it is read. resize() sets the length to 1 GiB
        // without writing that much data.
        QFile sparse(path("sparse.bin"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(1) << 30));
    }
    ASSERT_EQ(::symlink(path("sparse.bin").toLocal8Bit().constData(),
                        path("sparse.json").toLocal8Bit().constData()),
              0);
    const ReadResult sparse = readFile(fixture, path("sparse.json"));
    ASSERT_TRUE(sparse.failure);
    // Still the limit plus one and not 1,073,741,824, because reading has to stop as soon as the
    // limit is passed.
    EXPECT_EQ(sparse.failure->importError()->number(), ImportReader::maximumImportBytes + 1);

    fixture.write(QStringLiteral("removed.json"), "[]");
    QFile::remove(path("removed.json"));
    expectFailure(path("removed.json"), Kind::fileSystem, QStringLiteral("No such file or directory."));
    // An empty name gives the fixture's directory itself.
    expectFailure(fixture.pathOf({}), Kind::fileSystem, QStringLiteral("Is a directory."));

    // Nesting far beyond the extra-member limit: in one member the member goes, in the whole file the file.
    const int depth = 200'000;
    // The 400,000 brackets stay well below the size limit, so nesting alone decides the outcome. A
    // parser that called itself once per level could run out of stack here.
    const QByteArray deepMember =
        QByteArray(R"([{"id":"00000000-0000-4000-8000-000000000001","label":"A","text":"a","deep":)") +
        QByteArray(depth, '[') + QByteArray(depth, ']') + "}]";
    const ReadResult member = readBytes(fixture, deepMember);
    ASSERT_TRUE(member.preview);
    // Only the deep member is lost and counted; the snippet around it is still added.
    EXPECT_EQ(member.preview->droppedExtraFields, 1);
    EXPECT_EQ(member.preview->added, 1);

    const ReadResult whole = readBytes(fixture, QByteArray(depth, '[') + QByteArray(depth, ']'));
    ASSERT_TRUE(whole.failure);
    EXPECT_EQ(whole.failure->kind(), Kind::decoding);

    // Exactly at the limit, so it passes the size check and the parser must refuse it: the kind is
    // decoding, where a file that is too large gives import.
    const ReadResult unclosed = readBytes(fixture, QByteArray(ImportReader::maximumImportBytes, '{'));
    ASSERT_TRUE(unclosed.failure);
    EXPECT_EQ(unclosed.failure->kind(), Kind::decoding);

    // Extreme numbers in extra members must not fail the file. Of the three, just one may be
    // counted as dropped; the test doesn't say which.
    const ReadResult numbers = readBytes(
        fixture,
        R"([{"id":"00000000-0000-4000-8000-000000000001","label":"A","text":"a","huge":1e400,"tiny":-1e-400,"long":123456789012345678901234567890123456789012345}])");
    ASSERT_TRUE(numbers.preview) << numbers.failure->errorDescription().toStdString();
    EXPECT_EQ(numbers.preview->droppedExtraFields, 1);
}

// Damaged copies of a real export file: each gives a preview or a failure with a sentence.
TEST(ImportReading, DamagedExportFiles) {
    TransferFixture fixture;
    fixture.open();
    // With the variable unset, the path points to the file system's root, and the assertion on
    // opening stops the test.
    QFile golden(qEnvironmentVariable("KEYQUILL_TEST_DATA") + QStringLiteral("/golden-export.json"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QByteArray original = golden.readAll();
    // The fixed seed gives the same damage on each run, so a reported round can be repeated.
    QRandomGenerator random(17);
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = original;
        // bounded(4) gives 0 to 3, so each copy gets 1 to 4 changes.
        const int changes = 1 + random.bounded(4);
        for (int change = 0; change < changes; ++change) {
            // bounded() needs a positive size. Four removals of up to 8 bytes take away 32 at
            // most, so the export file must be longer than that.
            const int at = random.bounded(int(damaged.size()));
            switch (random.bounded(3)) {
            case 0:
                // Any byte value from 0 to 255, so the result can also be invalid UTF-8.
                damaged[at] = char(random.bounded(256));
                break;
            case 1:
                // Removes 1 to 8 bytes; a range that runs past the end is cut off there.
                damaged.remove(at, 1 + random.bounded(8));
                break;
            default:
                // Inserts 1 to 16 bytes copied from the file itself, so quotes, braces and member
                // names turn up in the wrong places, which gets further into the parser than
                // random bytes would.
                damaged.insert(at, damaged.mid(random.bounded(int(damaged.size())), 1 + random.bounded(16)));
            }
        }
        const ReadResult result = readBytes(fixture, damaged);
        // Some damage leaves a readable file, so a preview is accepted as it is. A failure must
        // have a sentence that ends in a full stop.
        if (result.failure) {
            EXPECT_TRUE(result.failure->errorDescription().endsWith(QLatin1Char('.'))) << round;
        }
    }
}
