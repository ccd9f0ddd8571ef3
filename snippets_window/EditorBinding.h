#pragma once

#include "snippets_window/ShortcutEditingModel.h"

#include <QUuid>
#include <optional>

class SnippetStore;
class SnippetsWindowModel;

// The snippet as the editor edits it: the library's snippet with its draft in place of the saved text.
// Writing it back is the window model's applyEdit.
class EditorBinding {
public:
    static std::optional<Snippet> current(SnippetStore& store, const QUuid& id);
    // Reads give the snippet as above (an empty snippet with the id once it is gone).
    static ShortcutEditingModel::Binding make(SnippetsWindowModel& model, const QUuid& id);
};
