#include "import_export/ImportWindow.h"

#include "import_export/ImportSheet.h"

#include <QVBoxLayout>

ImportWindow::ImportWindow(ImportSelection& selection, QWidget* snippetsWindow, std::function<void()> cancel,
                           std::function<void()> confirm)
    : QDialog(snippetsWindow), m_cancel(std::move(cancel)) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sheet = new ImportSheet(
        selection, [this] { reject(); }, std::move(confirm), this);
    layout->addWidget(m_sheet);
    if (snippetsWindow != nullptr) {
        setWindowModality(Qt::WindowModal);
        setWindowTitle(standaloneTitle);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        setWindowModality(Qt::NonModal);
        setWindowTitle(standaloneTitle);
        // A title bar only: no close, minimise or resize control.
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setFixedSize(standaloneWidth, standaloneHeight);
    }
}

void ImportWindow::dismiss() {
    m_dismissed = true;
    close();
}

void ImportWindow::reject() {
    // Whatever closes the window, Cancel included, ends the import; a window manager may close even a window
    // without a close button.
    if (!m_dismissed) {
        m_dismissed = true;
        m_cancel();
    }
    QDialog::reject();
}
