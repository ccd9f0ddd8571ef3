#pragma once

#include "library/Snippet.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

class StatusCenter;

// The Quick Picker's matching snippets as table rows. Every cell is worked out when the table asks for it,
// with the shortcut problems the status board holds at that moment.
class QuickPickerRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        // The shortcut as shown: its display string, or "No shortcut".
        shortcutTextRole = Qt::UserRole + 1,
        // Whether the snippet is in one of the board's problem sets (a bool).
        hasProblemRole,
    };

    static inline const QString columnIdentifier = QStringLiteral("snippet");

    explicit QuickPickerRowModel(const StatusCenter& statusCenter, QObject* parent = nullptr);

    qsizetype snippetCount() const { return qsizetype(m_positions.size()); }
    const Snippet& snippetAt(qsizetype row) const { return m_library.at(m_positions[size_t(row)]); }
    // Shows the snippets at `positions` of `library`, which the model keeps (shared, not copied) so the rows
    // stay as they were until the next call.
    void setRows(const QList<Snippet>& library, std::vector<qsizetype> positions);

    // The display name, ", shortcut ", then the spoken shortcut with its problem.
    QString rowDescription(const Snippet& snippet) const;
    bool hasProblem(const QUuid& id) const;
    static QString shortcutText(const Snippet& snippet);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const StatusCenter& m_statusCenter;
    QList<Snippet> m_library;
    std::vector<qsizetype> m_positions;
};
