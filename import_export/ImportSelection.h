#pragma once

#include "transfer/ImportError.h"
#include "transfer/ImportPreview.h"
#include "transfer/ImportPreviewBuilder.h"
#include "transfer/ImportUndo.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

class Scheduler;
class SnippetStore;
class StatusCenter;

// The rows of an import file that the user chooses to bring in, with the conflicts among the chosen rows
// and the library worked out again on every change of the choice.
class ImportSelection : public QObject {
    Q_OBJECT
public:
    static inline const QString optionText =
        QStringLiteral("Clear the shortcut on conflicting snippets so I can pick a new one");
    static inline const QString changedNoteWritable = QStringLiteral("Your current text is kept in History.");
    static inline const QString changedNoteNotWritable =
        QStringLiteral("History can't be written, so your current text won't be kept.");

    ImportSelection(ImportPreview preview, QString filename, SnippetStore& store, StatusCenter& statusBoard,
                    Scheduler& clock, QObject* parent = nullptr);

    const QUuid& id() const { return m_id; }
    const ImportPreview& preview() const { return m_preview; }
    const QString& filename() const { return m_filename; }
    SnippetStore& store() const { return m_store; }

    const QSet<qint64>& selected() const { return m_selected; }
    // Stores the set and then classifies the chosen rows again.
    void setSelected(const QSet<qint64>& selected);
    void setRowSelected(qint64 rowID, bool chosen);
    bool clearConflicts() const { return m_clearConflicts; }
    void setClearConflicts(bool clear);
    const QList<ImportPreview::Row>& rows() const { return m_rows; }

    // The preview's rows, with each chosen row's conflict found again among the chosen rows and the library.
    static QList<ImportPreview::Row> makeRows(const ImportPreview& preview, const QSet<qint64>& selected,
                                              const QList<Snippet>& library);

    qint64 selectedCount() const { return m_selectedCount; }
    qint64 changedCount() const;
    bool isChosen(const ImportPreview::Row& row) const {
        return !row.duplicate && m_selected.contains(row.id);
    }
    bool historyWritable() const;
    bool canImport() const;

    QString title() const;
    QString explanation() const;
    QString summary() const;
    QString footer() const;
    QString importTitle() const;
    QString historyNote() const;
    QString changedNote() const;

    static QString rowName(const ImportPreview::Row& row);
    static QString keycapText(const ImportPreview::Row& row);
    static QString checkboxLabel(const ImportPreview::Row& row);
    static QString checkboxAccessibleLabel(const ImportPreview::Row& row);

    // None when nothing is chosen or the library is read-only. `before`, when given, receives what the
    // import's first undo step puts back.
    std::optional<std::variant<ImportPreview, ImportError>>
    apply(ImportUndo::Capture* before = nullptr) const;

signals:
    void selectedChanged();
    void clearConflictsChanged();
    void rowsChanged();

private:
    void rebuildRows();

    QUuid m_id = QUuid::createUuid();
    ImportPreview m_preview;
    QString m_filename;
    SnippetStore& m_store;
    StatusCenter& m_statusBoard;
    Scheduler& m_clock;
    QSet<qint64> m_selected;
    bool m_clearConflicts = true;
    QList<ImportPreview::Row> m_rows;
    qint64 m_selectedCount = 0;
    // Kept for the life of the sheet: it keeps the library's match keys, and its last classification lends
    // its rows to the next one.
    ImportPreviewBuilder m_builder;
    ImportPreview m_lastClassification;
    QList<Snippet> m_chosenSnippets;
    std::vector<qsizetype> m_chosenPositions;
};
