/*
 * Writes and reads the export file. encode builds compact JSON by hand and lays it out over lines
 * in a second pass; decode walks a parsed node tree and stops at the first member that is missing
 * or malformed, leaving one sentence in errorDescription. The two date functions convert between
 * the text form and seconds from the reference date. The format tag and version are read but not
 * compared with the current ones, so a caller gets them as they stand in the file.
 */
#include "transfer/ExportFile.h"

#include "library/SnippetJSON.h"
#include "library/SnippetJSONValue.h"
#include "platform/SystemClock.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

const QString ExportFile::formatTag = QStringLiteral("keyquill-snippets");

namespace {

void appendIndent(QByteArray& out, int level) {
    out.append('\n');
    out.append(QByteArray(level * 2, ' '));
}

// Lays compact JSON out over lines, two spaces per level; strings and numbers are copied as they are.
QByteArray prettyPrinted(const QByteArray& compact) {
    // Expects valid JSON without spaces between tokens, as any it met would be copied. For
    // {"a":[],"b":[1]} the empty list stays on its line, while the 1 gets a line of its own behind
    // four spaces.
    QByteArray out;
    out.reserve(compact.size() + compact.size() / 2);
    int level = 0;
    bool inString = false;
    for (qsizetype index = 0; index < compact.size(); ++index) {
        const char c = compact.at(index);
        if (inString) {
            out.append(c);
            // The character after a backslash is copied along with it, so an escaped quote doesn't
            // end the string.
            if (c == '\\') {
                out.append(compact.at(++index));
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            out.append(c);
            break;
        case '{':
        case '[':
            out.append(c);
            // An empty object or list is closed at once, and the level stays as it was.
            if (index + 1 < compact.size() &&
                (compact.at(index + 1) == '}' || compact.at(index + 1) == ']')) {
                out.append(compact.at(++index));
                break;
            }
            appendIndent(out, ++level);
            break;
        case '}':
        case ']':
            // The level drops before the indent, so the bracket lines up with the line that opened
            // it.
            appendIndent(out, --level);
            out.append(c);
            break;
        case ',':
            out.append(c);
            appendIndent(out, level);
            break;
        case ':':
            out.append(" : ");
            break;
        default:
            out.append(c);
        }
    }
    out.append('\n');
    return out;
}

std::optional<SnippetJSONNode> requiredMember(const SnippetJSONNode& root, const char* name,
                                              SnippetJSONNode::Kind kind, const char* expectation,
                                              QString* errorDescription) {
    // Missing and wrong kind both give none but different sentences: a number under "format" is
    // reported as not text.
    const std::optional<SnippetJSONNode> member = root.member(QString::fromLatin1(name));
    if (member && member->kind() == kind)
        return member;
    if (errorDescription) {
        *errorDescription =
            QStringLiteral("The export file's \"%1\" member is %2.")
                .arg(QLatin1String(name), member ? QStringLiteral("not %1").arg(QLatin1String(expectation))
                                                 : QStringLiteral("missing"));
    }
    return std::nullopt;
}

} // namespace

QByteArray ExportFile::encode() const {
    QByteArray compact;
    // The members are written by hand in alphabetical order, which is what keeps the output
    // sorted. A new member has to go in at its sorted place.
    compact.append("{\"exported\":");
    SnippetJSONValue::appendJsonString(compact, exportDateText(exported));
    compact.append(",\"format\":");
    SnippetJSONValue::appendJsonString(compact, format);
    compact.append(",\"snippets\":");
    compact.append(SnippetJSON::encodeArray(snippets, true));
    compact.append(",\"version\":");
    compact.append(QByteArray::number(version));
    compact.append('}');
    return prettyPrinted(compact);
}

std::optional<ExportFile> ExportFile::decode(const SnippetJSONNode& root, QString* errorDescription) {
    using Kind = SnippetJSONNode::Kind;
    if (root.kind() != Kind::Object) {
        if (errorDescription)
            *errorDescription =
                QStringLiteral("The file is neither a Keyquill export nor a list of snippets.");
        return std::nullopt;
    }
    ExportFile file;
    const auto format = requiredMember(root, "format", Kind::String, "text", errorDescription);
    if (!format)
        return std::nullopt;
    file.format = format->string();
    // Doesn't go through requiredMember, because being a number isn't enough: it must also convert
    // to a whole one.
    const auto version = root.member(u"version");
    const std::optional<qint64> versionNumber = version ? version->integerValue() : std::nullopt;
    if (!versionNumber) {
        if (errorDescription)
            *errorDescription =
                version ? QStringLiteral("The export file's \"version\" member is not a whole number.")
                        : QStringLiteral("The export file's \"version\" member is missing.");
        return std::nullopt;
    }
    file.version = *versionNumber;
    const auto exported = requiredMember(root, "exported", Kind::String, "text", errorDescription);
    if (!exported)
        return std::nullopt;
    const std::optional<double> date = parseExportDate(exported->string());
    if (!date) {
        if (errorDescription)
            *errorDescription = QStringLiteral("Invalid export date.");
        return std::nullopt;
    }
    file.exported = *date;
    const auto snippets = requiredMember(root, "snippets", Kind::Array, "a list", errorDescription);
    if (!snippets)
        return std::nullopt;
    std::optional<QList<Snippet>> decoded = SnippetJSON::decodeArray(*snippets, errorDescription);
    if (!decoded)
        return std::nullopt;
    file.snippets = std::move(*decoded);
    // A missing writer and a null one both leave the field empty. Anything else must be a known
    // writer text, or the whole file is refused.
    if (const auto writer = root.member(u"writer"); writer && writer->kind() != Kind::Null) {
        file.writer =
            writer->kind() == Kind::String ? snippetWriterFromRawText(writer->string()) : std::nullopt;
        if (!file.writer) {
            if (errorDescription)
                *errorDescription =
                    QStringLiteral("The export file's \"writer\" member is not \"mac\" or \"windows\".");
            return std::nullopt;
        }
    }
    return file;
}

QString ExportFile::exportDateText(double date) {
    // Rounds down, also for moments before 1970: -0.5 becomes -1, where a plain cast would give 0
    // and a later second.
    const auto seconds = static_cast<qint64>(std::floor(date + SystemClock::referenceDateOffset));
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<double> ExportFile::parseExportDate(const QString& text) {
    // Groups 1 to 6 are the date and time, 7 the fraction with its dot, 8 the Z, and 9 to 11 the
    // sign, hours and minutes of an offset. Exactly one of Z and offset is present.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})[Tt](\d{2}):(\d{2}):(\d{2})(\.\d+)?(?:([Zz])|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern checks only digits; this turns away February 30 or hour 24.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    qint64 offset = 0;
    // Without a Z the offset groups are filled. They have their own limits, up to 23:59 either
    // way.
    if (!match.hasCaptured(8)) {
        if (number(10) > 23 || number(11) > 59)
            return std::nullopt;
        offset = (number(10) * 3600 + number(11) * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    // Local time minus offset gives UTC: 2001-01-01T02:00:00+02:00 has an offset of 7200 seconds
    // and ends up as 0, the reference date itself.
    const qint64 seconds = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch() - offset;
    // The captured ".25" is read as "0.25". It is added separately because the seconds are whole.
    const double fraction = match.hasCaptured(7) ? (QStringLiteral("0") + match.captured(7)).toDouble() : 0.0;
    return static_cast<double>(seconds) + fraction - SystemClock::referenceDateOffset;
}
