/*
 * Gives store tests a temporary folder to write, read and list files in, opens stores on it with
 * the fixture's own scheduler, status board and file operations, and builds library JSON as text.
 * File trouble is reported as a test failure.
 */
#include "tests/library/StoreTestFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
StoreTestFolder::StoreTestFolder() {
    EXPECT_TRUE(m_folder.isValid());
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void StoreTestFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(pathOf(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray StoreTestFolder::read(const QString& name) const {
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << name.toStdString();
        return {};
    }
    return file.readAll();
}

void StoreTestFolder::makeFolder(const QString& name) const {
    ASSERT_TRUE(QDir(path()).mkpath(name));
}

QStringList StoreTestFolder::entries(const QString& subfolder) const {
    return QDir(subfolder.isEmpty() ? path() : pathOf(subfolder))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

std::unique_ptr<SnippetStore> StoreTestFolder::openStore(const QString& name) {
    return std::make_unique<SnippetStore>(pathOf(name), scheduler, statusCenter, files);
}

// Values go in unescaped, so they must already be valid inside JSON strings. A non-empty `more`
// gets its leading comma here.
QByteArray StoreTestFolder::snippetJSON(const QString& id, const QString& label, const QString& text,
                                        const QString& more) {
    return QStringLiteral(R"({"id":"%1","label":"%2","text":"%3"%4})")
        .arg(id, label, text, more.isEmpty() ? QString() : QLatin1Char(',') + more)
        .toUtf8();
}

QByteArray StoreTestFolder::libraryJSON(const QList<QByteArray>& snippetObjects) {
    return '[' + snippetObjects.join(',') + ']';
}
