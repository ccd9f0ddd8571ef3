#pragma once

#include "library/Decimal.h"
#include "library/UnicodeScalarLess.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <map>
#include <memory>
#include <variant>
#include <vector>

// A JSON value as snippet data holds it. Numbers keep the text they were read from.
class SnippetJSONValue {
public:
    enum class Kind { String, Number, FloatingPoint, Bool, Array, Object, Null };
    using Array = std::vector<SnippetJSONValue>;
    using Object = std::map<QString, SnippetJSONValue, UnicodeScalarLess>;

    static SnippetJSONValue fromString(QString value);
    static SnippetJSONValue fromNumber(Decimal value);
    static SnippetJSONValue fromFloatingPoint(double value);
    // Keeps the number's text so that it is written back digit for digit.
    static SnippetJSONValue fromFloatingPoint(double value, QByteArray literal);
    static SnippetJSONValue fromBool(bool value);
    static SnippetJSONValue fromArray(Array value);
    static SnippetJSONValue fromObject(Object value);
    static SnippetJSONValue null();

    SnippetJSONValue() = default; // null

    Kind kind() const { return m_kind; }
    // Each accessor answers an empty value when the kind differs.
    const QString& string() const;
    const Decimal& number() const;
    double floatingPoint() const;
    bool boolean() const;
    const Array& array() const;
    const Object& object() const;

    // 0 for scalars; 1 plus the deepest element or member for arrays and objects.
    int depth() const;
    // Same kind and equal payloads; strings by canonical equivalence, a NaN equals nothing.
    bool operator==(const SnippetJSONValue& other) const;
    static bool objectsEqual(const Object& left, const Object& right);

    QByteArray toCompactJson() const;
    void appendCompactJson(QByteArray& out) const;
    static void appendJsonString(QByteArray& out, QStringView text);

private:
    struct FloatingPointValue {
        double value = 0;
        QByteArray literal;
    };
    using Storage = std::variant<std::monostate, QString, Decimal, FloatingPointValue, bool,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Object>>;

    SnippetJSONValue(Kind kind, Storage storage) : m_kind(kind), m_storage(std::move(storage)) {}

    Kind m_kind = Kind::Null;
    Storage m_storage;
};
