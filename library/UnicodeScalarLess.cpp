#include "library/UnicodeScalarLess.h"

#include <algorithm>

namespace {

// Moves surrogates above the rest of the BMP so UTF-16 units sort in code point order.
char16_t codePointOrder(char16_t unit) {
    if (unit < 0xD800)
        return unit;
    return unit >= 0xE000 ? static_cast<char16_t>(unit - 0x800) : static_cast<char16_t>(unit + 0x2000);
}

} // namespace

bool UnicodeScalarLess::operator()(const QString& left, const QString& right) const {
    const char16_t* leftUnits = reinterpret_cast<const char16_t*>(left.utf16());
    const char16_t* rightUnits = reinterpret_cast<const char16_t*>(right.utf16());
    const qsizetype common = std::min(left.size(), right.size());
    const auto [leftDiffers, rightDiffers] = std::mismatch(leftUnits, leftUnits + common, rightUnits);
    if (leftDiffers != leftUnits + common)
        return codePointOrder(*leftDiffers) < codePointOrder(*rightDiffers);
    return left.size() < right.size();
}
