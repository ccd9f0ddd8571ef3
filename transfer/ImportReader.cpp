/*
 * Turns a chosen file into an import preview or into the first failure met. A read-only library is
 * refused before the file is touched; then the bytes from readImportFile go to previewImportData,
 * which needs only them and a list of library snippets. A root array is taken as a bare list of
 * snippets, while any other root must pass headerFailure before ExportFile decodes it. Both routes
 * end in ImportPreviewBuilder.
 */
#include "transfer/ImportReader.h"

#include "library/SnippetJSON.h"
#include "library/SnippetJSONReader.h"
#include "library/SnippetStore.h"
#include "transfer/ExportFile.h"
#include "transfer/ImportPreviewBuilder.h"

#include <QFile>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the file however reading ends; an error while closing is of no interest.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : m_descriptor(descriptor) {}
    ~OpenFile() { ::close(m_descriptor); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int descriptor() const { return m_descriptor; }

private:
    int m_descriptor;
};

// The file's own format text, cut to fit an error message. Graphemes are counted rather than
// UTF-16 units, so the cut never splits a surrogate pair or parts a letter from its combining
// marks. With 41 graphemes the loop returns at the 40th boundary; with 39 it runs out and the
// whole text is returned.
QString shownFormat(const QString& format) {
    const QString visible = ImportReader::removingControlCharacters(format);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, visible);
    int count = 0;
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == ImportReader::shownFormatLength)
            return visible.left(graphemes.position());
    }
    return visible;
}

// The header: format tag, version and writer, read before the snippets.
std::optional<ImportFailure> headerFailure(const SnippetJSONNode& root) {
    using Kind = SnippetJSONNode::Kind;
    if (root.kind() != Kind::Object)
        return ImportFailure::decoding(
            QStringLiteral("The file is neither a Keyquill export nor a list of snippets."));
    const auto format = root.member(u"format");
    if (!format)
        return ImportFailure::decoding(QStringLiteral("The export file's \"format\" member is missing."));
    if (format->kind() != Kind::String)
        return ImportFailure::decoding(QStringLiteral("The export file's \"format\" member is not text."));
    const auto version = root.member(u"version");
    if (!version)
        return ImportFailure::decoding(QStringLiteral("The export file's \"version\" member is missing."));
    const std::optional<qint64> number = version->integerValue();
    if (!number)
        return ImportFailure::decoding(
            QStringLiteral("The export file's \"version\" member is not a whole number."));
    // The writer may be absent, but one that is present must be text naming a known writer.
    if (const auto writer = root.member(u"writer")) {
        if (writer->kind() != Kind::String || !snippetWriterFromRawText(writer->string()))
            return ImportFailure(ImportError::unrecognisedWriter());
    }
    if (format->string() != ExportFile::formatTag)
        return ImportFailure(ImportError::wrongFormat(shownFormat(format->string())));
    // Compared only once the tag has matched, so a foreign format is reported as such whatever
    // version number it carries.
    if (*number > ExportFile::currentVersion)
        return ImportFailure(ImportError::unsupportedVersion(*number));
    return std::nullopt;
}

} // namespace

std::variant<ImportPreview, ImportFailure> ImportReader::previewImport(const QString& fileURL) const {
    if (m_store.isReadOnly())
        return ImportFailure(ImportError::libraryReadOnly());
    std::variant<QByteArray, ImportFailure> data = readImportFile(fileURL);
    if (auto* failure = std::get_if<ImportFailure>(&data))
        return *failure;
    return previewImportData(std::get<QByteArray>(std::move(data)), m_store.snippets());
}

std::variant<QByteArray, ImportFailure> ImportReader::readImportFile(const QString& fileURL) {
    // Not blocking: a pipe without a writer would otherwise hold the open, and a device the read.
    const int descriptor =
        ::open(QFile::encodeName(fileURL).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return ImportFailure::fileSystem(errno);
    // Owns the descriptor from here on, so every return below closes it; errno is copied into the
    // failure before that close can change it.
    const OpenFile file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return ImportFailure::fileSystem(errno);
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return ImportFailure::fileSystem(QStringLiteral("That is a pipe or a socket, not a file."));

    QByteArray buffer;
    char chunk[65'536];
    // Asking for one byte beyond the limit tells a file of exactly 5,242,880 bytes from a larger
    // one without reading the rest. At the limit the last request is for 1 byte: getting none ends
    // the loop and the file passes, getting one refuses it.
    while (buffer.size() <= maximumImportBytes) {
        const size_t wanted = std::min<qint64>(sizeof chunk, maximumImportBytes + 1 - buffer.size());
        const ssize_t count = ::read(descriptor, chunk, wanted);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return ImportFailure::fileSystem(errno);
        }
        if (count == 0)
            break;
        buffer.append(chunk, count);
    }
    if (buffer.size() > maximumImportBytes)
        return ImportFailure(ImportError::fileTooLarge(buffer.size()));
    return buffer;
}

std::variant<ImportPreview, ImportFailure> ImportReader::previewImportData(QByteArray data,
                                                                           const QList<Snippet>& library) {
    QString parseError;
    const std::optional<SnippetJSONDocument> document =
        SnippetJSONReader::parse(std::move(data), &parseError);
    if (!document)
        return ImportFailure::decoding(parseError);
    const SnippetJSONNode root = document->root();
    if (root.kind() == SnippetJSONNode::Kind::Array) {
        // A list that fails to decode falls through, and headerFailure then refuses the array as
        // neither an export nor a list. A bare list has no header to give an export time or a
        // writer, hence the empty time and false.
        if (std::optional<QList<Snippet>> snippets = SnippetJSON::decodeArray(root, nullptr))
            return ImportPreviewBuilder::buildImportPreview(*snippets, library, std::nullopt, false);
    }
    if (std::optional<ImportFailure> failure = headerFailure(root))
        return *failure;
    QString decodingError;
    const std::optional<ExportFile> file = ExportFile::decode(root, &decodingError);
    if (!file)
        return ImportFailure::decoding(decodingError);
    return ImportPreviewBuilder::buildImportPreview(file->snippets, library, file->exported,
                                                    file->writer == SnippetWriter::Windows);
}

QString ImportReader::removingControlCharacters(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    // Walks whole code points, because a character outside the basic plane is two surrogates in
    // UTF-16 and neither half gives its category.
    for (const char32_t scalar : text.toUcs4()) {
        const QChar::Category category = QChar::category(scalar);
        if (category != QChar::Other_Control && category != QChar::Other_Format)
            kept.append(QString::fromUcs4(&scalar, 1));
    }
    return kept;
}
