/*
 * Holds which rows of an import file are chosen and derives the table rows, counts and texts from
 * that. Each change of the choice goes through setSelected, which stores it and calls rebuildRows;
 * that classifies the chosen rows against the library, merges their conflicts into m_rows and
 * emits rowsChanged. m_preview stays as it was read and is the base for each rebuild. apply passes
 * the preview and the chosen ids to the applier and leaves the selection as it is.
 */
#include "import_export/ImportSelection.h"

#include "library/SnippetStore.h"
#include "library/VersionStore.h"
#include "transfer/ImportApplier.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// The plural s goes at the end of the whole phrase, so the noun must form its plural that way: "1
// snippet", "0 snippets", "2 unusable shortcuts".
QString counted(qint64 count, const QString& noun) {
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The abbreviated date of the user's locale ("May 9, 2026"): the long form without the weekday and with
// the month's short name.
QString abbreviatedDate(double secondsSince2001) {
    // The seconds from the Unix epoch to the start of 2001 in UTC. An input of 0 is that midnight,
    // which a system time zone west of UTC shows as December 31, 2000.
    constexpr qint64 referenceOffset = 978307200;
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(
        qint64((secondsSince2001 + double(referenceOffset)) * 1000.0), QTimeZone::systemTimeZone());
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    // A long format of "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy" here and "MMM d, yyyy" below.
    // Where the weekday stands last, the space left before it is trimmed.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(moment.date(), format.trimmed());
}

} // namespace

ImportSelection::ImportSelection(ImportPreview preview, QString filename, SnippetStore& store,
                                 StatusCenter& statusBoard, Scheduler& clock, QObject* parent)
    : QObject(parent), m_preview(std::move(preview)), m_filename(std::move(filename)), m_store(store),
      m_statusBoard(statusBoard), m_clock(clock) {
    // Everything except the duplicates starts out chosen.
    for (const ImportPreview::Row& row : m_preview.rows) {
        if (!row.duplicate)
            m_selected.insert(row.id);
    }
    // Must come before rebuildRows, which writes conflicts into existing entries of m_rows and
    // adds none.
    m_rows = m_preview.rows;
    rebuildRows();
}

void ImportSelection::setSelected(const QSet<qint64>& selected) {
    m_selected = selected;
    // Listeners of this signal see the new set but still the old rows and count; those are current
    // once rowsChanged is emitted.
    emit selectedChanged();
    rebuildRows();
}

void ImportSelection::setRowSelected(qint64 rowID, bool chosen) {
    // Each call classifies all chosen rows again, so a change to many rows should go through
    // setSelected once.
    QSet<qint64> selected = m_selected;
    if (chosen)
        selected.insert(rowID);
    else
        selected.remove(rowID);
    setSelected(selected);
}

void ImportSelection::setClearConflicts(bool clear) {
    // Only stored for apply; the conflicts shown do not depend on it, so no rebuild follows.
    m_clearConflicts = clear;
    emit clearConflictsChanged();
}

QList<ImportPreview::Row> ImportSelection::makeRows(const ImportPreview& preview,
                                                    const QSet<qint64>& selected,
                                                    const QList<Snippet>& library) {
    QList<Snippet> chosen;
    // The classifier sees only the chosen rows and numbers them from 0, so this list leads back to
    // the preview. With rows 0, 2 and 3 chosen, classified row 1 is preview row 2.
    std::vector<qsizetype> positions;
    for (qsizetype position = 0; position < preview.rows.size(); ++position) {
        const ImportPreview::Row& row = preview.rows[position];
        if (!row.duplicate && selected.contains(row.id)) {
            chosen.append(preview.source(row));
            positions.push_back(position);
        }
    }
    const ImportPreview classified = ImportPreviewBuilder::buildImportPreview(
        chosen, library, std::nullopt, preview.writer == SnippetWriter::Windows);
    QList<ImportPreview::Row> rows = preview.rows;
    // Only the conflict is taken over; whether a row is a duplicate or changed stays as the
    // preview has it.
    for (const ImportPreview::Row& row : classified.rows)
        rows[positions[row.id]].conflict = row.conflict;
    return rows;
}

void ImportSelection::rebuildRows() {
    // makeRows, with the kept builder and without copying the rows that stay as they are.
    m_chosenSnippets.clear();
    m_chosenPositions.clear();
    for (qsizetype position = 0; position < m_preview.rows.size(); ++position) {
        const ImportPreview::Row& row = m_preview.rows[position];
        if (isChosen(row)) {
            // The two lists grow in step, so that a classified row's id finds its place in the
            // preview.
            m_chosenSnippets.append(m_preview.source(row));
            m_chosenPositions.push_back(position);
        }
    }
    // The previous rows are moved into the builder for reuse, so m_lastClassification must not be
    // read until the result is assigned.
    m_lastClassification =
        m_builder.classify(m_chosenSnippets, m_store.snippets(), std::nullopt,
                           m_preview.writer == SnippetWriter::Windows, std::move(m_lastClassification.rows));
    // Indexed by preview position; a chosen row without a conflict keeps an empty entry, which
    // clears an earlier one.
    std::vector<std::optional<QString>> conflicts(m_preview.rows.size());
    // as_const keeps the loop from detaching, and so copying, a list that is still shared.
    for (const ImportPreview::Row& row : std::as_const(m_lastClassification.rows))
        conflicts[m_chosenPositions[row.id]] = row.conflict;

    for (qsizetype position = 0; position < m_preview.rows.size(); ++position) {
        const ImportPreview::Row& read = m_preview.rows[position];
        // A row left out shows the conflict found when the file was read. A chosen row shows the
        // new result, so unticking one of two rows with the same shortcut can free the other.
        const std::optional<QString>& conflict = isChosen(read) ? conflicts[position] : read.conflict;
        // Written only when it differs, so that the rows stay shared with the preview until they must not.
        if (m_rows[position].conflict != conflict)
            m_rows[position].conflict = conflict;
    }
    // Not the size of m_selected, which may hold ids of duplicates or of no row at all.
    m_selectedCount = qint64(m_chosenPositions.size());
    emit rowsChanged();
}

qint64 ImportSelection::changedCount() const {
    qint64 count = 0;
    for (const ImportPreview::Row& row : m_rows) {
        // A row that is both changed and in conflict counts as a conflict only, as in summary.
        // Rows that are not chosen count too.
        if (row.changed && !row.conflict)
            ++count;
    }
    return count;
}

bool ImportSelection::historyWritable() const {
    return m_store.versions().writable();
}

bool ImportSelection::canImport() const {
    // The same two conditions under which apply goes ahead.
    return selectedCount() > 0 && !m_store.isReadOnly();
}

QString ImportSelection::title() const {
    return QStringLiteral("Import “") + m_filename + QStringLiteral("”");
}

QString ImportSelection::explanation() const {
    QString text;
    if (m_preview.exported)
        text = QStringLiteral("Exported on ") + abbreviatedDate(*m_preview.exported) + QStringLiteral(". ");
    text += QStringLiteral("Choose what to bring in; nothing is changed until you click Import.");
    // Each remark appears only when it has something to count, and brings its own leading space.
    if (m_preview.unbound >= 1)
        text += QLatin1Char(' ') + counted(m_preview.unbound, QStringLiteral("unusable shortcut")) +
                QStringLiteral(" will be imported without a shortcut.");
    if (m_preview.droppedExtraFields >= 1)
        text += QLatin1Char(' ') +
                counted(m_preview.droppedExtraFields, QStringLiteral("unsupported extra field")) +
                QStringLiteral(" dropped.");
    return text;
}

QString ImportSelection::summary() const {
    qint64 fresh = 0;
    qint64 conflicting = 0;
    for (const ImportPreview::Row& row : m_rows) {
        // The conflict is tested first, so no row is counted twice. Two new rows, one changed, one
        // skipped and one in conflict read "2 new · 1 changed · 1 duplicate skipped · 1
        // conflicting shortcut".
        if (row.conflict)
            ++conflicting;
        else if (!row.duplicate && !row.changed)
            ++fresh;
    }
    const QString separator = QStringLiteral(" · ");
    QString text = QString::number(fresh) + QStringLiteral(" new") + separator;
    // Only this part disappears at zero; the others are shown even as 0.
    if (const qint64 changed = changedCount(); changed >= 1)
        text += QString::number(changed) + QStringLiteral(" changed") + separator;
    text += counted(m_preview.skipped, QStringLiteral("duplicate")) + QStringLiteral(" skipped") + separator;
    return text + counted(conflicting, QStringLiteral("conflicting shortcut"));
}

QString ImportSelection::footer() const {
    const qint64 chosen = selectedCount();
    // Skipped here means every row not chosen, whether unticked or a duplicate, while summary
    // counts the duplicates alone. Of 10 rows with 7 chosen, this says 3.
    return tr("%1 selected · %2 skipped").arg(chosen).arg(qint64(m_preview.rows.size()) - chosen);
}

QString ImportSelection::importTitle() const {
    return QStringLiteral("Import ") + counted(selectedCount(), QStringLiteral("snippet"));
}

QString ImportSelection::historyNote() const {
    // Asked again on each call, so the promise about History matches what the store reports at
    // that moment.
    if (historyWritable())
        return QStringLiteral(
            "History keeps your current text and the imported text for changed snippets. The "
            "imported text is saved, so its shortcut pastes it right away. Edit ▸ Undo Import "
            "puts the old text and History back.");
    return QStringLiteral(
        "History can't be written, so your current text won't be kept. The imported text is "
        "saved, so its shortcut pastes it right away. Edit ▸ Undo Import puts the old text "
        "back.");
}

QString ImportSelection::changedNote() const {
    return historyWritable() ? changedNoteWritable : changedNoteNotWritable;
}

QString ImportSelection::rowName(const ImportPreview::Row& row) {
    return row.snippet.label.isEmpty() ? QStringLiteral("Untitled snippet") : row.snippet.label;
}

QString ImportSelection::keycapText(const ImportPreview::Row& row) {
    // Both parts are needed; a key without its modifiers, or the reverse, reads as no shortcut.
    if (row.snippet.keyCode && row.snippet.modifiers)
        return Snippet::shortcutDisplayString(*row.snippet.keyCode, *row.snippet.modifiers);
    return QStringLiteral("No shortcut");
}

QString ImportSelection::checkboxLabel(const ImportPreview::Row& row) {
    return QStringLiteral("Import ") + rowName(row);
}

QString ImportSelection::checkboxAccessibleLabel(const ImportPreview::Row& row) {
    // The status joins the label because the check box cell is read out by itself, apart from the
    // status column.
    return checkboxLabel(row) + QStringLiteral(", ") + row.statusLine();
}

std::optional<std::variant<ImportPreview, ImportError>>
ImportSelection::apply(ImportUndo::Capture* before) const {
    // Stops before an applier is built, so the store is not touched. A set that holds only ids of
    // duplicates counts as nothing chosen.
    if (selectedCount() == 0 || m_store.isReadOnly())
        return std::nullopt;
    ImportApplier applier(m_store, m_store.versions(), m_store.drafts(), m_statusBoard, m_clock);
    // The applier gets the preview as it was read, not m_rows with their current conflicts.
    return applier.applyImport(m_preview, m_selected, m_clearConflicts, m_filename, before);
}
