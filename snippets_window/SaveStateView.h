#pragma once

#include "snippets_window/SnippetsWindowModel.h"

#include <QWidget>
#include <optional>

class DraftMark;
class QLabel;
class SaveFailureButton;
class StatusCenter;
class SymbolLabel;

// The save and version status: a paste problem above, then the library's failure (which opens its detail),
// the unsaved-changes line with its pencil, or a quiet check with the last save.
class SaveStateView : public QWidget {
    Q_OBJECT
public:
    enum class Form { failure, edited, saving, saved };

    SaveStateView(StatusCenter& status, AlertPresenter& alerts, QWidget* parent = nullptr);

    void setState(const SnippetsWindowModel::SaveState& state, const std::optional<QString>& versionStatus);

    static Form formFor(const SnippetsWindowModel::SaveState& state,
                        const std::optional<QString>& versionStatus);
    Form form() const { return m_form; }
    QString shownText() const;
    QString shownSymbol() const;
    QColor shownSymbolColour() const;
    QString pasteErrorText() const;
    // Opens the "Snippet library" alert with the failure's detail.
    void showDetails();
    SaveFailureButton& failureButton() const { return *m_failure; }

    // Each line as one line of text; narrower, the texts wrap.
    QSize sizeHint() const override;

private:
    void refresh();

    StatusCenter& m_status;
    AlertPresenter& m_alerts;
    SnippetsWindowModel::SaveState m_state;
    std::optional<QString> m_versionStatus;
    Form m_form = Form::saved;
    QLabel* m_pasteError;
    SaveFailureButton* m_failure;
    QWidget* m_edited;
    DraftMark* m_editedMark;
    QLabel* m_editedText;
    SymbolLabel* m_plain;
};
