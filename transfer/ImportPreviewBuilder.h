#pragma once

#include "transfer/ImportPreview.h"

#include <QList>
#include <optional>

// Classifies every incoming snippet against the library: new, a change, or a duplicate that brings nothing,
// with its shortcut conflicts and Windows notes. Reads only its arguments.
class ImportPreviewBuilder {
public:
    static ImportPreview buildImportPreview(const QList<Snippet>& incoming, const QList<Snippet>& library,
                                            std::optional<double> exported, bool fromWindows);

    // Whether `candidate` brings nothing new compared with `existing`, for a snippet whose id the library
    // does not know: ids and other extra members are not compared.
    static bool isEquivalentForImport(const Snippet& existing, const Snippet& candidate);
};
