#pragma once

#include <QString>

// Text equality as people read it: canonically equivalent texts are equal ("é" == "e\u0301").
class CanonicalText {
public:
    static bool equal(const QString& left, const QString& right);
};
