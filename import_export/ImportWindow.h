#pragma once

#include <QDialog>
#include <functional>

class ImportSelection;
class ImportSheet;

// Holds the import sheet: window-modal over the Snippets window, or a window of its own titled "Import
// Snippets" when that window is not shown. Escape, the window manager's close and Cancel all cancel.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString standaloneTitle = QStringLiteral("Import Snippets");
    static constexpr int standaloneWidth = 760;
    static constexpr int standaloneHeight = 560;

    // Over `snippetsWindow` as a sheet, or stand-alone when it is null.
    ImportWindow(ImportSelection& selection, QWidget* snippetsWindow, std::function<void()> cancel,
                 std::function<void()> confirm);

    ImportSheet& sheet() const { return *m_sheet; }
    // Closes the window without cancelling: the flow is done with it.
    void dismiss();

    void reject() override;

private:
    ImportSheet* m_sheet = nullptr;
    std::function<void()> m_cancel;
    bool m_dismissed = false;
};
