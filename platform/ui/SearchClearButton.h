#pragma once

#include <QString>

class QLineEdit;

// The clear button a search field shows while it holds text. Qt makes it without a name, so readers say
// "button" alone; `enable` gives it one.
class SearchClearButton {
public:
    static inline const QString title = QStringLiteral("Clear search");

    // Turns the field's clear button on and names it.
    static void enable(QLineEdit& field);
};
