#include "import_export/NameBasedIconProvider.h"
#include "tests/support/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// The file dialogs' types come from names and kinds alone: a file's content is never read, so a FIFO or a
// device that never answers cannot stall the listing.

namespace {

// A PNG file's first bytes, which a guess by content would take for an image.
const QByteArray pngStart = QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR");

struct TypeCase {
    const char* name;
    bool fifo;
    QString expectedType;
};

} // namespace

class NameBasedIconProviderTest : public testing::TestWithParam<TypeCase> {};

TEST_P(NameBasedIconProviderTest, TypeFollowsTheNameNotTheContent) {
    const TypeCase& typeCase = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QString::fromUtf8(typeCase.name));
    if (typeCase.fifo) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngStart);
    }
    const NameBasedIconProvider provider;
    EXPECT_EQ(provider.type(QFileInfo(path)), typeCase.expectedType);
    // No icon either is taken from the content.
    EXPECT_FALSE(provider.icon(QFileInfo(path)).name().contains(QStringLiteral("image")));
}

INSTANTIATE_TEST_SUITE_P(
    NamesAndKinds, NameBasedIconProviderTest,
    testing::Values(TypeCase{"export.json", false,
                             QMimeDatabase().mimeTypeForName(QStringLiteral("application/json")).comment()},
                    TypeCase{"picture", false, QStringLiteral("File")},
                    TypeCase{"stalled.json", true, QStringLiteral("Special File")},
                    TypeCase{"stalled", true, QStringLiteral("Special File")}));

TEST(NameBasedIconProviderFolderTest, AFolderIsAFolder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_EQ(NameBasedIconProvider().type(QFileInfo(folder.path())), QStringLiteral("Folder"));
}
