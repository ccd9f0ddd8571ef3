#include "bench/BenchmarkLibrary.h"

QList<Snippet> benchmarkLibrary(int count) {
    QList<Snippet> library;
    library.reserve(count);
    const QString paragraph =
        QString::fromUtf8("Dear customer,\nthank you for your message. We will get back to you "
                          "within two working days. Kind regards, Zoë — \"Support\" ");
    for (int i = 0; i < count; ++i) {
        Snippet snippet = Snippet::makeNew();
        snippet.label = QStringLiteral("Snippet number %1").arg(i);
        snippet.text = paragraph.repeated(1 + i % 3);
        if (i % 3 == 0) {
            snippet.keyCode = 0;
            snippet.modifiers = Snippet::commandModifier | Snippet::optionModifier;
        }
        library.append(std::move(snippet));
    }
    return library;
}
