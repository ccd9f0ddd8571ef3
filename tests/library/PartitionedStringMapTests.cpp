/*
 * Checks that a string map split into parts by key prefix still acts as one sorted map with value
 * semantics: iteration follows whole keys, copies do not affect each other, and equality depends
 * on the entries alone.
 */
#include "library/PartitionedStringMap.h"

#include <gtest/gtest.h>

namespace {

QList<QString> iterated(const PartitionedStringMap<int>& map) {
    QList<QString> keys;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        keys.append(entry.key() + "=" + QString::number(entry.value()));
    return keys;
}

} // namespace

TEST(PartitionedStringMapTest, IteratesInKeyOrderAcrossParts) {
    // Keys shorter than a part's prefix, and keys holding the character that a missing one stands for.
    const QString nul(QChar(u'\0'));
    PartitionedStringMap<int> map{{"B1", 1}, {"A", 2},  {"", 3},  {"AB", 4},           {"A0-long", 5},
                                  {"ü", 6},  {"B0", 7}, {nul, 8}, {"A" + nul + "z", 9}};
    // "A" comes before "A" with a NUL and "z", and the empty key before a lone NUL, although
    // padding makes their prefixes alike. The ü sorts last because its code unit is above the
    // ASCII letters.
    EXPECT_EQ(iterated(map), (QList<QString>{"=3", nul + "=8", "A=2", "A" + nul + "z=9", "A0-long=5", "AB=4",
                                             "B0=7", "B1=1", "ü=6"}));
    EXPECT_EQ(map.keys(), (QList<QString>{"", nul, "A", "A" + nul + "z", "A0-long", "AB", "B0", "B1", "ü"}));
    EXPECT_EQ(map.size(), 9);
    EXPECT_TRUE(iterated(PartitionedStringMap<int>()).isEmpty());
}

TEST(PartitionedStringMapTest, CopiesAreIndependentAndCompareByContent) {
    PartitionedStringMap<int> original{{"AA1", 1}, {"AA2", 2}, {"BB1", 3}};
    PartitionedStringMap<int> copy = original;
    copy["AA1"] = 10;
    copy["CC1"] = 4;
    copy.remove("BB1");
    copy.remove("missing");
    EXPECT_EQ(original.value("AA1"), 1);
    EXPECT_TRUE(original.contains("BB1"));
    EXPECT_FALSE(original.contains("CC1"));
    EXPECT_EQ(original.size(), 3);
    // Three entries, plus CC1, minus BB1; removing a key that is not there changes nothing.
    EXPECT_EQ(copy.size(), 3);
    EXPECT_EQ(copy.find("missing"), nullptr);

    // A part emptied and refilled leaves maps with the same entries equal.
    copy.insert("AA1", 1);
    copy.remove("CC1");
    copy.insert("BB1", 3);
    EXPECT_EQ(copy, original);
    copy.remove("BB1");
    EXPECT_NE(copy, original);
    // The left map once held BB1 and the right one never did, and the right one was filled in
    // another order. Neither may count.
    EXPECT_EQ(copy, (PartitionedStringMap<int>{{"AA2", 2}, {"AA1", 1}}));
}
