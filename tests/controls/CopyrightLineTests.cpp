#include "controls/BuildInfo.h"
#include "controls/CopyrightLine.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Takes a QVariant so that a case can also pass a notice that is not a string, such as the number
// 2025.
QVariantMap noticeOf(const QVariant& notice) {
    return {{BuildInfo::copyrightKey, notice}};
}

TEST(CopyrightLine, TakesTheFourDigitYearAfterTheSignAndNamesTheMakerItself) {
    struct Case {
        QVariantMap info;
        QString expected;
    };
    // The year is four digits standing alone after the first sign, with blanks or tabs between
    // them allowed but no line break. So "©2025 Y" gives 2025, while "© 2024-2025 Y" and "© 99 Y"
    // give just the full stop. Digits of another script are kept as written, and the maker's name
    // does not come from the notice.
    const std::vector<Case> cases = {
        {noticeOf(u"X © 2025 Y Z."_qs), u". © 2025 Ostrevane"_qs},
        {noticeOf(u"X ©2025 Y"_qs), u". © 2025 Ostrevane"_qs},
        {noticeOf(u"Copyright ©\t 2026 \t"_qs), u". © 2026 Ostrevane"_qs},
        {noticeOf(u"© 2024 Y © 1999 Z"_qs), u". © 2024 Ostrevane"_qs},
        {noticeOf(u"© ٢٠٢٥ Y"_qs), u". © ٢٠٢٥ Ostrevane"_qs},
        {noticeOf(u"© 2024-2025 Y"_qs), u"."_qs},
        {noticeOf(u"© 99 Y"_qs), u"."_qs},
        {noticeOf(u"© 20x5 Y"_qs), u"."_qs},
        {noticeOf(u"Copyright 2025 Y"_qs), u"."_qs},
        {noticeOf(u"Copyright ©   "_qs), u"."_qs},
        {noticeOf(u"© \n2025 Y"_qs), u"."_qs},
        {noticeOf(2025), u"."_qs},
        {QVariantMap(), u"."_qs},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.info.value(BuildInfo::copyrightKey).toString().toStdString());
        EXPECT_EQ(copyrightLine(test.info), test.expected);
    }
}

TEST(BuildInfo, GivesTheProjectVersionAndTheSourcesCommitCountAsTheBuildNumber) {
    const QVariantMap info = BuildInfo::mainBundleInfo();
    EXPECT_EQ(appShortVersion(), QStringLiteral(KEYQUILL_VERSION));
    EXPECT_EQ(info.value(BuildInfo::shortVersionKey), QStringLiteral(KEYQUILL_VERSION));
    QProcess git;
    git.setWorkingDirectory(QStringLiteral(KEYQUILL_SOURCE_DIR));
    git.start(QStringLiteral("git"),
              {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD")});
    // This also holds when git could not be started. The output is then empty, toInt gives 0, and
    // the check below stops the test.
    ASSERT_TRUE(waitUntil([&] { return git.state() == QProcess::NotRunning; }));
    const QString commits = QString::fromUtf8(git.readAllStandardOutput()).trimmed();
    ASSERT_GT(commits.toInt(), 0);
    // Counted when the build was configured: the source has at most gained commits since.
    bool isNumber = false;
    const int built = appBuildNumber().toInt(&isNumber);
    EXPECT_TRUE(isNumber) << appBuildNumber().toStdString();
    EXPECT_GT(built, 0);
    EXPECT_LE(built, commits.toInt());
    // The notice the build carries yields its year.
    EXPECT_TRUE(copyrightLine(info).startsWith(u". © "_qs)) << copyrightLine(info).toStdString();
    EXPECT_TRUE(BuildInfo::makerSite().isValid());
    EXPECT_FALSE(BuildInfo::makerSite().host().isEmpty());

    EXPECT_EQ(BuildInfo::textOrUnknown({}, BuildInfo::buildNumberKey), "Unknown");
    // The number 42 is not text, so it counts as unknown just like a missing key.
    EXPECT_EQ(BuildInfo::textOrUnknown({{BuildInfo::buildNumberKey, 42}}, BuildInfo::buildNumberKey),
              "Unknown");
    EXPECT_EQ(BuildInfo::textOrUnknown({{BuildInfo::buildNumberKey, u"421"_qs}}, BuildInfo::buildNumberKey),
              "421");
}

} // namespace
