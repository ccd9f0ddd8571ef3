#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>
#include <optional>

// Icons and type names for the file dialogs from a file's name and kind alone. Qt's own provider guesses a
// type from a file's first bytes on the GUI thread, and reading a FIFO, a device such as /proc/kmsg or a
// stalled network file never ends: one such file in a listed folder would freeze the whole program.
class NameBasedIconProvider : public QFileIconProvider {
public:
    NameBasedIconProvider();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    // The type that the name alone gives; none when the name tells nothing.
    std::optional<QMimeType> typeByName(const QFileInfo& info) const;

    QMimeDatabase m_types;
};
