/*
 * Builds the form for one of three panes and keeps its controls in step with the preferences
 * model. A user's click copies the model's values, changes one field and hands the whole set back;
 * the model's signals then lead to refresh, which writes the stored state into the controls. The
 * controls are therefore never the source of truth. Only the chosen pane's controls are created,
 * so the pointers of the other two forms stay null and refresh tests for that.
 */
#include "settings_window/PreferencesView.h"

#include "controls/CaptionLabel.h"
#include "platform/AppUpdater.h"
#include "platform/desktop/XdgAutostartEntry.h"
#include "preferences/PreferencesModel.h"
#include "settings_window/FormSection.h"
#include "settings_window/HistorySettingsSection.h"
#include "settings_window/WindowShortcutRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One of the two window shortcuts, as the Shortcuts pane shows it.
struct ShortcutRowTexts {
    // A pointer to member, so the same loop can read, store and clear either shortcut without
    // knowing which one it handles.
    std::optional<WindowShortcut> PreferenceValues::*field;
    QString title;
    QString recorderLabel;
    QString clearLabel;
    QString caption;
};

} // namespace

QString PreferencesView::privacyNote(bool updaterInstalled) {
    if (!updaterInstalled)
        return privacyNoteBase;
    QString note = privacyNoteBase;
    note.replace(QStringLiteral("This development build"), QStringLiteral("Keyquill"));
    // The phrase has to match the base text exactly, because replace changes nothing when it finds
    // no match. The full stop is part of it, so the sentence runs on into the exception and still
    // ends only once.
    note.replace(QStringLiteral("no network connections."),
                 QStringLiteral("no network connections except to check for Keyquill updates."));
    return note;
}

// Counting a waiting item as on keeps the toggle from falling back to off right after the user
// turned it on; refresh shows the approve button in that state.
bool PreferencesView::loginToggleIsOn(LoginItemService::Status status) {
    return status == LoginItemService::Status::enabled ||
           status == LoginItemService::Status::requiresApproval;
}

QString PreferencesView::restoreDelayLabel(double seconds) {
    // The default format drops trailing zeros, so 1.0 reads "1 s", while 0.35 reads "0.35 s" in an
    // English locale and "0,35 s" in a German one.
    return QLocale().toString(seconds) + QStringLiteral(" s");
}

PreferencesView::PreferencesView(SettingsPane pane, PreferencesModel& model, AppUpdater& updater,
                                 HotKeyManager& hotKeys, AlertPresenter& alerts,
                                 AccessibilityAnnouncer* announcer, HistorySettingsSection* history,
                                 QWidget* parent)
    : QWidget(parent), m_model(model), m_alerts(alerts) {
    // Opens the folder that holds the autostart entry, not the entry itself. The approve button
    // looks this function up at each click, so a replacement set after construction takes effect,
    // but it must not be left empty.
    openLoginItems = [] {
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(XdgAutostartEntry::defaultFilePath()).absolutePath()));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 0, 22, 12);
    layout->setSpacing(0);
    auto* form = new QVBoxLayout;
    form->setSpacing(18);
    if (pane == SettingsPane::general)
        addGeneralForm(form, history);
    else if (pane == SettingsPane::pasting)
        addPastingForm(form);
    else
        addShortcutsForm(form, hotKeys, announcer);
    layout->addLayout(form);
    layout->addSpacing(12);

    // Both error labels exist on each of the panes, because refresh writes to them without a null
    // check.
    m_loginError = captionLabel(QString(), this);
    m_loginError->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(m_loginError);
    m_shortcutError = captionLabel(QString(), this);
    m_shortcutError->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(m_shortcutError);
    if (pane == SettingsPane::general) {
        m_privacyNote = captionLabel(privacyNote(updater.isInstalled()), this);
        m_privacyNote->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(m_privacyNote);
        // The note is written again if the updater's state changes while the pane is open. The
        // updater is also the sender, so the captured reference can't be used after the updater is
        // gone.
        connect(&updater, &AppUpdater::isInstalledChanged, this,
                [this, &updater] { m_privacyNote->setText(privacyNote(updater.isInstalled())); });
    }
    layout->addStretch();

    // The four signals have the same signature and lead to the same full refresh, so it doesn't
    // matter which part of the model changed.
    for (void (PreferencesModel::*changed)() :
         {&PreferencesModel::valuesChanged, &PreferencesModel::loginStatusChanged,
          &PreferencesModel::loginErrorChanged, &PreferencesModel::shortcutErrorChanged})
        connect(&m_model, changed, this, &PreferencesView::refresh);
    // Comes last, since it fills the controls and labels created above.
    refresh();
}

void PreferencesView::addGeneralForm(QVBoxLayout* form, HistorySettingsSection* history) {
    auto* startup = new FormSection(QStringLiteral("Startup"), this);
    m_loginToggle = new QCheckBox(QStringLiteral("Open Keyquill at login"), startup);
    // Uses clicked rather than toggled: setChecked in refresh emits toggled but not clicked, so
    // showing a stored value is never mistaken for a user's edit. The other check boxes follow the
    // same rule.
    connect(m_loginToggle, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setLoginEnabled(on);
        // The click has already flipped the box, so it is set back to what the model reports, even
        // if the change failed and no status signal came.
        refresh();
    });
    startup->addRow(m_loginToggle);
    startup->addCaption(QStringLiteral("Starts in the tray when you log in. It uses almost no memory."));
    m_approveButton = new QPushButton(QStringLiteral("Approve in Login Items…"), startup);
    connect(m_approveButton, &QPushButton::clicked, this, [this] { openLoginItems(); });
    auto* approveRow = new QHBoxLayout;
    approveRow->addWidget(m_approveButton);
    approveRow->addStretch();
    startup->addRow(approveRow);
    form->addWidget(startup);

    if (history) {
        auto* historySection = new FormSection(HistorySettingsSection::headerTitle, this);
        historySection->addRow(history);
        form->addWidget(historySection);
    }

    auto* menuBar = new FormSection(QStringLiteral("Tray"), this);
    m_menuIconToggle = new QCheckBox(QStringLiteral("Show icon in tray"), menuBar);
    connect(m_menuIconToggle, &QCheckBox::clicked, this, [this](bool on) {
        setShowMenuIcon(on);
        // Turning it off only asks: the toggle shows the stored value until the answer.
        refresh();
    });
    menuBar->addRow(m_menuIconToggle);
    m_soundToggle = new QCheckBox(QStringLiteral("Play a sound when a snippet is pasted"), menuBar);
    connect(m_soundToggle, &QCheckBox::clicked, this, [this](bool on) {
        // The values are read at the moment of the click, not when the form was built, so changes
        // made meanwhile to other fields are kept when the whole set is written back.
        PreferenceValues values = m_model.values();
        values.playSound = on;
        m_model.setValues(values);
    });
    menuBar->addRow(m_soundToggle);
    form->addWidget(menuBar);
}

void PreferencesView::addPastingForm(QVBoxLayout* form) {
    auto* section = new FormSection(QString(), this);
    m_restoreToggle = new QCheckBox(QStringLiteral("Restore clipboard after pasting"), section);
    connect(m_restoreToggle, &QCheckBox::clicked, this, [this](bool on) {
        PreferenceValues values = m_model.values();
        values.restoreClipboard = on;
        m_model.setValues(values);
    });
    section->addRow(m_restoreToggle);
    section->addCaption(QStringLiteral("Puts back whatever you had copied before the snippet."));

    auto* pickerRow = new QHBoxLayout;
    auto* pickerTitle = new QLabel(QStringLiteral("Wait before restoring"), section);
    m_delayPicker = new QComboBox(section);
    // The label is only for display; the exact number travels as item data, so choosing "0.35 s"
    // stores 0.35 whatever the locale prints.
    for (double delay : restoreDelays)
        m_delayPicker->addItem(restoreDelayLabel(delay), delay);
    pickerTitle->setBuddy(m_delayPicker);
    m_delayPicker->setAccessibleName(pickerTitle->text());
    // Only a choice by the user emits activated. The setCurrentIndex call in refresh does not, so
    // it can't write a delay back.
    connect(m_delayPicker, &QComboBox::activated, this, [this](int index) {
        PreferenceValues values = m_model.values();
        values.restoreDelay = m_delayPicker->itemData(index).toDouble();
        m_model.setValues(values);
    });
    pickerRow->addWidget(pickerTitle);
    pickerRow->addStretch();
    pickerRow->addWidget(m_delayPicker);
    section->addRow(pickerRow);
    form->addWidget(section);
}

void PreferencesView::addShortcutsForm(QVBoxLayout* form, HotKeyManager& hotKeys,
                                       AccessibilityAnnouncer* announcer) {
    const ShortcutRowTexts rows[] = {
        {&PreferenceValues::windowShortcut, QStringLiteral("Open snippets window"),
         QStringLiteral("Open snippets window shortcut"),
         QStringLiteral("Clear open snippets window shortcut"),
         QStringLiteral("Global shortcut to jump to your list from anywhere. Escape cancels recording.")},
        {&PreferenceValues::quickPickerShortcut, QStringLiteral("Open Quick Picker"),
         QStringLiteral("Open Quick Picker shortcut"), QStringLiteral("Clear Quick Picker shortcut"),
         QStringLiteral("Search your snippets and paste one into your current app.")},
    };
    for (const ShortcutRowTexts& texts : rows) {
        auto* section = new FormSection(QString(), this);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(texts.title, section));
        row->addStretch();
        // Copied out of the row because the callbacks below run long after this function's local
        // array is gone.
        const auto field = texts.field;
        auto* recorder =
            new WindowShortcutRecorder([this, field] { return m_model.values().*field; },
                                       [this, field](const std::optional<WindowShortcut>& shortcut) {
                                           PreferenceValues values = m_model.values();
                                           values.*field = shortcut;
                                           m_model.setValues(values);
                                       },
                                       texts.recorderLabel, hotKeys, announcer, section);
        // The sentence is stored in the model and comes back to the error label through refresh,
        // so the recorder needs no access to the label.
        recorder->onRefused = [this](const QString& sentence) { m_model.setShortcutError(sentence); };
        recorder->setFixedSize(140, 30);
        row->addWidget(recorder);
        auto* clear = new QPushButton(QStringLiteral("Clear"), section);
        clear->setAccessibleName(texts.clearLabel);
        connect(clear, &QPushButton::clicked, this, [this, field] {
            PreferenceValues values = m_model.values();
            // An empty optional means that no shortcut is set; refresh then disables this button,
            // as there is nothing left to clear.
            values.*field = std::nullopt;
            m_model.setValues(values);
        });
        row->addWidget(clear);
        section->addRow(row);
        section->addCaption(texts.caption);
        form->addWidget(section);
        // Every row other than the window shortcut is taken for the Quick Picker, so a third row
        // would overwrite these two pointers unless it got a branch of its own.
        if (field == &PreferenceValues::windowShortcut) {
            m_windowRecorder = recorder;
            m_clearWindowShortcut = clear;
        } else {
            m_quickPickerRecorder = recorder;
            m_clearQuickPickerShortcut = clear;
        }
    }
}

void PreferencesView::setShowMenuIcon(bool show) {
    if (show) {
        // Showing the icon needs no answer, so it is stored straight away; hiding it reaches the
        // same setter only through the alert.
        applyShowMenuIcon(true);
        return;
    }
    const AlertRequest alert{
        hideIconTitle, hideIconMessage, {QStringLiteral("Cancel"), QStringLiteral("Hide icon")}, 1, 0};
    // Cancel keeps the icon, Hide icon hides it.
    m_alerts.present(this, alert, [guarded = QPointer(this)](int button) {
        // The answer can arrive after this view was deleted, for example because another pane was
        // chosen. The guarded pointer is null then and the answer is dropped.
        if (guarded)
            guarded->applyShowMenuIcon(button == 0);
    });
}

void PreferencesView::applyShowMenuIcon(bool show) {
    PreferenceValues values = m_model.values();
    values.showMenuIcon = show;
    m_model.setValues(values);
}

void PreferencesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The login item can change outside the program while the view is hidden, so its status is
    // asked for again on each show.
    m_model.refreshLoginStatus();
    m_model.syncMenuIcon();
}

void PreferencesView::refresh() {
    const PreferenceValues& values = m_model.values();
    // The first control of each form stands for its whole group: when it exists, so do the others
    // created with it.
    if (m_loginToggle) {
        m_loginToggle->setChecked(loginToggleIsOn(m_model.loginStatus()));
        m_approveButton->setVisible(m_model.loginStatus() == LoginItemService::Status::requiresApproval);
        m_menuIconToggle->setChecked(values.showMenuIcon);
        m_soundToggle->setChecked(values.playSound);
    }
    if (m_restoreToggle) {
        m_restoreToggle->setChecked(values.restoreClipboard);
        // findData gives -1 when the stored delay is not among the offered ones, and the picker
        // then shows no choice instead of a wrong one. A stored 0.35 selects index 1. The stored
        // value itself stays untouched.
        m_delayPicker->setCurrentIndex(m_delayPicker->findData(values.restoreDelay));
        m_delayPicker->setEnabled(values.restoreClipboard);
    }
    if (m_windowRecorder) {
        m_windowRecorder->refresh();
        m_quickPickerRecorder->refresh();
        m_clearWindowShortcut->setEnabled(values.windowShortcut.has_value());
        m_clearQuickPickerShortcut->setEnabled(values.quickPickerShortcut.has_value());
    }
    // Without an error the label is emptied and hidden, so it takes no room in the layout.
    m_loginError->setText(m_model.loginError().value_or(QString()));
    m_loginError->setVisible(m_model.loginError().has_value());
    m_shortcutError->setText(m_model.shortcutError().value_or(QString()));
    m_shortcutError->setVisible(m_model.shortcutError().has_value());
}
