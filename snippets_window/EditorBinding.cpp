/*
 * Supplies the read and write functions of a shortcut editor for one snippet id. Each read
 * searches the store again and puts the draft into a copy, so the stored snippet stays unchanged.
 */
#include "snippets_window/EditorBinding.h"

#include "library/SnippetStore.h"
#include "snippets_window/SnippetsWindowModel.h"

#include <QPointer>

std::optional<Snippet> EditorBinding::current(SnippetStore& store, const QUuid& id) {
    for (const Snippet& snippet : store.snippets()) {
        if (snippet.id == id) {
            Snippet edited = snippet;
            // An empty draft still replaces the text; only a missing one leaves it.
            if (const std::optional<QString> draft = store.drafts().draft(id))
                edited.text = *draft;
            return edited;
        }
    }
    return std::nullopt;
}

ShortcutEditingModel::Binding EditorBinding::make(SnippetsWindowModel& model, const QUuid& id) {
    QPointer<SnippetsWindowModel> guarded(&model);
    return {
        [guarded, id] {
            if (guarded) {
                if (std::optional<Snippet> snippet = current(guarded->store(), id))
                    return *snippet;
            }
            Snippet gone;
            gone.id = id;
            return gone;
        },
        [guarded, id](const Snippet& edited) {
            // Drops edits that carry another snippet's id.
            if (guarded && edited.id == id)
                guarded->applyEdit(edited);
        },
    };
}
