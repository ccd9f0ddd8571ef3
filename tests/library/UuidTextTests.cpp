/*
 * Checks that UuidText::parse() takes one spelling of a UUID, with hyphens, without braces and in
 * either case, and that UuidText::format() writes it in upper case. The second test feeds the
 * output of format() back into parse().
 */
#include "library/UuidText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

TEST(UuidText, ReadsOnlyTheBareFormInEitherCase) {
    const QUuid id = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}"));
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case& test : {
             Case{"0A1B2C3D-4E5F-6789-ABCD-EF0123456789", true},
             Case{"0a1b2c3d-4e5f-6789-abcd-ef0123456789", true},
             Case{"0a1B2c3D-4E5f-6789-aBcD-Ef0123456789", true},
             Case{"{0A1B2C3D-4E5F-6789-ABCD-EF0123456789}", false},
             Case{"0A1B2C3D4E5F6789ABCDEF0123456789", false},
             Case{"0A1B2C3D-4E5F-6789-ABCD-EF012345678", false},
             Case{"0A1B2C3D-4E5F-6789-ABCD-EF01234567890", false},
             Case{"0A1B2C3D-4E5F-6789-ABCDE-F0123456789", false},
             Case{"0A1B2C3D-4E5F-6789-ABCD-EF012345678G", false},
             Case{"0A1B2C3D 4E5F-6789-ABCD-EF0123456789", false},
             Case{"", false},
         }) {
        SCOPED_TRACE(test.text);
        const std::optional<QUuid> parsed = UuidText::parse(QString::fromLatin1(test.text));
        EXPECT_EQ(parsed.has_value(), test.accepted);
        if (parsed) {
            EXPECT_EQ(*parsed, id);
        }
    }
    // A full-width digit or a letter beyond ASCII is no hex digit.
    EXPECT_FALSE(UuidText::parse(u"\uFF10A1B2C3D-4E5F-6789-ABCD-EF012345678"_qs).has_value());
    // Both texts are 36 characters long, so only the odd character can get them refused. Cut down
    // to eight bits, U+0130 would become the digit 0 and be accepted.
    EXPECT_FALSE(UuidText::parse(u"0A1B2C3D-4E5F-6789-ABCD-EF012345678\u0130"_qs).has_value());
}

TEST(UuidText, WritesUpperCaseAndReadsBackWhatItWrote) {
    EXPECT_EQ(UuidText::format(QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6789-abcd-ef0123456789}"))),
              QStringLiteral("0A1B2C3D-4E5F-6789-ABCD-EF0123456789"));
    // The null id has a text too, not an empty string.
    EXPECT_EQ(UuidText::format(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
    QRandomGenerator random(7);
    for (int round = 0; round < 1000; ++round) {
        QUuid id;
        // This fills all 16 bytes as four 32-bit numbers, so ids with any version or variant bits
        // must survive. The fixed seed repeats the same ids on each run.
        random.fillRange(reinterpret_cast<quint32*>(&id), sizeof(QUuid) / sizeof(quint32));
        const QString text = UuidText::format(id);
        EXPECT_EQ(text, id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(UuidText::parse(text), id);
    }
}

} // namespace
