/*
 * Converts the preferences to a JSON object and back. Decoding is all or nothing: a required
 * member that is missing or of the wrong type, or a malformed shortcut, rejects the whole
 * document, while unknown members are ignored. encode() snaps the restore delay to one of the
 * fixed choices, but decode() returns the stored number as it is, so code that needs a valid
 * choice has to call normalizedRestoreDelay() on it.
 */
#include "preferences/PreferenceValues.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Integers as the stored form has them; a float is accepted only when it is a whole number in range.
std::optional<qint64> decodeInteger(const Json& value) {
    // is_number_integer() is also true for unsigned values, so these are excluded here and
    // range-checked below. The parser stores -5 as signed and 5 as unsigned.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        // Without this test 9223372036854775808, one above the largest qint64, would turn negative
        // in the cast.
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::isfinite(number) && number == std::trunc(number) && number >= -0x1p63 && number < 0x1p63)
            return qint64(number);
    }
    return std::nullopt;
}

std::optional<WindowShortcut> decodeShortcut(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    const auto keyCode = value.find("keyCode");
    const auto modifiers = value.find("modifiers");
    if (keyCode == value.end() || modifiers == value.end())
        return std::nullopt;
    const std::optional<qint64> decodedKeyCode = decodeInteger(*keyCode);
    const std::optional<qint64> decodedModifiers = decodeInteger(*modifiers);
    if (!decodedKeyCode || !decodedModifiers)
        return std::nullopt;
    return WindowShortcut{*decodedKeyCode, *decodedModifiers};
}

// Missing and null both mean no shortcut; anything else must be a whole shortcut.
bool decodeOptionalShortcut(const Json& object, const char* name, std::optional<WindowShortcut>& shortcut) {
    const auto member = object.find(name);
    if (member == object.end() || member->is_null()) {
        shortcut.reset();
        return true;
    }
    shortcut = decodeShortcut(*member);
    // A malformed shortcut leaves the field empty and returns false, so it is not mistaken for a
    // shortcut that was never set.
    return shortcut.has_value();
}

// Writes `flag` only on success. Numbers and strings are not converted: 1 is not taken as true.
bool decodeBool(const Json& object, const char* name, bool& flag) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_boolean())
        return false;
    flag = member->get<bool>();
    return true;
}

OrderedJson encodeShortcut(const WindowShortcut& shortcut) {
    OrderedJson object = OrderedJson::object();
    object["keyCode"] = shortcut.keyCode;
    object["modifiers"] = shortcut.modifiers;
    return object;
}

} // namespace

double PreferenceValues::normalizedRestoreDelay(double seconds) {
    // Values outside the range fall back to the default instead of the nearest end, so 3.0 does
    // not become 1.0. NaN needs the explicit test, as both comparisons are false for it.
    if (!std::isfinite(seconds) || seconds < 0.2 || seconds > 1.0)
        return defaultRestoreDelay;
    constexpr std::array<double, 4> choices{0.2, 0.35, 0.5, 1.0};
    double nearest = choices[0];
    // 0.4 gives 0.35, being 0.05 away from it and 0.1 from 0.5. The strict comparison keeps the
    // earlier, shorter choice when two distances are equal.
    for (double choice : choices) {
        if (std::abs(seconds - choice) < std::abs(seconds - nearest))
            nearest = choice;
    }
    return nearest;
}

QByteArray PreferenceValues::encode() const {
    // The ordered type writes members in the order they are assigned, so equal preferences encode
    // to the same bytes.
    OrderedJson object = OrderedJson::object();
    object["showMenuIcon"] = showMenuIcon;
    object["playSound"] = playSound;
    object["restoreClipboard"] = restoreClipboard;
    // Normalised first: a delay that is not finite would otherwise be written as null, and no later launch
    // could read the stored preferences back.
    object["restoreDelay"] = normalizedRestoreDelay(restoreDelay);
    // An unset shortcut is left out, which decode() reads back as no shortcut.
    if (windowShortcut)
        object["windowShortcut"] = encodeShortcut(*windowShortcut);
    if (quickPickerShortcut)
        object["quickPickerShortcut"] = encodeShortcut(*quickPickerShortcut);
    return QByteArray::fromStdString(object.dump());
}

std::optional<PreferenceValues> PreferenceValues::decode(QByteArrayView json) {
    // The last argument turns exceptions off: malformed or empty input yields a discarded value,
    // which the next line turns into nullopt.
    const Json document = Json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    PreferenceValues values;
    // A failure part way leaves `values` partly filled, but it is local and dropped, so callers
    // never see a mix of stored and default values.
    if (!decodeBool(document, "showMenuIcon", values.showMenuIcon) ||
        !decodeBool(document, "playSound", values.playSound) ||
        !decodeBool(document, "restoreClipboard", values.restoreClipboard))
        return std::nullopt;
    const auto delay = document.find("restoreDelay");
    if (delay == document.end() || !delay->is_number())
        return std::nullopt;
    // A whole number such as 1 is accepted too and becomes 1.0.
    values.restoreDelay = delay->get<double>();
    if (!decodeOptionalShortcut(document, "windowShortcut", values.windowShortcut) ||
        !decodeOptionalShortcut(document, "quickPickerShortcut", values.quickPickerShortcut))
        return std::nullopt;
    return values;
}
