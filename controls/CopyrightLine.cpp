#include "controls/CopyrightLine.h"

#include "controls/BuildInfo.h"

#include <algorithm>

namespace {

bool isSpaceOrTab(QChar character) {
    // Line breaks stay: only spaces and tabs surround the year.
    return character.category() == QChar::Separator_Space || character == QLatin1Char('\t');
}

QStringView trimmedOfSpacesAndTabs(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

} // namespace

QString copyrightLine(const QVariantMap& info) {
    const QString bare = QStringLiteral(".");
    const QVariant notice = info.value(BuildInfo::copyrightKey);
    if (notice.typeId() != QMetaType::QString)
        return bare;
    const QString text = notice.toString();
    const qsizetype sign = text.indexOf(QChar(0x00A9));
    if (sign < 0)
        return bare;
    // The views here point into `text`, which has to stay alive and unchanged until the year is
    // copied by toString().
    const QStringView rest = trimmedOfSpacesAndTabs(QStringView(text).mid(sign + 1));
    const QList<QStringView> pieces = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return bare;
    const QStringView year = pieces.front();
    // The whole first word must be the year: "© 1234 Name" passes, while "© 1234, Name" gives the
    // five characters "1234," and falls back to ".".
    const bool isYear = year.size() == 4 &&
                        std::all_of(year.begin(), year.end(), [](QChar digit) { return digit.isNumber(); });
    if (!isYear)
        return bare;
    return QStringLiteral(". \u00A9 ") + year.toString() + QStringLiteral(" Ostrevane");
}
