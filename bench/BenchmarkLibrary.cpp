/*
 * Makes benchmark input in memory and writes prepared bytes to disk. Labels, texts and shortcuts
 * follow from the index alone, so two libraries of the same count differ only in what
 * Snippet::makeNew assigns.
 */
#include "bench/BenchmarkLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QList<Snippet> benchmarkLibrary(int count) {
    QList<Snippet> library;
    library.reserve(count);
    const QString paragraph =
        QString::fromUtf8("Dear customer,\nthank you for your message. We will get back to you "
                          "within two working days. Kind regards, Zoë — \"Support\" ");
    for (int i = 0; i < count; ++i) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = QStringLiteral("Snippet number %1").arg(i);
        // The length cycles through one, two and three paragraphs; index 4 gets two.
        snippet.text = paragraph.repeated(1 + i % 3);
        // Indices 0, 3, 6 and so on share one key combination: 3,334 of 10,000 snippets.
        if (i % 3 == 0) {
            snippet.keyCode = 0;
            snippet.modifiers = Snippet::commandModifier | Snippet::optionModifier;
        }
        library.append(std::move(snippet));
    }
    return library;
}

QList<Snippet> replyTemplateLibrary(int count) {
    QList<Snippet> snippets;
    snippets.reserve(count);
    for (int index = 0; index < count; ++index) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = QStringLiteral("Snippet %1 — reply template").arg(index);
        snippet.text =
            QStringLiteral("Dear customer,\n\nthank you for your message number %1. ").arg(index) +
            QStringLiteral("We have looked into it and will get back to you shortly. ").repeated(4) +
            QStringLiteral("\n\nKind regards");
        snippets.append(snippet);
    }
    return snippets;
}

// The result of mkpath is not checked here, because a folder that could not be made shows up as a
// failed open. A short write also returns false.
bool writeBenchmarkFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
