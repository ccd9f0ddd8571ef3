/*
 * Turns a stored snippet into what its tray menu row shows. The row first asks for a key
 * equivalent, which is looked up by key code in a fixed table and then by the key's name. If there
 * is none, the title carries the combination as text. Nothing is kept between calls but that
 * constant table.
 */
#include "app/MenuBarModel.h"

#include "hotkeys/SpokenShortcut.h"

namespace {

constexpr int lastFunctionKey = 20;

// The function key number of a key name such as "F5"; none for other names.
std::optional<int> functionKeyNumber(const QString& name) {
    if (!name.startsWith(QLatin1Char('F')) || name.size() < 2)
        return std::nullopt;
    // toInt alone would also take a sign or spaces, so "F+5" would pass as 5.
    for (const QChar character : QStringView(name).sliced(1)) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return std::nullopt;
    }
    bool parsed = false;
    const int number = QStringView(name).sliced(1).toInt(&parsed);
    if (!parsed || number < 1 || number > lastFunctionKey)
        return std::nullopt;
    return number;
}

} // namespace

const std::map<qint64, Qt::Key>& MenuBarModel::specialKeys() {
    // One map for every call: keyboardShortcut compares an iterator from one call with the end
    // from another.
    static const std::map<qint64, Qt::Key> keys{
        {49, Qt::Key_Space},     {36, Qt::Key_Return},    {48, Qt::Key_Tab},   {53, Qt::Key_Escape},
        {123, Qt::Key_Left},     {124, Qt::Key_Right},    {126, Qt::Key_Up},   {125, Qt::Key_Down},
        {51, Qt::Key_Backspace}, {117, Qt::Key_Delete},   {115, Qt::Key_Home}, {119, Qt::Key_End},
        {116, Qt::Key_PageUp},   {121, Qt::Key_PageDown}, {71, Qt::Key_Clear},
    };
    return keys;
}

std::optional<MenuBarModel::KeyboardShortcut> MenuBarModel::keyboardShortcut(qint64 keyCode,
                                                                             qint64 modifiers) {
    // Shift may accompany another modifier but not stand alone, and a single unknown bit rejects
    // the whole mask.
    if (modifiers == 0 || modifiers == Snippet::shiftModifier || (modifiers & ~Snippet::allModifiers) != 0)
        return std::nullopt;
    Qt::KeyboardModifiers flags;
    if (modifiers & Snippet::commandModifier)
        flags |= Qt::MetaModifier;
    if (modifiers & Snippet::optionModifier)
        flags |= Qt::AltModifier;
    if (modifiers & Snippet::controlModifier)
        flags |= Qt::ControlModifier;
    if (modifiers & Snippet::shiftModifier)
        flags |= Qt::ShiftModifier;
    const QString name = Snippet::keyName(keyCode);
    // Comes before the name tests, so a listed code gets its key whatever its name is.
    if (const auto special = specialKeys().find(keyCode); special != specialKeys().end())
        return KeyboardShortcut{special->second, flags};
    if (name.startsWith(QStringLiteral("Keypad ")))
        return std::nullopt;
    // Qt numbers its function keys consecutively: "F5" gives Key_F1 + 4, Key_F5. A lone "F" falls
    // through to the letters.
    if (const std::optional<int> number = functionKeyNumber(name))
        return KeyboardShortcut{Qt::Key(Qt::Key_F1 + *number - 1), flags};
    // Qt's letter keys have the codes of the capitals, so "a" must become "A" (65).
    if (name.size() == 1)
        return KeyboardShortcut{Qt::Key(name.at(0).toUpper().unicode()), flags};
    return std::nullopt;
}

MenuBarModel::Row::Row(const Snippet& snippet, const QSet<QUuid>& problems, bool hasDraft)
    : hasDraft(hasDraft) {
    const bool problem = problems.contains(snippet.id);
    const QString displayName = snippet.displayLabel();
    if (snippet.keyCode && snippet.modifiers)
        shortcut = keyboardShortcut(*snippet.keyCode, *snippet.modifiers);
    title = displayName;
    // Without a key equivalent the combination still shows, right of the title.
    if (snippet.keyCode && snippet.modifiers && !shortcut)
        title += QLatin1Char('\t') + Snippet::shortcutDisplayString(*snippet.keyCode, *snippet.modifiers);
    // Built from the name, not the title, which may already hold the combination.
    accessibilityLabel = displayName + QStringLiteral(", shortcut ") +
                         SpokenShortcut::forSnippet(snippet, problem, false, false) +
                         (hasDraft ? QStringLiteral(", Unsaved changes") : QString());
    if (problem)
        symbol = conflictSymbol;
    // MenuBarView::pasteSnippet reads this from a row made without draft information, so it must
    // not depend on hasDraft.
    isEnabled = !problem;
}
