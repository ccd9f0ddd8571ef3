/*
 * Settles identical texts and differing pure-ASCII texts first, so decomposed copies are built
 * just for differing pairs in which at least one text has a non-ASCII character.
 */
#include "library/CanonicalText.h"

#include <algorithm>

namespace {

bool isAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

bool CanonicalText::equal(const QString& left, const QString& right) {
    if (left == right)
        return true;
    // Different ASCII texts have no other canonical form.
    if (isAscii(left) && isAscii(right))
        return false;
    return left.normalized(QString::NormalizationForm_D) == right.normalized(QString::NormalizationForm_D);
}
