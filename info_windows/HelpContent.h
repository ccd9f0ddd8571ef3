#pragma once

#include "info_windows/HelpElement.h"
#include "info_windows/HelpTexts.h"
#include "info_windows/HelpTopic.h"

#include <QList>
#include <QUrl>
#include <optional>

// What each Help topic holds, in order.
class HelpContent {
public:
    struct Inputs {
        HelpTexts::Pasting pasting;
        bool updaterInstalled = false;
        std::optional<QUrl> privacyPolicyURL;
        // Where the library is kept, as Privacy names it.
        QString dataFolder;
    };

    static QList<HelpElement> elements(HelpTopic topic, const Inputs& inputs);
};
