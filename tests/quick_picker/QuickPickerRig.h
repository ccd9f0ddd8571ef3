#pragma once

#include "quick_picker/QuickPickerController.h"
#include "tests/hotkeys/HotKeyRig.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/fakes/FakeWindowActivation.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// One paste the picker asked for, with the window that was active at that moment.
struct PickerPaste {
    QString label;
    std::optional<quint64> activeWindow;
};

// A Quick Picker on a library in a temporary folder, a status board, the three hot-key owners on an
// in-memory backend and a fake desktop. Keys go to the real widgets; pastes and announcements are recorded.
struct QuickPickerRig {
    static constexpr quint64 editorWindow = 0x3a00007;

    HotKeyRig hotKeys;
    FakeWindowActivation windows;
    std::vector<PickerPaste> pastes;
    QStringList announced;
    QuickPickerController controller{*hotKeys.store, hotKeys.board, windows,
                                     [this](const Snippet& snippet) {
                                         pastes.push_back({snippet.displayLabel(), windows.active});
                                     },
                                     [this](const QString& text) { announced.append(text); }};

    // The window the user types in before calling up the picker.
    QWidget editor;

    QuickPickerRig() {
        windows.active = editorWindow;
        editor.show();
    }

    void setLibrary(const QList<Snippet>& snippets) { hotKeys.store->setSnippets(snippets); }

    // Shows the panel; what it announced is dropped unless `keepAnnouncements`.
    void open(bool keepAnnouncements = false) {
        ASSERT_FALSE(controller.panel().isVisible());
        editor.activateWindow();
        controller.toggle();
        ASSERT_TRUE(controller.isKeyWindow());
        if (!keepAnnouncements)
            announced.clear();
    }

    // Types `text` key by key; characters beyond ASCII arrive as keys carrying only their text.
    void type(const QString& text) {
        for (QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(&controller.searchField(), char(character.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, &controller.searchField(), Qt::Key_unknown,
                                    QString(character), Qt::NoModifier);
        }
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&controller.searchField(), key, modifiers);
    }
    // A key while the panel itself, not the search field, has the keyboard.
    void panelKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        controller.searchField().clearFocus();
        ASSERT_EQ(controller.panel().focusWidget(), nullptr);
        QTest::keyClick(&controller.panel(), key, modifiers);
    }

    QStringList rowLabels() const {
        QStringList labels;
        for (qsizetype row = 0; row < controller.rowCount(); ++row)
            labels.append(controller.rowAt(row).displayLabel());
        return labels;
    }
    // The display name of the selected row, or none.
    std::optional<QString> selectedLabel() const {
        const std::optional<Snippet> selected = controller.selectedSnippet();
        return selected ? std::optional(selected->displayLabel()) : std::nullopt;
    }
    QString countText() const { return controller.countLabel().text(); }
};

inline Snippet pickerSnippet(const QString& label, const QString& text, std::optional<qint64> keyCode = {},
                             std::optional<qint64> modifiers = {}) {
    Snippet snippet = makeSnippet(label, keyCode, modifiers);
    snippet.text = text;
    return snippet;
}
