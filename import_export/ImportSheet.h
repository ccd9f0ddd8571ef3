#pragma once

#include <QWidget>
#include <functional>

class ImportRowModel;
class ImportSelection;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// The preview of an import: what the file holds, a row per snippet to tick or untick, the option for
// conflicting shortcuts, and Cancel and Import.
class ImportSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 760;
    static constexpr int maximumListHeight = 260;

    ImportSheet(ImportSelection& model, std::function<void()> cancel, std::function<void()> confirm,
                QWidget* parent = nullptr);

    ImportSelection& model() const { return m_model; }
    QTableView& list() const { return *m_list; }
    QPushButton& importButton() const { return *m_importButton; }
    QPushButton& cancelButton() const { return *m_cancelButton; }
    QCheckBox& option() const { return *m_option; }
    const QLabel& summaryLabel() const { return *m_summary; }
    const QLabel& footerLabel() const { return *m_footer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeListBox();
    QWidget* makeButtons();
    // The texts that follow the selection and the history's state.
    void refresh();

    ImportSelection& m_model;
    std::function<void()> m_cancel;
    std::function<void()> m_confirm;
    ImportRowModel* m_rows = nullptr;
    QLabel* m_summary = nullptr;
    QTableView* m_list = nullptr;
    QLabel* m_historyNote = nullptr;
    QCheckBox* m_option = nullptr;
    QLabel* m_footer = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_importButton = nullptr;
};
