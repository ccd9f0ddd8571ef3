/*
 * Describes each Help topic as an ordered list of HelpElement values and creates no widgets. A
 * call enters through elements(), which picks one builder by topic and hands it the part of the
 * inputs it needs. Three topics are constant text; pasting and troubleshooting vary with the
 * pasting state, and privacy with the updater, the data folder and the policy link. The lists are
 * flat, so what belongs together is expressed by position alone. Since elements compare by value,
 * equal inputs give equal lists, and HelpView relies on that to leave its content alone when
 * nothing changed.
 */
#include "info_windows/HelpContent.h"

namespace {
using Kind = HelpElement::Kind;
using Action = HelpElement::Action;

// The body is shown as given, so a text that depends on state has to be computed before this call.
// Action and URL stay empty, as a section reacts to nothing.
HelpElement section(const QString& title, const QString& body) {
    return {Kind::section, title, body, Action::none, {}};
}

// The action is a plain enum value rather than a callback, which keeps the element comparable;
// HelpView::perform() gives it its effect when the button is clicked.
HelpElement button(const QString& title, Action action) {
    return {Kind::button, title, {}, action, {}};
}

// Same fields as a section, but the kind makes HelpView frame it as a card and place it in a grid
// of two columns.
HelpElement problem(const QString& title, const QString& body) {
    return {Kind::problemCard, title, body, Action::none, {}};
}

// Shared by the three topics that offer this button, so the wording stays the same in each.
// HelpView also uses a button's text to find it again after a rebuild.
const QString openSnippets = QStringLiteral("Open Snippets…");

// Each button stands directly after the section it serves, as nothing else ties the two together.
// Moving a section means moving its button with it. The numbers 1 to 3 are part of the titles, so
// a step that is added or reordered needs them changed by hand.
QList<HelpElement> gettingStarted() {
    return {
        section(QStringLiteral("1. Allow Keyquill to paste"),
                QStringLiteral("Keyquill pastes by sending Ctrl+V, which needs an X11 session with the XTEST "
                               "extension. On Wayland, log out and choose an X11 (Xorg) session at the login "
                               "screen. Most desktops offer one, and Keyquill checks again when it starts.")),
        button(QStringLiteral("How to turn on pasting…"), Action::openPermissionHelp),
        section(
            QStringLiteral("2. Add your first snippet"),
            QStringLiteral("Open Snippets, choose New Snippet, give it a name and enter the text to paste. "
                           "Click the shortcut recorder and press your key combination; Escape cancels "
                           "recording.")),
        button(openSnippets, Action::openSnippets),
        section(QStringLiteral("3. Press the shortcut anywhere"),
                QStringLiteral("Keep Keyquill running in the system tray. Click a text field in another app, "
                               "then press your shortcut. Snippets save automatically on this computer.")),
        section(
            QStringLiteral("Close windows or quit"),
            QStringLiteral("While the tray icon is shown, Ctrl+Q and Quit Keyquill in a window's menu close "
                           "Keyquill's windows. Keyquill keeps running in the tray with your global "
                           "shortcuts. If the tray icon is hidden, or your desktop has no tray, those "
                           "actions quit Keyquill. To exit with the icon shown, choose Quit Keyquill from "
                           "its tray menu. Logging out, restarting or shutting down your computer quits "
                           "Keyquill normally.")),
        section(QStringLiteral("Duplicate or delete a snippet"),
                QStringLiteral("In the Snippets window, right-click a snippet for Duplicate and Delete, or "
                               "press Delete to remove the selected one.")),
        section(QStringLiteral("See how often you paste"),
                QStringLiteral("Choose Statistics in this window's sidebar to see how often each snippet is "
                               "used. Counts are stored only on this computer.")),
        button(QStringLiteral("Show welcome again"), Action::showWelcome),
    };
}

// Takes no inputs: the warnings are described in general terms here, while the actual counts
// appear in the Troubleshooting check card. The button comes last because the section before it
// tells the reader to open Snippets.
QList<HelpElement> choosingShortcuts() {
    return {
        section(
            QStringLiteral("Choose a less common combination"),
            QStringLiteral("Ctrl+Alt plus a letter is less likely to overlap with another app. Super "
                           "shortcuts often belong to your desktop, and Ctrl shortcuts to the app you are "
                           "typing in.")),
        section(
            QStringLiteral("Quick Picker"),
            QStringLiteral("Quick Picker is off until you set a shortcut in Settings > Shortcuts. Press that "
                           "shortcut from another app to open a search panel, type to find a snippet, then "
                           "press Return to paste it into the app you were in. Use Up and Down to choose a "
                           "result, or Escape to close without pasting. Snippets don't need their own "
                           "shortcuts to appear here.")),
        section(
            QStringLiteral("Keep your original shortcut"),
            QStringLiteral("If you record a shortcut already used by another snippet, Keyquill refuses it "
                           "and keeps your original shortcut. Choose a different combination.")),
        section(
            QStringLiteral("Resolve a registration warning"),
            QStringLiteral("A warning beside a snippet means its shortcut couldn't register. Another "
                           "snippet, a launcher, a window manager or a dictation tool may already use it. "
                           "Open Snippets, select the affected snippet and record a different "
                           "combination.")),
        button(openSnippets, Action::openSnippets),
    };
}

// Gives four sections when pasting restores the clipboard and three when it doesn't. The first
// section's title and body are computed from the same pasting state, so they can't contradict each
// other.
QList<HelpElement> pastingAndClipboard(const HelpTexts::Pasting& pasting) {
    QList<HelpElement> elements{section(HelpTexts::pastingTitle(pasting), HelpTexts::pastingBody(pasting))};
    // The optional is empty unless permission is granted and restoring is on. With permission
    // granted but restoring off, this section is left out and the one on unavailable pasting comes
    // second.
    if (const std::optional<QString> pictures = HelpTexts::largePicturesBody(pasting))
        elements.append(section(QStringLiteral("Restoring large pictures"), *pictures));
    // Added whatever the permission is, so the reader can look up the manual way before it is
    // needed.
    elements.append(
        section(QStringLiteral("When automatic pasting is unavailable"),
                QStringLiteral(
                    "Without an X11 session with the XTEST extension, Keyquill can't send Ctrl+V. You can "
                    "still use Copy text in Snippets, switch to your target app and press Ctrl+V yourself. "
                    "Copy text intentionally replaces the clipboard.")));
    elements.append(section(QStringLiteral("Try a paste"),
                            QStringLiteral("Test paste gives you one second to switch to another app. Click "
                                           "into a text field there before the paste runs.")));
    return elements;
}

// Constant text that quotes menu items and the label "Changed" literally. Renaming one of those in
// the interface calls for the same edit here, as nothing links them.
QList<HelpElement> importAndExport() {
    return {
        section(
            QStringLiteral("Keep a backup or move to another computer"),
            QStringLiteral("Choose Import & Export → Export Snippets… and save the JSON file somewhere safe. "
                           "The file contains your snippet names, text and shortcuts, so share it only with "
                           "people you trust.")),
        section(
            QStringLiteral("Bring snippets back"),
            QStringLiteral("Choose Import Snippets… and select your export. Invalid files are rejected "
                           "before anything is added. A snippet from an earlier Keyquill export (the same "
                           "snippet, not one re-created by hand) whose name, text or shortcut changed shows "
                           "as Changed and replaces your copy; uncheck it to keep yours. Snippets with an "
                           "identical name, text and shortcut are skipped. Names are compared after "
                           "trimming surrounding whitespace. If an imported shortcut conflicts, select that "
                           "snippet and record a different combination.")),
        button(openSnippets, Action::openSnippets),
    };
}

// Mixes fixed cards with one whose body depends on the pasting state, "My clipboard changed". A
// change of the restore preference therefore changes this list and makes the view rebuild it.
QList<HelpElement> troubleshooting(const HelpTexts::Pasting& pasting) {
    // The check card and the report row carry no text: HelpView fills them from live state when it
    // draws them. The check card has to come first, because the view opens a separate layout at
    // that element and puts the rest into it. The problem cards have to stay next to each other,
    // since they share one grid that sits where the first of them stands; an element put between
    // two cards would appear below the whole grid.
    return {
        {Kind::checkCard, {}, {}, Action::none, {}},
        problem(QStringLiteral("The shortcut does nothing"),
                QStringLiteral("Keep Keyquill running and check the recorded combination. A warning means "
                               "another app may own it. Try Ctrl+Alt plus a letter.")),
        problem(QStringLiteral("Text is copied but not pasted"),
                QStringLiteral("Keyquill sends Ctrl+V through the XTEST extension of an X11 session. On "
                               "Wayland, log in to an X11 session and start Keyquill again.")),
        problem(QStringLiteral("My clipboard changed"), HelpTexts::clipboardChangedBody(pasting)),
        problem(
            QStringLiteral("Snippets disappeared after an update"),
            QStringLiteral("Use Import & Export to restore a backup. Snippets stay on this computer. Keep "
                           "your backup if loading or saving reports an error.")),
        {Kind::reportRow, {}, {}, Action::none, {}},
    };
}

// The first section is computed from the updater flag and the data folder; the other two are
// constant.
QList<HelpElement> privacy(const HelpContent::Inputs& inputs) {
    QList<HelpElement> elements{
        section(QStringLiteral("Storage, clipboard and exports"),
                HelpTexts::privacyStorageBody(inputs.updaterInstalled, inputs.dataFolder)),
        section(
            QStringLiteral("Statistics"),
            QStringLiteral("Statistics stores snippet ids, last known names, paste counts and dates only on "
                           "this computer, never snippet text or the app pasted into. A deleted snippet's "
                           "statistics are kept for a year after deletion. Usage is separate from snippet "
                           "imports and exports.")),
        section(QStringLiteral("Permission and diagnostics"),
                QStringLiteral("Paste permission lets Keyquill send Ctrl+V; it does not read the contents of "
                               "other apps. A diagnostic report contains only app and Linux versions, "
                               "permission state, snippet count and registration failures. Copying a report "
                               "sends nothing; you decide whether to share it.")),
    };
    // Without a policy address the topic ends after its three sections, so the reader meets no
    // dead link. This is the one element in these lists that fills the url field, and the optional
    // is dereferenced only after this test.
    if (inputs.privacyPolicyURL)
        elements.append({Kind::link,
                         QStringLiteral("Read hosted privacy policy"),
                         {},
                         Action::none,
                         *inputs.privacyPolicyURL});
    return elements;
}
} // namespace

// The inputs are passed for each topic, but the constant topics ignore them. A changed preference
// therefore leaves their lists equal to the ones before.
QList<HelpElement> HelpContent::elements(HelpTopic topic, const Inputs& inputs) {
    // The topic converts to its Kind here. There is no default case, so a compiler that checks
    // switches over enums can point out a newly added topic that has no builder.
    switch (topic) {
    case HelpTopic::gettingStarted:
        return gettingStarted();
    case HelpTopic::shortcuts:
        return choosingShortcuts();
    case HelpTopic::pasting:
        return pastingAndClipboard(inputs.pasting);
    case HelpTopic::transfers:
        return importAndExport();
    case HelpTopic::troubleshooting:
        return troubleshooting(inputs.pasting);
    case HelpTopic::privacy:
        return privacy(inputs);
    }
    // Reached only by a value outside the enumeration, which then shows as a topic without
    // elements.
    return {};
}
