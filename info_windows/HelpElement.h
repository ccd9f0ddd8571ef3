#pragma once

#include <QString>
#include <QUrl>

// One element of a Help topic, as data: a titled section, a button, a link, or one of the Troubleshooting
// parts. One renderer draws them all.
struct HelpElement {
    enum class Kind { section, button, link, checkCard, problemCard, reportRow };
    enum class Action { none, openPermissionHelp, openSnippets, showWelcome };

    Kind kind = Kind::section;
    QString title;
    QString body;
    Action action = Action::none;
    QUrl url;

    bool operator==(const HelpElement&) const = default;
};
