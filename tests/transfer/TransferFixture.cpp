/*
 * Sets up a library in a temporary folder for the transfer tests. A test first writes the files it
 * wants, then calls open, which loads the library and both side stores while the chosen files fail
 * to read; later reads work again.
 */
#include "tests/transfer/TransferFixture.h"

#include <QFile>
#include <gtest/gtest.h>

TransferFixture::TransferFixture() {
    EXPECT_TRUE(library.folder.isValid());
    scheduler.setWallTime(wallTime);
}

void TransferFixture::open(const QStringList& unreadable) {
    files.unreadable = unreadable;
    library.open();
    // The side stores read their files now, while they are unreadable.
    versions();
    drafts();
    files.unreadable.clear();
}

void TransferFixture::write(const QString& name, const QByteArray& bytes) const {
    QFile file(pathOf(name));
    // A failed ASSERT ends only this function, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray TransferFixture::read(const QString& name) const {
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

ImportPreview TransferFixture::applyWithUndo(const ImportPreview& preview, UndoManager& undoManager,
                                             bool clearConflicts) {
    // applyImport fills this in before it writes, and the undo step is then built from it.
    // std::get throws if the import was refused, for instance by a read-only library.
    ImportUndo::Capture before;
    const ImportPreview result = std::get<ImportPreview>(
        applier().applyImport(preview, std::nullopt, clearConflicts, QStringLiteral("in.json"), &before));
    if (std::optional<ImportUndoStep> step = undo().stepAfterImport(before, &undoManager))
        undo().registerStep(std::move(*step));
    return result;
}

Snippet TransferFixture::snippet(const QString& label, const QString& text, std::optional<qint64> keyCode,
                                 std::optional<qint64> modifiers) {
    Snippet made = Snippet::makeNew();
    made.label = label;
    made.text = text;
    made.keyCode = keyCode;
    made.modifiers = modifiers;
    return made;
}

QUuid TransferFixture::id(int number) {
    // Pads the number to twelve digits: id(3) ends in 000000000003.
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(number, 12, 10, QLatin1Char('0')));
}
