#pragma once

#include <QObject>

// Tells when the application's palette has changed (the desktop went from light to dark, say). Widgets whose
// own palette or style sheet sets every colour hear nothing of it themselves; this one watch hears it for
// them.
class ApplicationPaletteWatch : public QObject {
    Q_OBJECT
public:
    // The watch of the running application, made at its first use.
    static ApplicationPaletteWatch& instance();

signals:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ApplicationPaletteWatch();
};
