#pragma once

#include <QString>

// Orders strings by Unicode scalar value (code point), not by UTF-16 unit.
struct UnicodeScalarLess {
    bool operator()(const QString& left, const QString& right) const;
};
