#pragma once

#include "library/Snippet.h"

#include <QString>
#include <optional>

// A new snippet labelled `label`, whose text is the label and " text", with the given shortcut if any.
inline Snippet makeSnippet(const QString& label, std::optional<qint64> keyCode = std::nullopt,
                           std::optional<qint64> modifiers = std::nullopt) {
    Snippet snippet = Snippet::makeNew();
    snippet.label = label;
    snippet.text = label + QStringLiteral(" text");
    snippet.keyCode = keyCode;
    snippet.modifiers = modifiers;
    return snippet;
}
